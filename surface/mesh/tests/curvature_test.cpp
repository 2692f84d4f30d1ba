// Principal curvatures: icospheres against 1/R, hexagonal and uneven
// patches on quadrics with unequal and opposite curvatures and turned
// principal axes against the analytic values, the reflection of the tangent
// basis, the skipped nodes, failures and the text output.
#include "surface/mesh/curvature.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "runtime/prefilter.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/tests/curvature_test_mesh.h"

namespace {

using curvature_test::HandRings;
using curvature_test::Mesh;

float dot3(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(Householder, ReflectsTheNormalOntoTheFirstAxis) {
  std::mt19937 gen(5);
  std::normal_distribution<float> G;
  for (int t = 0; t < 200; ++t) {
    float N[3] = {G(gen), G(gen), G(gen)};
    if (t == 0) N[0] = -1, N[1] = 1e-3f, N[2] = 0;  // nearly (-1, 0, 0)
    const float n = std::sqrt(dot3(N, N));
    for (float &x : N) x /= n;
    float Q[3][3];
    ASSERT_EQ(PLIV_Householder(N, Q), 1);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        float qq = 0;
        for (int k = 0; k < 3; ++k) qq += Q[k][r] * Q[k][c];
        EXPECT_NEAR(qq, r == c ? 1.0f : 0.0f, 1e-5);
        EXPECT_NEAR(Q[r][c], Q[c][r], 1e-6);
      }
    const float col0[3] = {Q[0][0], Q[1][0], Q[2][0]};
    EXPECT_NEAR(std::fabs(dot3(col0, N)), 1.0f, 1e-5) << t;
  }
  // The axis itself has a reflection too; only a non-finite normal fails.
  for (float s : {1.0f, -1.0f}) {
    const float N[3] = {s, 0, 0};
    float Q[3][3];
    ASSERT_EQ(PLIV_Householder(N, Q), 1);
    EXPECT_NEAR(std::fabs(Q[0][0]), 1.0f, 1e-6);
    EXPECT_NEAR(Q[1][1] * Q[2][2] - Q[1][2] * Q[2][1], 1.0f, 1e-6);
  }
  const float bad[3] = {NAN, 0, 0};
  float Q[3][3];
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Householder(bad, Q), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_Householder: nd || ns = 0"), std::string::npos);
}

// Every node of an icosphere of 42, 2,562 and 40,962 nodes: both
// curvatures within 2% of 1/R, negative with outward normals and positive
// with inward ones; directions are orthonormal tangents.  The finer
// spheres' rings are uneven in direction, which a tensor that assumes
// evenly spread neighbours splits unevenly between the two curvatures.
TEST(SurfaceCurvature, IcosphereGivesOneOverR) {
  const float R = 50.0f;
  for (int depth : {1, 4, 6})
    for (float side : {1.0f, -1.0f}) {
      Mesh m;
      curvature_test::icosphere(m, depth, R);
      for (float &x : m.normals) x *= side;
      ASSERT_TRUE(m.build());
      PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                          m.n_face(), m.FN, m.EL, nullptr, 0);
      ASSERT_NE(SC, nullptr);
      EXPECT_EQ(SC->N_Node, depth == 1 ? 42 : depth == 4 ? 2562 : 40962);
      EXPECT_EQ(SC->N_Skipped, 0);
      const float want = -side / R;
      for (int i = 0; i < SC->N_Node; ++i) {
        ASSERT_NEAR(SC->Kp1[i], want, 0.02f / R) << depth << " " << i;
        ASSERT_NEAR(SC->Kp2[i], want, 0.02f / R) << depth << " " << i;
        ASSERT_GE(SC->Kp1[i], SC->Kp2[i]);
        const float *n = m.normals.data() + 3 * i;
        ASSERT_NEAR(dot3(SC->P1[i], SC->P1[i]), 1.0f, 1e-5);
        ASSERT_NEAR(dot3(SC->P2[i], SC->P2[i]), 1.0f, 1e-5);
        ASSERT_NEAR(dot3(SC->P1[i], SC->P2[i]), 0.0f, 1e-5);
        ASSERT_NEAR(dot3(SC->P1[i], n), 0.0f, 1e-5);
      }
      PLIV_Free_SURFACE_CURVATURE(SC);
    }
}

// The curvature dataset holds the record's columns in order, with the
// magnitude computed from both curvatures; an empty record gives none.
TEST(SurfaceCurvature, DatasetHoldsDirectionsCurvaturesAndMagnitude) {
  Mesh m;
  curvature_test::icosphere(m, 1, 10.0f);
  ASSERT_TRUE(m.build());
  PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                      m.n_face(), m.FN, m.EL, nullptr, 0);
  ASSERT_NE(SC, nullptr);
  PLIV_DSET *d = PLIV_CurvatureToDset(SC, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(NI_get_attribute(d->ngr, "filename"), "PLIV_CurvatureToDset");
  ASSERT_EQ(d->dnel->vec_num, 9);
  ASSERT_EQ(d->dnel->vec_len, SC->N_Node);
  const char *labels[] = {"P1x", "P1y", "P1z", "P2x", "P2y", "P2z", "Kp1", "Kp2", "Kpmag"};
  for (int c = 0; c < 9; ++c) {
    char *lab = PLIV_DsetColLabelCopy(d, c, 0);
    EXPECT_STREQ(lab, labels[c]);
    std::free(lab);
    const float *v = static_cast<const float *>(d->dnel->vec[c]);
    for (int i = 0; i < SC->N_Node; ++i) {
      const float want = c < 3   ? SC->P1[i][c]
                         : c < 6 ? SC->P2[i][c - 3]
                         : c == 6 ? SC->Kp1[i]
                         : c == 7 ? SC->Kp2[i]
                                  : std::hypot(SC->Kp1[i], SC->Kp2[i]);
      ASSERT_FLOAT_EQ(v[i], want) << labels[c] << " " << i;
    }
  }
  PLIV_FreeDset(d);
  const int n = SC->N_Node;
  SC->N_Node = 0;
  EXPECT_EQ(PLIV_CurvatureToDset(SC, "none"), nullptr);
  SC->N_Node = n;
  PLIV_Free_SURFACE_CURVATURE(SC);
}

// A node on a quadric patch with principal axes turned away from the
// tangent basis the reflection gives (so the tangent block is not
// diagonal), the whole patch also turned in space.
TEST(SurfaceCurvature, QuadricPatchesGiveTheirPrincipalCurvaturesAndDirections) {
  struct Case {
    float k1, k2, alpha;
  } cases[] = {
      {1.0f, 0.5f, 0.3f},    // elliptic, unequal
      {2.0f, -1.0f, 1.0f},   // saddle: curvatures of both signs
      {0.0f, 1.0f, 0.7f},    // cylinder: one curvature zero
      {-0.4f, -3.0f, 2.2f},  // a pit seen from outside
      {0.8f, 0.8f, 0.0f},    // umbilic: any tangent pair
      {0.0f, 0.0f, 0.4f},    // flat: no preferred direction
  };
  // A rotation that leaves no axis in place.
  const double a = 0.6, b = -1.1;
  const double Rm[9] = {std::cos(a),
                        -std::sin(a) * std::cos(b),
                        std::sin(a) * std::sin(b),
                        std::sin(a),
                        std::cos(a) * std::cos(b),
                        -std::cos(a) * std::sin(b),
                        0,
                        std::sin(b),
                        std::cos(b)};
  for (const Case &c : cases) {
    Mesh m;
    curvature_test::quadric_patch(m, c.k1, c.k2, c.alpha, 0.01f, Rm);
    ASSERT_TRUE(m.build());
    PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                        m.n_face(), m.FN, m.EL, nullptr, 0);
    ASSERT_NE(SC, nullptr);
    const float hi = std::max(c.k1, c.k2), lo = std::min(c.k1, c.k2);
    const float tol = 2e-3f * std::max(1.0f, std::fabs(hi) + std::fabs(lo));
    EXPECT_NEAR(SC->Kp1[0], hi, tol) << c.k1 << " " << c.k2;
    EXPECT_NEAR(SC->Kp2[0], lo, tol) << c.k1 << " " << c.k2;
    EXPECT_TRUE(std::isfinite(SC->P1[0][0]) && std::isfinite(SC->P2[0][0]));
    const float N[3] = {static_cast<float>(Rm[2]), static_cast<float>(Rm[5]), static_cast<float>(Rm[8])};
    EXPECT_NEAR(dot3(SC->P1[0], N), 0.0f, 1e-5);
    EXPECT_NEAR(dot3(SC->P2[0], N), 0.0f, 1e-5);
    EXPECT_NEAR(dot3(SC->P1[0], SC->P2[0]), 0.0f, 1e-5);
    if (c.k1 != c.k2) {
      // Direction of k1 in space, then of the larger curvature.
      const double d1[3] = {std::cos(c.alpha), std::sin(c.alpha), 0};
      const double d2[3] = {-std::sin(c.alpha), std::cos(c.alpha), 0};
      const double *dh = c.k1 > c.k2 ? d1 : d2;
      float e[3];
      for (int r = 0; r < 3; ++r) e[r] = static_cast<float>(Rm[3 * r] * dh[0] + Rm[3 * r + 1] * dh[1]);
      EXPECT_NEAR(std::fabs(dot3(SC->P1[0], e)), 1.0f, 1e-3) << c.k1 << " " << c.k2;
    }
    PLIV_Free_SURFACE_CURVATURE(SC);
  }
}

// Rings bunched on one side of the node, at uneven distances: the fit
// still gives the quadric's curvatures and directions (an estimate that
// assumes evenly spread neighbours is off by tens of percent here).
TEST(SurfaceCurvature, UnevenRingsGiveTheQuadricCurvatures) {
  const double d = M_PI / 180.0;  // degrees
  struct Case {
    float k1, k2, alpha;
    std::vector<double> theta, rho;
  } cases[] = {
      {1.0f, 0.5f, 0.3f, {0, 20 * d, 40 * d, 60 * d, 80 * d, 100 * d, 200 * d, 280 * d}, std::vector<double>(8, 0.01)},
      {2.0f,
       -1.0f,
       1.0f,
       {10 * d, 25 * d, 40 * d, 55 * d, 70 * d, 190 * d, 300 * d},
       {0.01, 0.012, 0.008, 0.011, 0.009, 0.015, 0.006}},
      {0.0f, 1.0f, 2.0f, {0, 15 * d, 30 * d, 45 * d, 160 * d, 250 * d}, {0.007, 0.01, 0.013, 0.01, 0.01, 0.01}},
      {-0.4f,
       -3.0f,
       2.2f,
       {5 * d, 12 * d, 19 * d, 26 * d, 33 * d, 40 * d, 170 * d, 270 * d},
       {0.01, 0.009, 0.011, 0.01, 0.012, 0.008, 0.01, 0.014}},
  };
  const double a = 0.6, b = -1.1;
  const double Rm[9] = {std::cos(a),
                        -std::sin(a) * std::cos(b),
                        std::sin(a) * std::sin(b),
                        std::sin(a),
                        std::cos(a) * std::cos(b),
                        -std::cos(a) * std::sin(b),
                        0,
                        std::sin(b),
                        std::cos(b)};
  for (const Case &c : cases) {
    Mesh m;
    curvature_test::quadric_ring(m, c.k1, c.k2, c.alpha, c.theta, c.rho, Rm);
    ASSERT_TRUE(m.build());
    PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                        m.n_face(), m.FN, m.EL, nullptr, 0);
    ASSERT_NE(SC, nullptr);
    const float hi = std::max(c.k1, c.k2), lo = std::min(c.k1, c.k2);
    const float tol = 2e-3f * std::max(1.0f, std::fabs(hi) + std::fabs(lo));
    EXPECT_NEAR(SC->Kp1[0], hi, tol) << c.k1 << " " << c.k2;
    EXPECT_NEAR(SC->Kp2[0], lo, tol) << c.k1 << " " << c.k2;
    const double d1[3] = {std::cos(c.alpha), std::sin(c.alpha), 0};
    const double d2[3] = {-std::sin(c.alpha), std::cos(c.alpha), 0};
    const double *dh = c.k1 > c.k2 ? d1 : d2;
    float e[3];
    for (int r = 0; r < 3; ++r) e[r] = static_cast<float>(Rm[3 * r] * dh[0] + Rm[3 * r + 1] * dh[1]);
    EXPECT_NEAR(std::fabs(dot3(SC->P1[0], e)), 1.0f, 1e-3) << c.k1 << " " << c.k2;
    PLIV_Free_SURFACE_CURVATURE(SC);
  }
  // Four neighbours on two perpendicular lines: the fit is singular, the
  // node keeps the ring-tensor estimate, whose mean curvature is right for
  // a ring this even.
  Mesh m;
  curvature_test::quadric_ring(m, 1.0f, 0.5f, 0.3f, {0, 90 * d, 180 * d, 270 * d}, std::vector<double>(4, 0.01), Rm);
  ASSERT_TRUE(m.build());
  PLIV_SURFACE_CURVATURE *SC =
      PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas, m.n_face(), m.FN, m.EL, nullptr, 0);
  ASSERT_NE(SC, nullptr);
  EXPECT_EQ(SC->N_Skipped, 0);
  EXPECT_NEAR((SC->Kp1[0] + SC->Kp2[0]) / 2, 0.75f, 2e-3f);
  EXPECT_GE(SC->Kp1[0], SC->Kp2[0]);
  EXPECT_NEAR(dot3(SC->P1[0], SC->P1[0]), 1.0f, 1e-5);
  EXPECT_NEAR(dot3(SC->P1[0], SC->P2[0]), 0.0f, 1e-5);
  PLIV_Free_SURFACE_CURVATURE(SC);
}

// Nodes that cannot be estimated are counted and zeroed, the rest go on.
TEST(SurfaceCurvature, SkippedNodesAreZeroedAndCounted) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  enum Fault { kNonFiniteNormal, kNeighbourAlongNormal, kZeroArea };
  for (Fault f : {kNonFiniteNormal, kNeighbourAlongNormal, kZeroArea}) {
    Mesh m;
    curvature_test::quadric_patch(m, 1.0f, 0.5f, 0.3f, 0.01f, I);
    ASSERT_TRUE(m.build());
    if (f == kNonFiniteNormal) m.normals[0] = NAN;
    if (f == kNeighbourAlongNormal) m.nodes[3] = 0, m.nodes[4] = 0;  // node 1 straight above node 0
    if (f == kZeroArea) {
      for (int t = 0; t < m.n_face(); ++t) m.areas[t] = 0;
    }
    testing::internal::CaptureStderr();
    PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                        m.n_face(), m.FN, m.EL, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(SC, nullptr);
    EXPECT_GE(SC->N_Skipped, 1) << f;
    EXPECT_EQ(SC->Kp1[0], 0.0f);
    EXPECT_EQ(SC->Kp2[0], 0.0f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(SC->P1[0][k] + SC->P2[0][k], 0.0f);
    if (f == kNonFiniteNormal) {
      EXPECT_EQ(SC->N_Skipped, 1);
      EXPECT_NE(err.find("Failed in PLIV_Householder for node 0."), std::string::npos);
    }
    if (f == kZeroArea) {
      EXPECT_EQ(SC->N_Skipped, m.n_node());
    }
    PLIV_Free_SURFACE_CURVATURE(SC);
  }
}

// An edge shared by three triangles skips both its nodes; the others are
// still estimated.
TEST(SurfaceCurvature, EdgeOfThreeTrianglesSkipsItsNodes) {
  Mesh m;
  m.nodes = {0, 0, 0, 1, 0, 0, 0.5f, 1, 0.1f, 0.5f, -1, 0.1f, 0.5f, 0.1f, 1};
  m.faces = {0, 1, 2, 0, 1, 3, 0, 1, 4};
  m.normals.assign(15, 0);
  for (int i = 0; i < 5; ++i) m.normals[3 * i + 2] = 1;
  ASSERT_TRUE(m.build());
  PLIV_SURFACE_CURVATURE *SC =
      PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas, m.n_face(), m.FN, m.EL, nullptr, 0);
  ASSERT_NE(SC, nullptr);
  EXPECT_EQ(SC->N_Skipped, 2);
  EXPECT_EQ(SC->Kp1[0], 0.0f);
  EXPECT_EQ(SC->Kp1[1], 0.0f);
  PLIV_Free_SURFACE_CURVATURE(SC);
}

TEST(SurfaceCurvature, BadInputFailsWithAMessage) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Mesh m;
  curvature_test::quadric_patch(m, 1.0f, 0.5f, 0.3f, 0.01f, I);
  ASSERT_TRUE(m.build());
  const float *X = m.nodes.data(), *N = m.normals.data();
  HandRings none({{}, {}, {}});           // N_Neighb_max 0
  HandRings outside({{1, 9}, {0}, {0}});  // neighbour 9 of 3 nodes
  struct Case {
    const char *what;
    const float *X, *N, *A;
    int n_node, n_face;
    const PLIV_NODE_FIRST_NEIGHB *FN;
    const char *msg;
  } cases[] = {
      {"null nodes", nullptr, N, m.areas, 7, 6, m.FN, "One of your inputs is NULL."},
      {"null rings", X, N, m.areas, 7, 6, nullptr, "One of your inputs is NULL."},
      {"null areas", X, N, nullptr, 7, 6, m.FN, "One of your inputs is NULL."},
      {"no nodes", X, N, m.areas, 0, 6, m.FN, "Failed to allocate for Wij, Kij, Tij."},
      {"no neighbours", X, N, m.areas, 3, 6, &none.FN, "Failed to allocate for Wij, Kij, Tij."},
      {"neighbour out of range", X, N, m.areas, 3, 6, &outside.FN, "neighbour 9 of node 0 is outside"},
      {"rings too short", X, N, m.areas, 7, 6, &none.FN, "first-neighbour record covers 3 nodes"},
      {"too few areas", X, N, m.areas, 7, 5, m.FN, "5 face areas for 6 triangles"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Surface_Curvature(c.X, c.n_node, c.N, c.A, c.n_face, c.FN, m.EL, nullptr, 0), nullptr) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.msg), std::string::npos) << c.what;
  }
  PLIV_Free_SURFACE_CURVATURE(nullptr);
}

// The text output: one "%f %f" line per node; an existing file is kept
// unless overwriting is allowed.
TEST(SurfaceCurvature, WritesCurvaturesAndKeepsAnExistingFile) {
  Mesh m;
  curvature_test::icosphere(m, 1, 2.0f);
  ASSERT_TRUE(m.build());
  char dir[] = "/tmp/curvature_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string name = std::string(dir) + "/Curvs_c.txt";
  auto run = [&]() {
    testing::internal::CaptureStderr();
    PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                        m.n_face(), m.FN, m.EL, name.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(SC, nullptr);
    PLIV_Free_SURFACE_CURVATURE(SC);
    return err;
  };
  auto lines = [&]() {
    std::ifstream f(name);
    std::string line, all;
    int n = 0;
    while (std::getline(f, line)) ++n, all = line;
    return std::make_pair(n, all);
  };
  run();
  auto got = lines();
  EXPECT_EQ(got.first, 42);
  float k1 = 0, k2 = 0;
  ASSERT_EQ(std::sscanf(got.second.c_str(), "%f %f", &k1, &k2), 2);
  EXPECT_NEAR(k1, -0.5f, 0.1f);
  std::ofstream(name) << "keep\n";
  EXPECT_NE(run().find("attempt to over-write"), std::string::npos);
  EXPECT_EQ(lines(), std::make_pair(1, std::string("keep")));
  THD_set_overwrite(1);
  run();
  THD_set_overwrite(0);
  EXPECT_EQ(lines().first, 42);
  std::remove(name.c_str());
  rmdir(dir);
}

}  // namespace
