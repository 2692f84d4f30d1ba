// Principal curvatures: the curvature tensor's values and directions
// against numpy's computation of the same formulas on a rough sphere and on
// saddle rings, icospheres against 1/R, flat and isolated nodes, the
// reflection of the tangent basis, the skipped nodes, failures and the text
// output.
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
#include "tests/support/oracle.h"

namespace {

using curvature_test::HandRings;
using curvature_test::Mesh;

float dot3(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// An icosphere turned a little about z and y, so that no node's normal is
// exactly (+-1, 0, 0), which the reflection refuses.
void turned_icosphere(Mesh &m, int depth, float R) {
  // The same turn is applied to nodes and normals, so each normal keeps its angle to the surface,
  // and lengths, areas and curvatures stay those of the unturned sphere.
  curvature_test::icosphere(m, depth, R);
  const double a = 0.3, b = 0.2;
  // Row-major product of a turn by b about y followed by a turn by a about z. Being a pure
  // rotation, it leaves unit normals at unit length.
  const double Rm[9] = {std::cos(a) * std::cos(b),
                        -std::sin(a),
                        std::cos(a) * std::sin(b),
                        std::sin(a) * std::cos(b),
                        std::cos(a),
                        std::sin(a) * std::sin(b),
                        -std::sin(b),
                        0,
                        std::cos(b)};
  for (std::vector<float> *v : {&m.nodes, &m.normals})
    for (size_t i = 0; i < v->size(); i += 3) {
      // All three coordinates are read before the inner loop writes any of them, because the
      // result goes back into the same array.
      const double x = (*v)[i], y = (*v)[i + 1], z = (*v)[i + 2];
      for (int r = 0; r < 3; ++r)
        (*v)[i + r] = static_cast<float>(Rm[3 * r] * x + Rm[3 * r + 1] * y + Rm[3 * r + 2] * z);
    }
}

// The reflection maps the first axis onto the normal's line, so columns 1 and 2 of Q span the
// tangent plane. The curvature code takes its tangent basis from these two columns. The test
// checks the properties that make this work: Q is orthogonal, symmetric and has plus or minus N as
// column 0.
TEST(Householder, ReflectsTheNormalOntoTheFirstAxisAndRefusesTheAxisItself) {
  std::mt19937 gen(5);
  std::normal_distribution<float> G;
  for (int t = 0; t < 200; ++t) {
    float N[3] = {G(gen), G(gen), G(gen)};
    // For this normal the sum (1, 0, 0) + N is only about 0.001 long while the difference is about
    // 2 long. A reflection built on the short vector would lose most of its digits, so the case
    // shows that the longer one is used.
    if (t == 0) N[0] = -1, N[1] = 1e-3f, N[2] = 0;  // nearly (-1, 0, 0)
    const float n = std::sqrt(dot3(N, N));
    for (float &x : N) x /= n;
    float Q[3][3];
    ASSERT_EQ(PLIV_Householder(N, Q), 1);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        // Entry (r, c) of Q transposed times Q, which must be the identity for orthonormal
        // columns.
        float qq = 0;
        for (int k = 0; k < 3; ++k) qq += Q[k][r] * Q[k][c];
        EXPECT_NEAR(qq, r == c ? 1.0f : 0.0f, 1e-5);
        EXPECT_NEAR(Q[r][c], Q[c][r], 1e-6);
      }
    const float col0[3] = {Q[0][0], Q[1][0], Q[2][0]};
    // The sign is left open: reflecting through (1, 0, 0) - N gives column 0 = N, and reflecting
    // through (1, 0, 0) + N gives -N. Which of them is longer depends on the sign of N[0].
    EXPECT_NEAR(std::fabs(dot3(col0, N)), 1.0f, 1e-5) << t;
  }
  // Exactly (1, 0, 0) or (-1, 0, 0) makes ns or nd zero; a NaN normal is refused too.
  const float bad[][3] = {{1, 0, 0}, {-1, 0, 0}, {NAN, 0, 0}};
  for (const auto &N : bad) {
    float Q[3][3];
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Householder(N, Q), 0) << N[0];
    // The whole captured text is compared, so the message must come out exactly once for each
    // refused normal and with nothing around it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_Householder: nd || ns = 0\n");
  }
}

// Nine significant digits are enough to give back every float exactly, so the Python side works on
// the same numbers as the C++ side. The values stand one per line and the script reshapes them to
// three columns.
std::string as_text(const float *v, size_t n) {
  std::string t;
  char b[32];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%.9g\n", static_cast<double>(v[i]));
    t += b;
  }
  return t;
}

// The tensor, reflection, block and rotation of every node, in double
// precision from the mesh alone (neighbours and triangle areas from the
// faces): Kp1 Kp2 P1 P2 per node.
const char *kCurvatureOracle = R"PY(
import sys, numpy as np
from collections import defaultdict
X = np.loadtxt(sys.argv[1]).reshape(-1, 3)
F = np.loadtxt(sys.argv[2]).astype(int).reshape(-1, 3)
N = np.loadtxt(sys.argv[3]).reshape(-1, 3)
area = 0.5 * np.linalg.norm(np.cross(X[F[:, 1]] - X[F[:, 0]], X[F[:, 2]] - X[F[:, 0]]), axis=1)
tri = defaultdict(list)
for t, f in enumerate(F):
    for a, b in ((f[0], f[1]), (f[1], f[2]), (f[2], f[0])):
        tri[(min(a, b), max(a, b))].append(t)
nb = defaultdict(set)
for a, b in tri:
    nb[a].add(b); nb[b].add(a)
out = []
for i in range(len(X)):
    n = N[i]
    terms = []
    for j in sorted(nb[i]):
        T = (np.eye(3) - np.outer(n, n)) @ (X[i] - X[j]); T /= np.linalg.norm(T)
        d = X[j] - X[i]
        terms.append((sum(abs(area[t]) for t in tri[(min(i, j), max(i, j))]), 2 * n @ d / (d @ d), T))
    S = sum(w for w, _, _ in terms)
    M = sum((w / S * k * np.outer(T, T) for w, k, T in terms), np.zeros((3, 3)))
    Ws = np.array([1.0, 0, 0]) + n; Wd = np.array([1.0, 0, 0]) - n
    W = Wd if Wd @ Wd > Ws @ Ws else Ws
    W = W / np.sqrt(W @ W)
    Q = np.eye(3) - 2 * np.outer(W, W)
    m = (Q.T @ M @ Q)[1:, 1:]
    r = np.hypot(m[0, 0], m[1, 0])
    c, s = m[0, 0] / r, m[1, 0] / r
    G = np.array([[c, s], [-s, c]]) @ m
    P1 = c * Q[:, 1] - s * Q[:, 2]; P2 = s * Q[:, 1] + c * Q[:, 2]
    out.append([3 * G[0, 0] - G[1, 1], 3 * G[1, 1] - G[0, 0], *P1, *P2])
print(' '.join('%.9g' % v for v in np.ravel(out)))
)PY";

// Runs the curvature code and the numpy script on the same mesh and compares every node of the
// record. It returns void because the ASSERT macros need that. A failed ASSERT leaves only this
// helper, and the calling test goes on with its next mesh.
void expect_as_oracle(Mesh &m, const char *what) {
  ASSERT_TRUE(m.build()) << what;
  PLIV_SURFACE_CURVATURE *SC =
      PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas, m.n_face(), m.FN, m.EL, nullptr, 0);
  ASSERT_NE(SC, nullptr) << what;
  // The script has no rule for skipping a node, so a zeroed node would be compared with a real
  // estimate. The meshes passed in must therefore be free of skipped nodes.
  EXPECT_EQ(SC->N_Skipped, 0) << what;
  ornu_test::TempDir dir;
  const std::string xf = dir.file("nodes"), ff = dir.file("faces"), nf = dir.file("normals");
  ASSERT_TRUE(ornu_test::write_file(xf, as_text(m.nodes.data(), m.nodes.size())));
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(m.normals.data(), m.normals.size())));
  std::string faces;
  for (int v : m.faces) faces += std::to_string(v) + "\n";
  ASSERT_TRUE(ornu_test::write_file(ff, faces));
  const auto r = ornu_test::run_python(kCurvatureOracle, {xf, ff, nf});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto ref = ornu_test::parse_numbers(r.out);
  // Eight numbers per node, in the script's order: Kp1, Kp2, then the three components of P1 and
  // of P2.
  ASSERT_EQ(ref.size(), 8u * SC->N_Node) << what;
  for (int i = 0; i < SC->N_Node; ++i) {
    const double *w = ref.data() + 8 * i;
    // The tolerance follows the size of the curvatures: for 2 and -1 it is 1e-3 * 3.001, about
    // 0.003. The small constant keeps it above zero, at 1e-6, where both curvatures vanish.
    const double tol = 1e-3 * (std::fabs(w[0]) + std::fabs(w[1]) + 1e-3);
    ASSERT_NEAR(SC->Kp1[i], w[0], tol) << what << " node " << i;
    ASSERT_NEAR(SC->Kp2[i], w[1], tol) << what << " node " << i;
    for (int k = 0; k < 3; ++k) {
      // Directions are compared with their sign, not just as lines. This holds only if the code
      // picks the same reflection and the same in-plane rotation as the script. They have unit
      // length, so a fixed tolerance will do.
      ASSERT_NEAR(SC->P1[i][k], w[2 + k], 1e-3) << what << " node " << i;
      ASSERT_NEAR(SC->P2[i][k], w[5 + k], 1e-3) << what << " node " << i;
    }
  }
  PLIV_Free_SURFACE_CURVATURE(SC);
}

// Every node of a rough sphere (radii off by up to 20%) and the middle node
// of saddle and pit rings, bunched and uneven, turned in space.
TEST(SurfaceCurvature, ValuesAndDirectionsAreThoseOfTheRingTensor) {
  // Two subdivisions of the icosahedron give 162 nodes. Only the nodes are roughened below; the
  // normals stay those of the smooth sphere, and both sides of the comparison read these same
  // normals.
  Mesh rough;
  turned_icosphere(rough, 2, 1.0f);
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> U(0.8f, 1.2f);
  for (int i = 0; i < rough.n_node(); ++i) {
    // One factor for all three coordinates moves the node along its own radius, so it stays in the
    // same direction from the centre.
    const float f = U(gen);
    for (int k = 0; k < 3; ++k) rough.nodes[3 * i + k] *= f;
  }
  expect_as_oracle(rough, "rough sphere");

  // Degrees to radians, so that the angles in the table can be read in degrees.
  const double d = M_PI / 180.0;
  const double a = 0.6, b = -1.1;
  // A turn by b about x followed by a turn by a about z, row by row. It carries the z axis to
  // about (-0.50, 0.74, 0.45), well away from the first axis that the reflection refuses.
  const double Rm[9] = {std::cos(a),
                        -std::sin(a) * std::cos(b),
                        std::sin(a) * std::sin(b),
                        std::sin(a),
                        std::cos(a) * std::cos(b),
                        -std::cos(a) * std::sin(b),
                        0,
                        std::sin(b),
                        std::cos(b)};
  // Entry k of theta belongs with entry k of rho, so both lists of a case must have the same
  // length. The saddle has five of its seven angles within 60 degrees and the pit has six of eight
  // within 35, which makes the tensor depend strongly on the weights. The cylinder's ring is even.
  struct Case {
    const char *what;
    float k1, k2, alpha;
    std::vector<double> theta, rho;
  } cases[] = {
      {"saddle",
       2.0f,
       -1.0f,
       1.0f,
       {10 * d, 25 * d, 40 * d, 55 * d, 70 * d, 190 * d, 300 * d},
       {0.01, 0.012, 0.008, 0.011, 0.009, 0.015, 0.006}},
      {"pit",
       -0.4f,
       -3.0f,
       2.2f,
       {5 * d, 12 * d, 19 * d, 26 * d, 33 * d, 40 * d, 170 * d, 270 * d},
       {0.01, 0.009, 0.011, 0.01, 0.012, 0.008, 0.01, 0.014}},
      {"cylinder", 0.0f, 1.0f, 0.7f, {0, 60 * d, 120 * d, 180 * d, 240 * d, 300 * d}, std::vector<double>(6, 0.01)},
  };
  for (const Case &c : cases) {
    Mesh m;
    curvature_test::quadric_ring(m, c.k1, c.k2, c.alpha, c.theta, c.rho, Rm);
    expect_as_oracle(m, c.what);
  }
}

// A node of a sphere with an even ring gets Kp1 = Kp2 = 1/R whichever way
// the normals point: the icosahedron's rings are even, those of its first
// subdivision nearly so.  (Finer subdivisions have uneven rings, where the
// tensor's values stray further from 1/R.)
TEST(SurfaceCurvature, IcosphereGivesOneOverRForBothNormalSides) {
  // The expected value is 1/50 = 0.02 and the tolerance a tenth of it, 0.002, which leaves room
  // for the slightly uneven rings at depth 1.
  const float R = 50.0f;
  for (int depth : {0, 1})
    for (float side : {1.0f, -1.0f}) {
      Mesh m;
      turned_icosphere(m, depth, R);
      // Flipping the normals changes the sign of each ring term but not the result. With the
      // script's formulas, an even ring and outward normals give the 2 x 2 block -0.01 times the
      // identity. Then r = 0.01, c = -1 and s = 0, the product with the rotation is 0.01 times the
      // identity, and Kp1 = 3 * 0.01 - 0.01 = 0.02.
      for (float &x : m.normals) x *= side;
      ASSERT_TRUE(m.build());
      PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                          m.n_face(), m.FN, m.EL, nullptr, 0);
      ASSERT_NE(SC, nullptr);
      // The icosahedron has 12 nodes and 30 edges, and a subdivision adds one node per edge: 12 +
      // 30 = 42.
      EXPECT_EQ(SC->N_Node, depth == 1 ? 42 : 12);
      EXPECT_EQ(SC->N_Skipped, 0);
      for (int i = 0; i < SC->N_Node; ++i) {
        ASSERT_NEAR(SC->Kp1[i], 1.0f / R, 0.1f / R) << depth << " " << side << " " << i;
        ASSERT_NEAR(SC->Kp2[i], 1.0f / R, 0.1f / R) << depth << " " << side << " " << i;
        const float *n = m.normals.data() + 3 * i;
        ASSERT_NEAR(dot3(SC->P1[i], SC->P1[i]), 1.0f, 1e-5);
        ASSERT_NEAR(dot3(SC->P2[i], SC->P2[i]), 1.0f, 1e-5);
        ASSERT_NEAR(dot3(SC->P1[i], SC->P2[i]), 0.0f, 1e-5);
        ASSERT_NEAR(dot3(SC->P1[i], n), 0.0f, 1e-5);
      }
      PLIV_Free_SURFACE_CURVATURE(SC);
    }
}

// A node whose ring lies in its tangent plane and a node without neighbours
// (r = 0) are not skipped: zero curvatures, the reflection's tangents as
// directions.
TEST(SurfaceCurvature, FlatAndIsolatedNodesGetZeroAndTheTangentBasis) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Mesh m;
  // Both curvatures are zero, so each neighbour lies in the tangent plane, the normal's product
  // with each edge is zero, and the whole tensor vanishes.
  curvature_test::quadric_patch(m, 0.0f, 0.0f, 0.4f, 0.01f, I);
  m.nodes.insert(m.nodes.end(), {5, 5, 5});  // node 7, in no triangle
  // The normal has unit length (0.36 + 0.64 = 1) and is off the first axis, so the reflection
  // accepts it and only the missing ring is put to the test.
  m.normals.insert(m.normals.end(), {0.6f, 0, 0.8f});
  ASSERT_TRUE(m.build());
  PLIV_SURFACE_CURVATURE *SC =
      PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas, m.n_face(), m.FN, m.EL, nullptr, 0);
  ASSERT_NE(SC, nullptr);
  EXPECT_EQ(SC->N_Skipped, 0);
  for (int i : {0, 7}) {
    EXPECT_EQ(SC->Kp1[i], 0.0f) << i;
    EXPECT_EQ(SC->Kp2[i], 0.0f) << i;
    float Q[3][3];
    ASSERT_EQ(PLIV_Householder(m.normals.data() + 3 * i, Q), 1);
    for (int k = 0; k < 3; ++k) {
      // Exact equality is meant. With a zero block r is 0, so the rotation cannot be formed by
      // dividing by it, and columns 1 and 2 of the reflection must come through unrotated.
      EXPECT_EQ(SC->P1[i][k], Q[k][1]) << i;
      EXPECT_EQ(SC->P2[i][k], Q[k][2]) << i;
    }
  }
  PLIV_DSET *ds = PLIV_CurvatureToDset(SC, nullptr);
  ASSERT_NE(ds, nullptr);
  // A division by r = 0 or by an empty sum of weights would show up here as a NaN in one of the
  // nine columns.
  for (int c = 0; c < 9; ++c)
    for (int i = 0; i < SC->N_Node; ++i) EXPECT_TRUE(std::isfinite(static_cast<const float *>(ds->dnel->vec[c])[i]));
  PLIV_FreeDset(ds);
  PLIV_Free_SURFACE_CURVATURE(SC);
}

// The curvature dataset holds the record's columns in order, with the
// magnitude computed from both curvatures; an empty record gives none.
TEST(SurfaceCurvature, DatasetHoldsDirectionsCurvaturesAndMagnitude) {
  Mesh m;
  turned_icosphere(m, 1, 10.0f);
  ASSERT_TRUE(m.build());
  PLIV_SURFACE_CURVATURE *SC =
      PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas, m.n_face(), m.FN, m.EL, nullptr, 0);
  ASSERT_NE(SC, nullptr);
  PLIV_DSET *d = PLIV_CurvatureToDset(SC, nullptr);
  ASSERT_NE(d, nullptr);
  // No name was passed, so the dataset carries the function's own name as its file name.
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
      // Columns 0 to 2 hold P1, 3 to 5 hold P2, then come Kp1, Kp2 and the magnitude. Column 4,
      // for example, is P2[i][1].
      const float want = c < 3    ? SC->P1[i][c]
                         : c < 6  ? SC->P2[i][c - 3]
                         : c == 6 ? SC->Kp1[i]
                         : c == 7 ? SC->Kp2[i]
                                  : std::hypot(SC->Kp1[i], SC->Kp2[i]);
      ASSERT_FLOAT_EQ(v[i], want) << labels[c] << " " << i;
    }
  }
  PLIV_FreeDset(d);
  const int n = SC->N_Node;
  // The count is set to 0 just to make the record look empty, and is put back so that the record
  // is freed with the count it was made with.
  SC->N_Node = 0;
  EXPECT_EQ(PLIV_CurvatureToDset(SC, "none"), nullptr);
  SC->N_Node = n;
  PLIV_Free_SURFACE_CURVATURE(SC);
}

// Nodes that cannot be estimated are counted and zeroed, the rest go on.
TEST(SurfaceCurvature, SkippedNodesAreZeroedAndCounted) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  enum Fault { kNonFiniteNormal, kAxisNormal, kNeighbourAlongNormal, kZeroArea };
  for (Fault f : {kNonFiniteNormal, kAxisNormal, kNeighbourAlongNormal, kZeroArea}) {
    Mesh m;
    curvature_test::quadric_patch(m, 1.0f, 0.5f, 0.3f, 0.01f, I);
    // The mesh is built before it is spoiled, so the rings, edges and areas come from good data
    // and each fault reaches only the curvature code.
    ASSERT_TRUE(m.build());
    if (f == kNonFiniteNormal) m.normals[0] = NAN;
    if (f == kAxisNormal) m.normals[0] = -1, m.normals[1] = 0, m.normals[2] = 0;
    // The edge to node 1 now runs along the normal. Its projection onto the tangent plane has no
    // length and cannot be made a unit tangent.
    if (f == kNeighbourAlongNormal) m.nodes[3] = 0, m.nodes[4] = 0;  // node 1 straight above node 0
    // Weights are areas divided by their sum over the ring. With all areas zero that is 0/0 at
    // every node, so every node must be skipped.
    if (f == kZeroArea) {
      for (int t = 0; t < m.n_face(); ++t) m.areas[t] = 0;
    }
    testing::internal::CaptureStderr();
    PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                        m.n_face(), m.FN, m.EL, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(SC, nullptr);
    // At least one, not exactly one: moving node 1 or clearing the areas also changes what the
    // other nodes read.
    EXPECT_GE(SC->N_Skipped, 1) << f;
    EXPECT_EQ(SC->Kp1[0], 0.0f);
    EXPECT_EQ(SC->Kp2[0], 0.0f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(SC->P1[0][k] + SC->P2[0][k], 0.0f);
    if (f == kNonFiniteNormal || f == kAxisNormal) {
      // A node's estimate uses its own normal and only the positions of its neighbours, so a bad
      // normal at node 0 costs node 0 alone.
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
  // Five nodes and three triangles that all hang on edge 0-1. Nodes 2, 3 and 4 reach nodes 0 and 1
  // by edges with a single triangle, so they keep their estimates.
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
  // Serves two cases: with 3 nodes the record covers the mesh but leaves nothing to allocate, and
  // with 7 nodes it is too short.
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
  // Apart from the fault it names, each row must get past the other checks, since the text looked
  // for belongs to one particular refusal.
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Surface_Curvature(c.X, c.n_node, c.N, c.A, c.n_face, c.FN, m.EL, nullptr, 0), nullptr) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.msg), std::string::npos) << c.what;
  }
  // Freeing a null record must be accepted.
  PLIV_Free_SURFACE_CURVATURE(nullptr);
}

// The text output: one "%f %f" line per node; an existing file is kept
// unless overwriting is allowed.
TEST(SurfaceCurvature, WritesCurvaturesAndKeepsAnExistingFile) {
  Mesh m;
  turned_icosphere(m, 1, 2.0f);
  ASSERT_TRUE(m.build());
  char dir[] = "/tmp/curvature_test.XXXXXX";
  // mkdtemp writes the final name into its argument, which is why dir is an array and not a
  // pointer to a literal.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string name = std::string(dir) + "/Curvs_c.txt";
  // Computes and writes once and returns what went to stderr. It uses EXPECT because ASSERT cannot
  // be used in a function that returns a value.
  auto run = [&]() {
    testing::internal::CaptureStderr();
    PLIV_SURFACE_CURVATURE *SC = PLIV_Surface_Curvature(m.nodes.data(), m.n_node(), m.normals.data(), m.areas,
                                                        m.n_face(), m.FN, m.EL, name.c_str(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(SC, nullptr);
    PLIV_Free_SURFACE_CURVATURE(SC);
    return err;
  };
  // Gives the number of lines and the text of the last one; each line read replaces the one
  // before.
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
  // The sphere has radius 2, so the curvature written is near 1/2.
  EXPECT_NEAR(k1, 0.5f, 0.1f);
  // The unnamed stream closes at the end of the statement, so the text is in the file before the
  // next run looks at it.
  std::ofstream(name) << "keep\n";
  EXPECT_NE(run().find("attempt to over-write"), std::string::npos);
  EXPECT_EQ(lines(), std::make_pair(1, std::string("keep")));
  // The setting outlasts the call, so it is put back to 0 right after the run to keep it from
  // reaching later tests.
  THD_set_overwrite(1);
  run();
  THD_set_overwrite(0);
  EXPECT_EQ(lines().first, 42);
  std::remove(name.c_str());
  // rmdir removes only an empty directory, so the file has to go first.
  rmdir(dir);
}

}  // namespace
