// Heat-kernel and cotangent smoothing weights: rows against numpy, row
// sums, the width substitute, precision warnings, the hexagon fan's
// cotangent weights and refused inputs.
#include "surface/smoothing/heat_kernel_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "surface/log/arrays_2d.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// Row n has N_Neighb[n] + 1 entries: entry 0 weighs the node itself, and entry j + 1 weighs
// FirstNeighb[n][j]. This differs from the neighbour-only rows of the cotangent weights, so the
// two layouts must not be mixed up.
TEST(HeatKernelWeights, RowsMatchNumpyAndSumToOne) {
  auto SO = smoothing_test::icosphere(3, 30.0f);
  ASSERT_TRUE(SO);
  const double sigma = 2.5;
  double **w = PLIV_Chung_Smooth_Weights_07(SO.get(), sigma);
  float **ws = PLIV_Chung_Smooth_Weights_05_single(SO.get(), static_cast<float>(sigma));
  ASSERT_NE(w, nullptr);
  ASSERT_NE(ws, nullptr);
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  std::ostringstream rings;
  // One text line per node, the node first and its neighbours in list order. The script prints
  // weights in the same order, which lets them be compared without any lookup.
  for (int n = 0; n < SO->N_Node; ++n) {
    rings << n;
    for (int j = 0; j < FN->N_Neighb[n]; ++j) rings << ' ' << FN->FirstNeighb[n][j];
    rings << '\n';
  }
  ornu_test::TempDir dir;
  const std::string nf = dir.path() + "/nodes.txt", rf = dir.path() + "/rings.txt";
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * SO->N_Node)));
  ASSERT_TRUE(ornu_test::write_file(rf, rings.str()));
  auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "X = np.loadtxt(sys.argv[1]).reshape(-1, 3).astype(np.float64); s = float(sys.argv[3])\n"
      "out = []\n"
      "for line in open(sys.argv[2]):\n"
      "    idx = [int(t) for t in line.split()]\n"
      "    d = np.sum((X[idx] - X[idx[0]])**2, axis=1)\n"
      "    k = np.exp(-d / (2 * s * s)); out += list(k / k.sum())\n"
      "print(' '.join('%.15g' % v for v in out))\n",
      {nf, rf, "2.5"});
  ASSERT_TRUE(r.ok());
  const auto ref = ornu_test::parse_numbers(r.out);
  // k is not reset per node; it walks through the script's flat list of all rows joined together.
  size_t k = 0;
  for (int n = 0; n < SO->N_Node; ++n) {
    double sum = 0, sums = 0;
    for (int i = 0; i <= FN->N_Neighb[n]; ++i, ++k) {
      // Stops the test before it reads past the end if the script returned too few values.
      ASSERT_LT(k, ref.size());
      EXPECT_NEAR(w[n][i], ref[k], 1e-6) << "node " << n << " entry " << i;
      EXPECT_NEAR(ws[n][i], ref[k], 1e-5) << "node " << n << " entry " << i;
      sum += w[n][i];
      sums += ws[n][i];
    }
    // The double rows sum to 1 near machine precision, while the float rows need the wider 1e-5.
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(sums, 1.0, 1e-5);
  }
  // Also catches a script that returned more values than there are weights.
  EXPECT_EQ(k, ref.size());
  PLIV_free2D(w, SO->N_Node);
  PLIV_free2D(ws, SO->N_Node);
}

TEST(HeatKernelWeights, TinyWidthSubstituteAndPrecisionWarnings) {
  auto SO = smoothing_test::flat_grid(6);  // unit edges (and sqrt 2 diagonals)
  ASSERT_TRUE(SO);
  // sigma 0 means width 1: a neighbour one unit away weighs exp(-1/2).
  double **w = PLIV_Chung_Smooth_Weights_07(SO.get(), 0.0);
  ASSERT_NE(w, nullptr);
  const int n = 0;  // corner: neighbours 1 (unit), 7 (diagonal), 6 (unit), in some order
  double sum = 1.0;
  for (int j = 0; j < SO->FN->N_Neighb[n]; ++j) {
    const int p = SO->FN->FirstNeighb[n][j];
    // The diagonal has squared length 2. With two unit neighbours and one diagonal the sum is 1 +
    // 2 * 0.60653 + 0.36788 = 2.58094, so the node's own weight is about 0.38746.
    sum += std::exp(-(p == 7 ? 2.0 : 1.0) / 2.0);
  }
  EXPECT_NEAR(w[n][0], 1.0 / sum, 1e-12);
  PLIV_free2D(w, SO->N_Node);
  // A width far below the edge lengths: every row is (1, 0, ...), every node warned.
  testing::internal::CaptureStderr();
  // For a unit edge the kernel is exp(-1 / (2 * 0.0001)) = exp(-5000), which underflows to 0 even
  // in double. That is why the checks below can ask for exactly 1 and 0.
  w = PLIV_Chung_Smooth_Weights_07(SO.get(), 0.01);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < SO->N_Node; ++i) {
    EXPECT_EQ(w[i][0], 1.0);
    for (int j = 1; j <= SO->FN->N_Neighb[i]; ++j) EXPECT_EQ(w[i][j], 0.0);
  }
  PLIV_free2D(w, SO->N_Node);
  EXPECT_NE(err.find("Weights sum < 1.0f+1e-8 at node 0\n"), std::string::npos) << err;
  EXPECT_NE(err.find("bandwidth of 0.010000 in float precision"), std::string::npos) << err;
  EXPECT_NE(err.find("36 precision warnings out of 36 nodes forming surface (100.00000 %)."), std::string::npos) << err;
  // 36 warned nodes: 20 shown, the first ten and the last ten.
  EXPECT_NE(err.find("0, 1, 2, 3, 4, 5, 6, 7, 8, 9, ..., 26, 27, 28, 29, 30, 31, 32, 33, 34, 35"), std::string::npos)
      << err;
  // Only the first affected node gets its own line; the others appear just in the summary, so
  // large surfaces do not flood the output.
  EXPECT_EQ(err.find("Weights sum < 1.0f+1e-8 at node 1\n"), std::string::npos);
}

TEST(HeatKernelWeights, RefusedSurfaces) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Chung_Smooth_Weights_07(nullptr, 1.0), nullptr);
  auto SO = smoothing_test::flat_grid(3);
  ASSERT_TRUE(SO);
  PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  // The neighbour lists are detached only for the two refused calls and put back before SO is
  // released, so that the surface is whole again at that point.
  SO->FN = nullptr;
  EXPECT_EQ(PLIV_Chung_Smooth_Weights_07(SO.get(), 1.0), nullptr);
  EXPECT_EQ(PLIV_Chung_Smooth_Weights(SO.get()), nullptr);
  SO->FN = FN;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Null SO\n"), std::string::npos);
  EXPECT_NE(err.find("Null SO->FN\n"), std::string::npos);
}

TEST(CotangentWeights, FlatHexagonFan) {
  std::vector<float> nodes = {0, 0, 0};
  std::vector<int> faces;
  for (int k = 0; k < 6; ++k) {
    nodes.insert(nodes.end(),
                 {static_cast<float>(std::cos(k * M_PI / 3)), static_cast<float>(std::sin(k * M_PI / 3)), 0});
    // Rim nodes are numbered from 1, and the modulo closes the fan: k = 5 gives the triangle 0, 6,
    // 1.
    faces.insert(faces.end(), {0, 1 + k, 1 + (k + 1) % 6});
  }
  auto SO = smoothing_test::make_surface(nodes, faces);
  ASSERT_TRUE(SO);
  float **w = PLIV_Chung_Smooth_Weights(SO.get());
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(SO->FN->N_Neighb[0], 6);
  // By symmetry the six spokes weigh the same, so the order of the neighbour list does not matter.
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(w[0][j], 4.0 / 9.0, 1e-5);
  PLIV_free2D(w, SO->N_Node);
}

}  // namespace
