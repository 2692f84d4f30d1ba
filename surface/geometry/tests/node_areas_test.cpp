// Node areas: the grid's corner and total areas, agreement with an
// independent numpy sum over triangles, masks, nodes of no triangle, and
// metrics computed on demand.
#include "surface/geometry/node_areas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// Each triangle gives a third of its area to each corner. The 10 x 10 nodes span 9 x 9 unit
// squares, hence the total of 81; a corner with two half squares gets 2 * 0.5 / 3 = 1/3, one with
// a single half square 1/6.
TEST(NodeAreas, FlatGridCornersAndTotal) {
  auto SO = smoothing_test::flat_grid(10);
  ASSERT_TRUE(SO);
  float *a = PLIV_CalculateNodeAreas(SO.get(), nullptr);
  ASSERT_NE(a, nullptr);
  double sum = 0;
  for (int i = 0; i < SO->N_Node; ++i) sum += a[i];
  EXPECT_NEAR(sum, 81.0, 1e-4);
  // Corners on the cut diagonal have two triangles, the other two one.
  EXPECT_FLOAT_EQ(a[0], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(a[99], 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(a[9], 1.0f / 6.0f);
  EXPECT_FLOAT_EQ(a[90], 1.0f / 6.0f);
  EXPECT_FLOAT_EQ(a[55], 1.0f);  // interior: six half squares
  std::free(a);
}

TEST(NodeAreas, IcosphereMatchesNumpyAndMaskZeroes) {
  auto SO = smoothing_test::icosphere(2, 50.0f);
  ASSERT_TRUE(SO);
  std::vector<unsigned char> mask(SO->N_Node, 1);
  // Each seventh node is masked out, starting with node 0.
  for (int i = 0; i < SO->N_Node; i += 7) mask[i] = 0;
  float *a = PLIV_CalculateNodeAreas(SO.get(), nullptr);
  float *am = PLIV_CalculateNodeAreas(SO.get(), mask.data());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(am, nullptr);
  ornu_test::TempDir dir;
  const std::string nf = dir.path() + "/nodes.txt", ff = dir.path() + "/faces.txt";
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * SO->N_Node)));
  ASSERT_TRUE(ornu_test::write_file(ff, as_text(SO->FaceSetList, 3 * SO->N_FaceSet)));
  auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "X = np.loadtxt(sys.argv[1]).reshape(-1, 3); F = np.loadtxt(sys.argv[2]).astype(int).reshape(-1, 3)\n"
      "A = 0.5 * np.linalg.norm(np.cross(X[F[:,1]] - X[F[:,0]], X[F[:,2]] - X[F[:,0]]), axis=1)\n"
      "n = np.zeros(len(X)); [np.add.at(n, F[:, k], A / 3) for k in range(3)]\n"
      "print(' '.join('%.9g' % v for v in n))\n",
      {nf, ff});
  ASSERT_TRUE(r.ok());
  const auto ref = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(ref.size(), static_cast<size_t>(SO->N_Node));
  double sum = 0, face_sum = 0;
  for (int i = 0; i < SO->N_Node; ++i) {
    EXPECT_NEAR(a[i], ref[i], 1e-5 * ref[i]) << "node " << i;
    // Equality is exact: the mask zeroes its own nodes and must not alter the value of any other,
    // even where they share triangles.
    EXPECT_EQ(am[i], mask[i] ? a[i] : 0.0f) << "node " << i;
    sum += a[i];
  }
  for (int f = 0; f < SO->N_FaceSet; ++f) face_sum += SO->PolyArea[f];
  // The three thirds of each triangle add up to the whole, so node areas and triangle areas have
  // the same total.
  EXPECT_NEAR(sum, face_sum, 1e-5 * face_sum);
  std::free(a);
  std::free(am);
}

TEST(NodeAreas, LoneTriangleAndUnusedNode) {
  // Triangle of area 1.5 and a fourth node of no triangle; no metrics yet.
  auto SO = smoothing_test::make_surface({0, 0, 0, 3, 0, 0, 0, 1, 0, 5, 5, 5}, {0, 1, 2});
  ASSERT_TRUE(SO);
  // Areas and member lists are released and nulled, so the call has to build both itself; the
  // checks below confirm that they exist again.
  std::free(SO->PolyArea);
  SO->PolyArea = nullptr;
  PLIV_Free_MemberFaceSets(SO->MF);
  SO->MF = nullptr;
  float *a = PLIV_CalculateNodeAreas(SO.get(), nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(SO->PolyArea, nullptr);
  EXPECT_NE(SO->MF, nullptr);
  // 1.5 / 3 = 0.5 for each corner.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(a[i], 0.5f);
  // A node without triangles gets a plain 0 and is no error.
  EXPECT_EQ(a[3], 0.0f);
  std::free(a);
  EXPECT_EQ(PLIV_CalculateNodeAreas(nullptr, nullptr), nullptr);
}

TEST(NodeAreas, FourTrianglesOfKnownArea) {
  // Node 0 shared by triangles of areas 1, 2, 3 and 6 gets (1+2+3+6)/3.
  auto SO = smoothing_test::make_surface(
      {0, 0, 0, 2, 0, 0, 0, 1, 0, -4, 0, 0, 0, -1, 0, 0, 0, 6, 0, 1, 1, 0, 0, -6, 0, -2, 0},
      {0, 1, 2, 0, 3, 4, 0, 5, 6, 0, 7, 8});
  ASSERT_TRUE(SO);
  float *a = PLIV_CalculateNodeAreas(SO.get(), nullptr);
  ASSERT_NE(a, nullptr);
  // (1 + 2 + 3 + 6) / 3 = 4. The triangles share no node but 0, so the sum does not depend on how
  // they are joined elsewhere.
  EXPECT_FLOAT_EQ(a[0], 4.0f);
  std::free(a);
}

// The setting outlives the call that makes it, so the test checks the starting value of -1 first.
TEST(NodeAreas, MinimumAreaSetting) {
  EXPECT_EQ(PLIV_GetFWHMMinArea(), -1.0);
  PLIV_SetFWHMMinArea(25.0);
  EXPECT_EQ(PLIV_GetFWHMMinArea(), 25.0);
  // The starting value is put back so that code run later in the same process does not inherit 25.
  PLIV_SetFWHMMinArea(-1.0);
}

}  // namespace
