// Mesh area and enclosed volume: an icosphere against numpy and the
// sphere's own formula, orientation, the axis-aligned cube's vanishing
// weights, and the radial rescaling forms (the volume form measuring the
// rescaled mesh itself, so it grows with the cube of the factor).
#include "surface/geometry/mesh_area_volume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// The mesh goes out as text and numpy rebuilds both figures from it alone: area from half cross
// products, volume as the sum of a . (b x c) / 6 over the triangles. That sum gives the enclosed
// volume only for a closed mesh with one consistent outward winding.
TEST(MeshAreaVolume, IcosphereAgreesWithNumpyAndSphere) {
  const float R = 50.0f;
  auto SO = smoothing_test::icosphere(3, R);
  ASSERT_TRUE(SO);
  // A null face list goes with a count of -1 and stands for the whole surface.
  const double A = PLIV_Mesh_Area(SO.get(), nullptr, -1);
  // Starting from -1 shows that the 0 expected below was written by the call and not left over.
  int warn = -1;
  const double V = PLIV_Mesh_Volume(SO.get(), nullptr, -1, 1, &warn);
  EXPECT_EQ(warn, 0);
  ornu_test::TempDir dir;
  const std::string nf = dir.file("nodes.txt"), ff = dir.file("faces.txt");
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * SO->N_Node)));
  ASSERT_TRUE(ornu_test::write_file(ff, as_text(SO->FaceSetList, 3 * SO->N_FaceSet)));
  auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "X = np.loadtxt(sys.argv[1]).reshape(-1, 3); F = np.loadtxt(sys.argv[2]).astype(int).reshape(-1, 3)\n"
      "a, b, c = X[F[:,0]], X[F[:,1]], X[F[:,2]]\n"
      "A = 0.5 * np.linalg.norm(np.cross(b - a, c - a), axis=1).sum()\n"
      "V = np.einsum('ij,ij->i', a, np.cross(b, c)).sum() / 6.0\n"
      "print('%.12g %.12g' % (A, V))\n",
      {nf, ff});
  ASSERT_TRUE(r.ok()) << r.err;
  const auto ref = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(ref.size(), 2u);
  // The tolerances scale with the reference: the area near 31416 may be off by about 0.3, the
  // volume near 523600 by about 52.
  EXPECT_NEAR(A, ref[0], 1e-5 * ref[0]);
  EXPECT_NEAR(V, ref[1], 1e-4 * ref[1]);
  // The inscribed mesh is a little smaller than the sphere.
  const double Vs = 4.0 / 3.0 * M_PI * R * R * R, As = 4.0 * M_PI * R * R;
  // The nodes lie on the sphere and flat triangles cut inside it, so the mesh volume has to stay
  // strictly below the formula's value.
  EXPECT_LT(V, Vs);
  EXPECT_LT((Vs - V) / Vs, 0.02);
  EXPECT_LT((As - A) / As, 0.02);
  // PolyArea was refreshed with the triangle areas.
  double s = 0;
  // The stored areas are floats, added here in double, which is why the bound is looser than the
  // one against numpy.
  for (int i = 0; i < SO->N_FaceSet; ++i) s += SO->PolyArea[i];
  EXPECT_NEAR(s, A, 1e-4 * A);
}

// Swapping two corners of a triangle reverses its normal and leaves its area alone, so the volume
// should keep its size and change only its sign.
TEST(MeshAreaVolume, ReversedTrianglesNegateVolume) {
  auto SO = smoothing_test::icosphere(2, 10.0f);
  ASSERT_TRUE(SO);
  const double V = PLIV_Mesh_Volume(SO.get(), nullptr, -1, 0, nullptr);
  // A positive V is required before going on, because the tolerance further down is a multiple of
  // it and would be meaningless at zero or below.
  ASSERT_GT(V, 0);
  // Corner 0 stays and corners 1 and 2 trade places, so (a, b, c) becomes (a, c, b).
  for (int i = 0; i < SO->N_FaceSet; ++i) std::swap(SO->FaceSetList[3 * i + 1], SO->FaceSetList[3 * i + 2]);
  // The stored normals belong to the old winding. Clearing the pointer after the free makes the
  // volume call build new ones and keeps it from reading released memory.
  std::free(SO->FaceNormList);
  SO->FaceNormList = nullptr;  // recomputed from the new winding
  const double Vr = PLIV_Mesh_Volume(SO.get(), nullptr, -1, 0, nullptr);
  EXPECT_NEAR(Vr, -V, 1e-5 * V);
  EXPECT_NE(SO->NodeNormList, nullptr);
  // glar_FaceNormList is a second pointer to the same array, so it must follow the new allocation;
  // a stale value would point at the block freed above.
  EXPECT_EQ(SO->glar_FaceNormList, SO->FaceNormList);
}

// A right triangle with legs of 1 has the area 0.5, which is exact in binary and allows a strict
// comparison.
TEST(MeshAreaVolume, TriangleAreaAndArgumentChecks) {
  auto SO = smoothing_test::make_surface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
  ASSERT_TRUE(SO);
  // The planted array holds 0, so the 0.5 read back afterwards can only come from the area call.
  SO->PolyArea = static_cast<float *>(std::calloc(1, sizeof(float)));
  EXPECT_DOUBLE_EQ(PLIV_Mesh_Area(SO.get(), nullptr, -1), 0.5);
  ASSERT_NE(SO->PolyArea, nullptr);
  EXPECT_FLOAT_EQ(SO->PolyArea[0], 0.5f);
  // One capture spans the four refused calls, and their messages are then looked up in the joint
  // text.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Mesh_Area(nullptr, nullptr, -1), 0.0);
  // A null list with a positive count is contradictory and is refused with 0.
  EXPECT_EQ(PLIV_Mesh_Area(SO.get(), nullptr, 1), 0.0);
  const int f[3] = {0, 1, 2};
  // The opposite mix: a real list with a negative count.
  EXPECT_EQ(PLIV_Mesh_Area(SO.get(), f, -2), 0.0);
  // The volume call turns down a caller's face list even when list and count fit together, since
  // here f holds exactly one triangle.
  EXPECT_EQ(PLIV_Mesh_Volume(SO.get(), f, 1, 0, nullptr), 0.0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL SO"), std::string::npos);
  EXPECT_NE(err.find("With NULL FaceSets, use -1 for N_FaceSet"), std::string::npos);
  EXPECT_NE(err.find("N_FaceSet < 0"), std::string::npos);
  EXPECT_NE(err.find("FSI and N_FaceSet are two stupid options"), std::string::npos);
}

TEST(MeshAreaVolume, AxisAlignedCubeAndFlatMesh) {
  std::vector<float> X;
  // The three low bits of the index choose the sign on x, y and z: node 5 is binary 101 and lands
  // at (1, -1, 1). The face table relies on this numbering.
  for (int i = 0; i < 8; ++i) X.insert(X.end(), {(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f});
  // Outward-wound faces of the cube of side 2: the signed normal sums are 0
  // on every axis, the volume is still 8.
  const std::vector<int> F = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                              2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  auto SO = smoothing_test::make_surface(X, F);
  ASSERT_TRUE(SO);
  int warn = -1;
  EXPECT_NEAR(PLIV_Mesh_Volume(SO.get(), nullptr, -1, 1, &warn), 8.0, 1e-5);
  EXPECT_EQ(warn, 0);
  // Every node in one place: no area, the warning, and 0.
  auto Z = smoothing_test::make_surface({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2});
  ASSERT_TRUE(Z);
  testing::internal::CaptureStderr();
  // warn still holds 0 from the cube, so the 1 expected below must be written by this call.
  const double V = PLIV_Mesh_Volume(Z.get(), nullptr, -1, 1, &warn);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(warn, 1);
  EXPECT_EQ(V, 0.0);
  EXPECT_NE(err.find("Weight constants sum to ~= 0."), std::string::npos);
}

TEST(MeshAreaVolume, RescaledAreaAndVolumeFollowTheFactor) {
  auto SO = smoothing_test::icosphere(2, 20.0f);
  ASSERT_TRUE(SO);
  const double A = PLIV_Mesh_Area(SO.get(), nullptr, -1);
  const double V = PLIV_Mesh_Volume(SO.get(), nullptr, -1, 0, nullptr);
  // Nodes and areas are copied before any rescaling, to be compared value for value at the end.
  const std::vector<float> nodes(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
  const std::vector<float> areas(SO->PolyArea, SO->PolyArea + SO->N_FaceSet);
  // The caller provides the scratch space, three floats per node, for the rescaled coordinates.
  std::vector<float> scratch(3 * SO->N_Node);
  EXPECT_NEAR(PLIV_NewAreaAtRadius(SO.get(), 10.0, 10.0, scratch.data()), A, 1e-5 * A);
  // The factor is the second argument over the third: 20 / 10 = 2, so the area grows by 2 * 2 = 4.
  EXPECT_NEAR(PLIV_NewAreaAtRadius(SO.get(), 20.0, 10.0, scratch.data()), 4 * A, 1e-5 * A);
  // With PolyArea refreshed here, the exact comparison below tests the volume calls alone.
  PLIV_Mesh_Area(SO.get(), nullptr, -1);  // back to the surface's own areas
  for (double f : {0.5, 1.0, 2.0, 3.0})
    EXPECT_NEAR(PLIV_NewVolumeAtRadius(SO.get(), 10.0 * f, 10.0, scratch.data()), f * f * f * V, 1e-4 * V * f * f * f)
        << "factor " << f;
  // The surface itself is left as it was.
  EXPECT_EQ(std::vector<float>(SO->NodeList, SO->NodeList + 3 * SO->N_Node), nodes);
  // Equality is exact on purpose: even scaling the surface and scaling it back would leave
  // rounding traces.
  EXPECT_EQ(std::vector<float>(SO->PolyArea, SO->PolyArea + SO->N_FaceSet), areas);
  EXPECT_NEAR(PLIV_Mesh_Volume(SO.get(), nullptr, -1, 0, nullptr), V, 1e-9 * V);
  // A node at the centre stops the scratch forms.
  SO->Center[0] = SO->NodeList[0];
  SO->Center[1] = SO->NodeList[1];
  SO->Center[2] = SO->NodeList[2];
  testing::internal::CaptureStderr();
  // The centre now coincides with node 0, which therefore has no direction to be moved along, and
  // the whole call gives up with 0.
  EXPECT_EQ(PLIV_NewVolumeAtRadius(SO.get(), 20.0, 10.0, scratch.data()), 0.0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Identical points!"), std::string::npos);
}

TEST(MeshAreaVolume, NewSurfaceRadiusSkipsOnlyTheCentreNode) {
  auto SO = smoothing_test::icosphere(1, 5.0f);
  ASSERT_TRUE(SO);
  // The centre is copied out of NodeList because the call rewrites that array in place.
  const float cen[3] = {SO->NodeList[3], SO->NodeList[4], SO->NodeList[5]};  // node 1
  testing::internal::CaptureStderr();
  // One node that cannot be moved does not make the call fail: it still returns true and the other
  // nodes are moved.
  EXPECT_TRUE(PLIV_NewSurfaceRadius(SO.get(), 7.0, cen));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Identical points!\nNo coordinates modified"), std::string::npos);
  // The second search starts one character past the first hit, so finding nothing proves the
  // message came exactly once.
  EXPECT_EQ(err.find("Identical points!", err.find("Identical points!") + 1), std::string::npos);
  for (int n = 0; n < SO->N_Node; ++n) {
    if (n == 1) continue;
    const float *p = SO->NodeList + 3 * n;
    // The distance is measured from cen, not from the origin: the nodes end up on a sphere of
    // radius 7 around node 1's old place.
    EXPECT_NEAR(std::hypot(p[0] - cen[0], p[1] - cen[1], p[2] - cen[2]), 7.0, 1e-4) << n;
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_NewSurfaceRadius(nullptr, 1.0, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Imbecile!"), std::string::npos);
}

}  // namespace
