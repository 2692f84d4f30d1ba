// Sphere-to-sphere mapping onto a rotated copy: the carried values agree
// with a numpy ray-triangle interpolation; grid and slab searches agree; the
// morph record turns into a mesh-to-mesh mapping that survives its file;
// outliers, the distortion file and the node grid's edge cases.
#include "surface/mapping/sphere_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "surface/mapping/mesh_to_mesh_data.h"
#include "surface/mapping/mesh_to_mesh_maps.h"
#include "surface/mapping/node_grid.h"
#include "surface/mapping/standard_mesh_morph.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// Rotates the nodes of SO about the origin (angles in radians about z then x).
void rotate(PLIV_SurfaceObject *SO, double az, double ax) {
  for (int i = 0; i < SO->N_Node; ++i) {
    float *p = SO->NodeList + 3 * i;
    const double x = p[0] * std::cos(az) - p[1] * std::sin(az), y = p[0] * std::sin(az) + p[1] * std::cos(az);
    const double z = p[2];
    p[0] = static_cast<float>(x);
    p[1] = static_cast<float>(y * std::cos(ax) - z * std::sin(ax));
    p[2] = static_cast<float>(y * std::sin(ax) + z * std::cos(ax));
  }
}

std::string floats_text(const float *v, size_t n) {
  std::ostringstream s;
  s.precision(9);
  for (size_t i = 0; i < n; ++i) s << v[i] << (i % 3 == 2 ? "\n" : " ");
  return s.str();
}

std::string ints_text(const int *v, size_t n) {
  std::ostringstream s;
  for (size_t i = 0; i < n; ++i) s << v[i] << (i % 3 == 2 ? "\n" : " ");
  return s.str();
}

// numpy: for every node of sphere 1, the triangle of sphere 2 crossed by the
// ray from the origin, and the barycentric interpolation of the values
// f = x + 2y - z^2/10 at its corners.
const char *kOracle = R"PY(
import sys, numpy as np
n1 = np.loadtxt(sys.argv[1]).reshape(-1, 3).astype(float)
n2 = np.loadtxt(sys.argv[2]).reshape(-1, 3).astype(float)
t2 = np.loadtxt(sys.argv[3], dtype=int).reshape(-1, 3)
f = n2[:, 0] + 2 * n2[:, 1] - n2[:, 2] ** 2 / 10.0
A, B, C = n2[t2[:, 0]], n2[t2[:, 1]], n2[t2[:, 2]]
out = []
for p in n1:
    d = p / np.linalg.norm(p)
    e1, e2 = B - A, C - A
    h = np.cross(d, e2)
    a = np.einsum('ij,ij->i', e1, h)
    s = -A
    u = np.einsum('ij,ij->i', s, h) / a
    q = np.cross(s, e1)
    v = (q @ d) / a
    t = np.einsum('ij,ij->i', e2, q) / a
    ok = (u >= -1e-6) & (v >= -1e-6) & (u + v <= 1 + 1e-6) & (t > 0)
    k = np.flatnonzero(ok)[np.argmin(t[ok])]
    w = np.array([1 - u[k] - v[k], u[k], v[k]])
    out.append(w @ f[t2[k]])
print(' '.join('%.6f' % x for x in out))
)PY";

struct Spheres {
  PLIV_SurfaceObject *s1, *s2;
  ~Spheres() {
    PLIV_Free_Surface_Object(s1);
    PLIV_Free_Surface_Object(s2);
  }
};

TEST(SphereMapping, RotatedCopyCarriesASmoothDatasetLikeNumpy) {
  // Radius 10: the slab search needs more than 50 R nodes (here 1442).
  Spheres S{PLIV_Bexalite(10.0f, 12, nullptr, "n", 1), PLIV_Bexalite(10.0f, 12, nullptr, "n", 1)};
  ASSERT_NE(S.s1, nullptr);
  ASSERT_NE(S.s2, nullptr);
  rotate(S.s2, 0.31, 0.17);
  const int N1 = S.s1->N_Node, N2 = S.s2->N_Node;
  std::vector<float> f(static_cast<size_t>(N2));
  for (int k = 0; k < N2; ++k) {
    const float *p = S.s2->NodeList + 3 * k;
    f[k] = p[0] + 2 * p[1] - p[2] * p[2] / 10.0f;
  }
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  dir.write("n1.txt", floats_text(S.s1->NodeList, 3 * static_cast<size_t>(N1)));
  dir.write("n2.txt", floats_text(S.s2->NodeList, 3 * static_cast<size_t>(N2)));
  dir.write("t2.txt", ints_text(S.s2->FaceSetList, 3 * static_cast<size_t>(S.s2->N_FaceSet)));
  const auto r = ornu_test::run_python(kOracle, {dir.file("n1.txt"), dir.file("n2.txt"), dir.file("t2.txt")});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(static_cast<int>(want.size()), N1);

  for (int classic : {0, 1}) {
    MorphInfo *MI = PLIV_MapSurface(S.s1, S.s2, 0, nullptr, classic);
    ASSERT_NE(MI, nullptr) << "classic " << classic;
    EXPECT_EQ(MI->N_Node_1, N1);
    EXPECT_EQ(MI->N_Node_2, N2);
    EXPECT_EQ(MI->N_FaceSet_1, S.s1->N_FaceSet);
    PLIV_M2M_STRUCT *M = PLIV_MorphInfo2M2M(MI);
    ASSERT_NE(M, nullptr);
    float *got = PLIV_M2M_interpolate(M, f.data(), 1, N2, 2, 0);
    ASSERT_NE(got, nullptr);
    for (int i = 0; i < N1; ++i) {
      const float *w = MI->Weight + 3 * i;
      EXPECT_NEAR(w[0] + w[1] + w[2], 1.0f, 1e-5f) << i;
      EXPECT_NEAR(got[i], want[i], 2e-4) << "node " << i << " classic " << classic;
    }
    // The heaviest node comes first in the converted mapping.
    for (int i = 0; i < N1; ++i) EXPECT_GE(M->M2we_M1n[i][0], M->M2we_M1n[i][1]);
    free(got);
    PLIV_FreeM2M(M);
    PLIV_Free_MorphInfo(MI);
  }
}

TEST(SphereMapping, MorphToStandardMeshAndDistortionFile) {
  Spheres S{PLIV_Bexalite(50.0f, 6, nullptr, "n", 1), PLIV_Bexalite(50.0f, 6, nullptr, "n", 1)};
  rotate(S.s2, 0.2, 0.4);
  ornu_test::TempDir dir;
  const std::string prefix = dir.file("dist");
  MorphInfo *MI = PLIV_MapSurface(S.s1, S.s2, 0, prefix.c_str(), 0);
  ASSERT_NE(MI, nullptr);
  // Without a label the file is named after "surf2labl"; each line is the
  // node's own displacement, zero for nodes already on the sphere.
  const std::vector<double> d = ornu_test::parse_numbers(ornu_test::read_file(prefix + ".surf2labl.txt"));
  ASSERT_EQ(static_cast<int>(d.size()), 3 * S.s1->N_Node);
  for (double v : d) EXPECT_NEAR(v, 0.0, 1e-3);
  // A second run keeps the file that is there: overwriting is not allowed.
  ornu_test::write_file(prefix + ".surf2labl.txt", "kept\n");
  testing::internal::CaptureStderr();
  MorphInfo *again = PLIV_MapSurface(S.s1, S.s2, 0, prefix.c_str(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(again, nullptr);
  PLIV_Free_MorphInfo(again);
  EXPECT_NE(err.find("** failed to open " + prefix + ".surf2labl.txt for write\n"), std::string::npos) << err;
  EXPECT_EQ(ornu_test::read_file(prefix + ".surf2labl.txt"), "kept\n");

  // Morphing the rotated sphere itself back gives sphere-1 positions rotated.
  PLIV_SurfaceObject *m = PLIV_morphToStd(S.s2, MI, true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->N_Node, S.s1->N_Node);
  EXPECT_EQ(m->N_FaceSet, S.s1->N_FaceSet);
  EXPECT_EQ(0, memcmp(m->FaceSetList, S.s1->FaceSetList, 3 * sizeof(int) * S.s1->N_FaceSet));
  for (int i = 0; i < m->N_Node; ++i) {
    const float *p = m->NodeList + 3 * i;
    EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 50.0f, 1.5f);
  }
  PLIV_Free_Surface_Object(m);
  // Node check drops standard triangles using nodes that point outside.
  MI->ClsNodes[0] = S.s2->N_Node + 5;
  m = PLIV_morphToStd(S.s2, MI, true);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->NodeList[0], 0.0f);
  int uses0 = 0;
  for (int t = 0; t < S.s1->N_FaceSet; ++t)
    for (int a = 0; a < 3; ++a) uses0 += S.s1->FaceSetList[3 * t + a] == 0;
  EXPECT_EQ(m->N_FaceSet, S.s1->N_FaceSet - uses0);
  PLIV_Free_Surface_Object(m);
  EXPECT_EQ(PLIV_morphToStd(S.s2, MI, false), nullptr);  // index out of range refused
  PLIV_Free_MorphInfo(MI);
}

TEST(SphereMapping, OutliersAreResetUpToTheLimitAndBadInputFails) {
  // 642 nodes: N2/1000 = 0, so one outlier is reset and a second fails.
  Spheres S{PLIV_Bexalite(100.0f, 8, nullptr, "n", 1), PLIV_Bexalite(100.0f, 8, nullptr, "n", 1)};
  ASSERT_LT(S.s2->N_Node, 1000);
  for (int a = 0; a < 3; ++a) S.s2->NodeList[3 * 5 + a] *= 1.5f;
  MorphInfo *MI = PLIV_MapSurface(S.s1, S.s2, 0, nullptr, 0);
  EXPECT_NE(MI, nullptr);
  PLIV_Free_MorphInfo(MI);
  // At radius 100 the slab's first width 12 A already reaches 3 R for so
  // few nodes: no node is examined.
  EXPECT_EQ(PLIV_MapSurface(S.s1, S.s2, 0, nullptr, 1), nullptr);
  for (int a = 0; a < 3; ++a) S.s2->NodeList[3 * 9 + a] *= 0.5f;
  EXPECT_EQ(PLIV_MapSurface(S.s1, S.s2, 0, nullptr, 0), nullptr);
  for (int a = 0; a < 3; ++a) S.s2->NodeList[3 * 9 + a] *= 2.0f;
  // A node of surface 1 at its centre has no direction.
  for (int a = 0; a < 3; ++a) S.s1->NodeList[a] = 0.0f;
  EXPECT_EQ(PLIV_MapSurface(S.s1, S.s2, 0, nullptr, 0), nullptr);
}

TEST(NodeGrid, EdgeCasesOfBuildingAndSearching) {
  const float same[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  PLIV_NodeGrid *G = PLIV_Make_NodeGrid(same, 3, 0.0f);
  ASSERT_NE(G, nullptr);
  EXPECT_EQ(G->Nx * G->Ny * G->Nz, 1);
  EXPECT_EQ(G->CellSize, 1.0f);
  int k[3];
  float d[3];
  const float P[3] = {5, 5, 5};
  PLIV_GridSearch_3NN(G, same, P, k, d);
  EXPECT_EQ(k[0], 0);  // equal distances: lower index first
  EXPECT_EQ(k[1], 1);
  EXPECT_EQ(k[2], 2);
  PLIV_Free_NodeGrid(G);
  EXPECT_EQ(PLIV_Make_NodeGrid(same, 0, 1.0f), nullptr);

  // Brute force agrees on a cloud, points outside the box included; two nodes.
  std::vector<float> xyz;
  srand48(7);
  for (int i = 0; i < 3 * 400; ++i) xyz.push_back(static_cast<float>(drand48() * 20.0 - 10.0));
  G = PLIV_Make_NodeGrid(xyz.data(), 400, 1.5f);
  for (int q = 0; q < 50; ++q) {
    const float Q[3] = {static_cast<float>(drand48() * 30 - 15), static_cast<float>(drand48() * 30 - 15),
                        static_cast<float>(drand48() * 30 - 15)};
    PLIV_GridSearch_3NN(G, xyz.data(), Q, k, d);
    std::vector<std::pair<float, int>> all;
    for (int i = 0; i < 400; ++i) {
      const float dx = Q[0] - xyz[3 * i], dy = Q[1] - xyz[3 * i + 1], dz = Q[2] - xyz[3 * i + 2];
      all.push_back({static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz)), i});
    }
    std::sort(all.begin(), all.end());
    for (int j = 0; j < 3; ++j) EXPECT_EQ(k[j], all[j].second) << q;
  }
  PLIV_Free_NodeGrid(G);
  G = PLIV_Make_NodeGrid(xyz.data(), 2, 0.1f);
  PLIV_GridSearch_3NN(G, xyz.data(), P, k, d);
  EXPECT_GE(k[0], 0);
  EXPECT_GE(k[1], 0);
  EXPECT_EQ(k[2], -1);
  PLIV_Free_NodeGrid(G);
}

}  // namespace
