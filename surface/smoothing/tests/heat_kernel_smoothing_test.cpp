// Heat-kernel smoothing of node data: passes against numpy, constant
// fields, masks, counts and targets, white noise smoothed to a target FWHM
// checked with an independent estimator, and the cotangent step's clamp.
#include "surface/smoothing/heat_kernel_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/smoothing/fwhm_kernel_width.h"
#include "surface/smoothing/heat_kernel_weights.h"
#include "surface/smoothing/surface_fwhm.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// Builds a node dataset with one row per entry of nodes; row r belongs to node nodes[r]. The
// caller releases it with PLIV_FreeDset.
PLIV_DSET *node_dset(const std::vector<int> &nodes, const std::vector<std::vector<float>> &cols) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", static_cast<int>(nodes.size()));
  // Only a pointer is passed, so each column must hold at least nodes.size() values.
  for (const auto &c : cols) EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, c.data(), nullptr, 1), 1);
  // The index column goes in after the data, which keeps data column c at position c for column().
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  return d;
}

std::vector<int> all_nodes(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

// Points into the dataset's own storage, so it must not be used after PLIV_FreeDset. The cast fits
// the float data columns only, not the node index column that follows them.
const float *column(const PLIV_DSET *d, int c) { return static_cast<const float *>(d->dnel->vec[c]); }

// The fixed seed makes runs repeatable with one standard library. The normal distribution's
// algorithm is left to the library, so exact values may differ between platforms and no test
// should hard-code them.
std::vector<float> noise(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<float> v(n);
  for (auto &x : v) x = g(gen);
  return v;
}

// Holds a sphere of radius 50 together with its double-precision weight matrix. w stays null when
// either the surface or the weights could not be made, so one check of fx.w covers both failures.
struct Fixture {
  smoothing_test::Surface SO;
  double **w = nullptr;
  Fixture(int depth, double sigma) : SO(smoothing_test::icosphere(depth, 50.0f)) {
    if (SO) w = PLIV_Chung_Smooth_Weights_07(SO.get(), sigma);
  }
  // The destructor body runs before the member SO is destroyed, so N_Node can still be read to
  // release the rows.
  ~Fixture() {
    if (SO) PLIV_free2D(w, SO->N_Node);
  }
};

TEST(HeatKernelSmoothing, ThreePassesMatchNumpyAndConstantsStay) {
  Fixture fx(2, 4.0);
  ASSERT_NE(fx.w, nullptr);
  PLIV_SurfaceObject *SO = fx.SO.get();
  const auto v = noise(SO->N_Node, 3);
  const std::vector<float> constant(SO->N_Node, 2.5f);
  PLIV_DSET *d = node_dset(all_nodes(SO->N_Node), {v, constant});
  int n = 3;
  double fwhm = -1;
  // Both the count and the target are passed by pointer. A target of -1 means none, so exactly the
  // three requested passes run; an odd count is accepted here, unlike in PLIV_Chung_Smooth_05.
  ASSERT_TRUE(PLIV_Chung_Smooth_07_dset(SO, fx.w, &n, &fwhm, d, nullptr, nullptr, 0));
  EXPECT_EQ(n, 3);
  // Each weight row sums to 1, so averaging a constant returns it up to rounding, hence the small
  // tolerance.
  for (int i = 0; i < SO->N_Node; ++i) EXPECT_NEAR(column(d, 1)[i], 2.5f, 1e-6f);
  ornu_test::TempDir dir;
  const std::string nf = dir.path() + "/n", ff = dir.path() + "/f", vf = dir.path() + "/v";
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * SO->N_Node)));
  ASSERT_TRUE(ornu_test::write_file(ff, as_text(SO->FaceSetList, 3 * SO->N_FaceSet)));
  ASSERT_TRUE(ornu_test::write_file(vf, as_text(v.data(), v.size())));
  // Builds the dense kernel K: 1 on the diagonal for the node itself, exp(-d^2 / (2 * 16)) for
  // sigma 4 on both directions of an edge, then rows divided by their sums. Three products with K
  // stand for the three passes.
  auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "X = np.loadtxt(sys.argv[1], dtype=np.float32).reshape(-1, 3).astype(float)\n"
      "F = np.loadtxt(sys.argv[2]).astype(int).reshape(-1, 3)\n"
      "v = np.loadtxt(sys.argv[3], dtype=np.float32).astype(float)\n"
      "E = np.unique(np.sort(np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]), axis=1), axis=0)\n"
      "n = len(X); K = np.eye(n)\n"
      "k = np.exp(-np.sum((X[E[:, 0]] - X[E[:, 1]])**2, axis=1) / (2 * 16.0))\n"
      "K[E[:, 0], E[:, 1]] = k; K[E[:, 1], E[:, 0]] = k; K /= K.sum(axis=1, keepdims=True)\n"
      "print(' '.join('%.9g' % x for x in K @ (K @ (K @ v))))\n",
      {nf, ff, vf});
  ASSERT_TRUE(r.ok());
  const auto ref = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(ref.size(), static_cast<size_t>(SO->N_Node));
  for (int i = 0; i < SO->N_Node; ++i) EXPECT_NEAR(column(d, 0)[i], ref[i], 1e-5) << i;
  PLIV_FreeDset(d);
}

TEST(HeatKernelSmoothing, WhiteNoiseReachesTheTargetFwhm) {
  auto SO = smoothing_test::icosphere(4, 50.0f);
  ASSERT_TRUE(SO);
  // The target is set in units of the mean edge length, so it keeps its meaning if the sphere's
  // size or depth is changed.
  const double target = 6.0 * SO->EL->AvgLe;
  int niter = -100;
  testing::internal::CaptureStderr();
  const double x = PLIV_SigForFWHM(SO->EL->AvgLe, target, &niter, nullptr);
  ASSERT_GT(x, 0);
  // PLIV_SigForFWHM returns the bandwidth as a ratio to the average edge length; multiplying by
  // AvgLe turns it back into the length the weights need.
  double **w = PLIV_Chung_Smooth_Weights_07(SO.get(), x * SO->EL->AvgLe);
  ASSERT_NE(w, nullptr);
  const auto v = noise(SO->N_Node, 11);
  PLIV_DSET *d = node_dset(all_nodes(SO->N_Node), {v});
  // A negative count leaves the number of passes open: smoothing goes on until the estimated FWHM
  // reaches the target, and the passes done are stored in n. The niter suggested above is not used
  // for this run.
  int n = -1;
  double fwhm = target;
  const bool ok = PLIV_Chung_Smooth_07_dset(SO.get(), w, &n, &fwhm, d, nullptr, nullptr, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  EXPECT_GT(n, 1);
  EXPECT_EQ(fwhm, target);
  EXPECT_NE(err.find("   iteration 1, fwhmg = "), std::string::npos);
  std::vector<float> out(column(d, 0), column(d, 0) + SO->N_Node);
  // Independent estimate of the result.
  ornu_test::TempDir dir;
  const std::string nf = dir.path() + "/n", ff = dir.path() + "/f", vf = dir.path() + "/v";
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * SO->N_Node)));
  ASSERT_TRUE(ornu_test::write_file(ff, as_text(SO->FaceSetList, 3 * SO->N_FaceSet)));
  ASSERT_TRUE(ornu_test::write_file(vf, as_text(out.data(), out.size())));
  // The smoothed field is measured by a separate script from nodes, faces and values, so an error
  // in the library's own FWHM estimate, which steers the stopping, cannot hide itself.
  auto r = ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/surface/tests/fwhm_oracle.py", {nf, ff, vf});
  ASSERT_TRUE(r.ok());
  const auto est = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(est.size(), 1u);
  // For a target of 6 edge lengths this allows a difference of 0.6 edge lengths.
  EXPECT_NEAR(est[0], target, 0.10 * target) << "after " << n << " passes";
  PLIV_FreeDset(d);
  PLIV_free2D(w, SO->N_Node);
}

// Three calls share one dataset, and none of them may alter it: zero passes, a refused mix of
// count and target, and a target that the data already exceeds.
TEST(HeatKernelSmoothing, CountAndTargetRules) {
  Fixture fx(2, 4.0);
  ASSERT_NE(fx.w, nullptr);
  PLIV_SurfaceObject *SO = fx.SO.get();
  const auto v = noise(SO->N_Node, 5);
  PLIV_DSET *d = node_dset(all_nodes(SO->N_Node), {v});
  testing::internal::CaptureStderr();
  int n = 0;
  double fwhm = -1;
  EXPECT_TRUE(PLIV_Chung_Smooth_07_dset(SO, fx.w, &n, &fwhm, d, nullptr, nullptr, 0));  // no pass
  for (int i = 0; i < SO->N_Node; ++i) ASSERT_EQ(column(d, 0)[i], v[i]);
  n = 2;
  fwhm = 5;
  // A count and a positive target together are contradictory, so the call fails instead of
  // choosing one of them.
  EXPECT_FALSE(PLIV_Chung_Smooth_07_dset(SO, fx.w, &n, &fwhm, d, nullptr, nullptr, 0));
  n = -1;
  const float f0 = PLIV_estimate_FWHM_1dif(SO, v.data(), nullptr, 1);
  // Half of the data's own estimate is a target already met at the start, so the call succeeds
  // with zero passes and writes 0 to n.
  fwhm = f0 > 0 ? f0 / 2 : -0.5;
  EXPECT_TRUE(PLIV_Chung_Smooth_07_dset(SO, fx.w, &n, &fwhm, d, nullptr, nullptr, 0));
  EXPECT_EQ(n, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Can't specify both of FWHM and N_iter"), std::string::npos);
  EXPECT_NE(err.find("No filtering done there."), std::string::npos);
  // This comparison also covers the refused call above, since d was not rebuilt in between.
  for (int i = 0; i < SO->N_Node; ++i) ASSERT_EQ(column(d, 0)[i], v[i]);
  PLIV_FreeDset(d);
}

// A constant field stays constant under weights that sum to 1, so smoothing cannot bring it any
// closer to a FWHM of 10. The open-ended loop therefore has to end by its own limit, and the call
// reports failure.
TEST(HeatKernelSmoothing, TargetNeverReachedStopsAtTheBound) {
  auto SO = smoothing_test::flat_grid(5);
  ASSERT_TRUE(SO);
  double **w = PLIV_Chung_Smooth_Weights_07(SO.get(), 1.0);
  PLIV_DSET *d = node_dset(all_nodes(SO->N_Node), {std::vector<float>(SO->N_Node, 1.0f)});
  int n = -1;
  double fwhm = 10;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Chung_Smooth_07_dset(SO.get(), w, &n, &fwhm, d, nullptr, nullptr, 0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("iteration 3001, fwhmg"), std::string::npos);
  // Iteration 3001 must be the last one reported, which pins the limit from both sides.
  EXPECT_EQ(err.find("iteration 3002"), std::string::npos);
  EXPECT_NE(err.find("within 3001 iterations"), std::string::npos);
  PLIV_FreeDset(d);
  PLIV_free2D(w, SO->N_Node);
}

TEST(HeatKernelSmoothing, MasksAndPartialDatasets) {
  Fixture fx(2, 4.0);
  ASSERT_NE(fx.w, nullptr);
  PLIV_SurfaceObject *SO = fx.SO.get();
  const int lone = 0;
  std::vector<unsigned char> mask(SO->N_Node, 1);
  // Every neighbour of the lone node is masked out while the node itself stays in, which isolates
  // it under the strict rule.
  for (int j = 0; j < SO->FN->N_Neighb[lone]; ++j) mask[SO->FN->FirstNeighb[lone][j]] = 0;
  const auto v = noise(SO->N_Node, 9);
  // Strict: the lone node keeps its value, masked-out nodes too.
  PLIV_DSET *d = node_dset(all_nodes(SO->N_Node), {v});
  int n = 4;
  double fwhm = -1;
  // In strict mode only the node's own weight is left for the lone node. Its average is then its
  // own value, which is why exact equality is expected.
  ASSERT_TRUE(PLIV_Chung_Smooth_07_dset(SO, fx.w, &n, &fwhm, d, nullptr, mask.data(), 1));
  EXPECT_EQ(column(d, 0)[lone], v[lone]);
  for (int i = 0; i < SO->N_Node; ++i)
    if (!mask[i]) {
      EXPECT_EQ(column(d, 0)[i], v[i]);
    }
  PLIV_FreeDset(d);
  // Not strict: the outside neighbours pull the lone node.
  d = node_dset(all_nodes(SO->N_Node), {v});
  n = 4;
  // Without strict, masked-out neighbours still keep their own values but are read when the lone
  // node is averaged, so its value has to move.
  ASSERT_TRUE(PLIV_Chung_Smooth_07_dset(SO, fx.w, &n, &fwhm, d, nullptr, mask.data(), 0));
  EXPECT_NE(column(d, 0)[lone], v[lone]);
  PLIV_FreeDset(d);
  // Rows for every other node: the missing ones are never changed or used;
  // the caller's mask is kept by the double form, narrowed by _Pre_07_.
  std::vector<int> half;
  std::vector<float> hv;
  // Row r holds node 2r, so the odd nodes have no data. Smoothing must then treat them as outside
  // the mask even where the mask says 1.
  for (int i = 0; i < SO->N_Node; i += 2) {
    half.push_back(i);
    hv.push_back(v[i]);
  }
  std::vector<unsigned char> full(SO->N_Node, 1);
  d = node_dset(half, {hv});
  n = 2;
  ASSERT_TRUE(PLIV_Chung_Smooth_07_dset(SO, fx.w, &n, &fwhm, d, nullptr, full.data(), 1));
  // The mask is combined with the set of nodes that have rows in a private copy, so the caller can
  // use it again.
  EXPECT_EQ(full, std::vector<unsigned char>(SO->N_Node, 1));
  PLIV_FreeDset(d);
  float **ws = PLIV_Chung_Smooth_Weights_05_Pre_07(SO, 4.0f);
  d = node_dset(half, {hv});
  ASSERT_TRUE(PLIV_Chung_Smooth_05_Pre_07_dset(SO, ws, 3, d, nullptr, full.data(), 1));
  // After this call the caller's mask holds only even nodes. Anyone reusing a mask after this form
  // gets the narrowed one.
  for (int i = 0; i < SO->N_Node; ++i) EXPECT_EQ(full[i], i % 2 == 0) << i;
  PLIV_FreeDset(d);
  // A mask without any node that has a row: refused.
  std::vector<unsigned char> odd(SO->N_Node, 0);
  // Node 1 is odd and so has no row in half; mask and rows have no node in common.
  odd[1] = 1;
  d = node_dset(half, {hv});
  testing::internal::CaptureStderr();
  // n is reset before each call because it is also an output.
  n = 2;
  EXPECT_FALSE(PLIV_Chung_Smooth_07_dset(SO, fx.w, &n, &fwhm, d, nullptr, odd.data(), 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Empty mask, nothing to do"), std::string::npos);
  for (size_t r = 0; r < hv.size(); ++r) EXPECT_EQ(column(d, 0)[r], hv[r]);
  // The forms that narrow the caller's mask end such a call successfully.
  testing::internal::CaptureStderr();
  // Same empty overlap, opposite result: this form returns true where the double form returned
  // false. In both cases the message is printed and the data stay untouched.
  EXPECT_TRUE(PLIV_Chung_Smooth_05_Pre_07_dset(SO, ws, 3, d, nullptr, odd.data(), 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Empty mask, nothing to do"), std::string::npos);
  for (size_t r = 0; r < hv.size(); ++r) EXPECT_EQ(column(d, 0)[r], hv[r]);
  PLIV_FreeDset(d);
  PLIV_free2D(ws, SO->N_Node);
}

// Runs the same data through the single-precision array form and the double-precision dataset
// form, which must agree to 1e-5. The refusals of the array form follow.
TEST(HeatKernelSmoothing, SinglePrecisionArrayAndDatasetFormsAgree) {
  auto SO = smoothing_test::icosphere(2, 50.0f);
  ASSERT_TRUE(SO);
  float **ws = PLIV_Chung_Smooth_Weights_05_single(SO.get(), 4.0f);
  double **w = PLIV_Chung_Smooth_Weights_07(SO.get(), 4.0);
  const int N = SO->N_Node;
  std::vector<float> two = noise(N, 1), b = noise(N, 2);
  // The array is column major: N values of the first column, then N of the second, so node i of
  // column c is at c * N + i.
  two.insert(two.end(), b.begin(), b.end());
  const std::vector<float> copy = two;
  // The two 2s are the values per node and the data order. Order 2 is column major; order 1 is
  // refused below as row major. With no output buffer given, the result is a new array that the
  // caller releases with free.
  float *out = PLIV_Chung_Smooth_05(SO.get(), ws, 4, two.data(), 2, 2, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(two, copy);
  PLIV_DSET *d = node_dset(all_nodes(N), {std::vector<float>(two.begin(), two.begin() + N), b});
  int n = 4;
  double fwhm = -1;
  ASSERT_TRUE(PLIV_Chung_Smooth_07_dset(SO.get(), w, &n, &fwhm, d, nullptr, nullptr, 0));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < N; ++i) EXPECT_NEAR(out[c * N + i], column(d, c)[i], 1e-5);
  PLIV_FreeDset(d);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Chung_Smooth_05(SO.get(), ws, 3, copy.data(), 2, 2, nullptr, nullptr, nullptr, 0), nullptr);
  // Passing the input as output has to be refused, since fin_orig would otherwise be overwritten.
  // The const_cast relies on that refusal coming before any write.
  EXPECT_EQ(
      PLIV_Chung_Smooth_05(SO.get(), ws, 2, copy.data(), 2, 2, const_cast<float *>(copy.data()), nullptr, nullptr, 0),
            nullptr);
  EXPECT_EQ(PLIV_Chung_Smooth_05(SO.get(), ws, 2, copy.data(), 2, 1, nullptr, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_Chung_Smooth_05_N_iter(), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("N_iter must be an even number"), std::string::npos);
  EXPECT_NE(err.find("fout_final_user == fin_orig"), std::string::npos);
  EXPECT_NE(err.find("Row Major not implemented"), std::string::npos);
  std::free(out);
  PLIV_free2D(ws, N);
  PLIV_free2D(w, N);
}

TEST(CotangentSmoothing, StaysWithinNeighbourRangeAndKeepsConstants) {
  auto SO = smoothing_test::icosphere(2, 50.0f);
  ASSERT_TRUE(SO);
  float **c = PLIV_Chung_Smooth_Weights(SO.get());
  ASSERT_NE(c, nullptr);
  const int N = SO->N_Node;
  const auto v = noise(N, 4);
  // A huge FWHM gives a step far above 1: the clamp holds values in range.
  float *out = PLIV_Chung_Smooth(SO.get(), c, 2, 500.0f, v.data(), 1, 2, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(out, nullptr);
  // After the first pass every value lies within its neighbours' range; the
  // second pass reads those values, so the bound is the global range.
  float lo = v[0], hi = v[0];
  // The bounds come from the unsmoothed input. A clamped pass cannot leave the range of the values
  // it reads, so the bounds hold for the second pass too.
  for (float x : v) lo = std::min(lo, x), hi = std::max(hi, x);
  for (int i = 0; i < N; ++i) {
    EXPECT_GE(out[i], lo);
    EXPECT_LE(out[i], hi);
  }
  std::free(out);
  const std::vector<float> constant(N, -1.5f);
  out = PLIV_Chung_Smooth(SO.get(), c, 4, 8.0f, constant.data(), 1, 2, nullptr, nullptr, nullptr, 0);
  ASSERT_NE(out, nullptr);
  // Equality is exact here: when all neighbours hold -1.5, the range the clamp allows is that
  // single value.
  for (int i = 0; i < N; ++i) EXPECT_EQ(out[i], -1.5f);
  std::free(out);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Chung_Smooth(SO.get(), c, 3, 8.0f, constant.data(), 1, 2, nullptr, nullptr, nullptr, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("N_iter must be an even number"), std::string::npos);
  // The dataset form checks only that the count is even: a negative even
  // count does no pass and writes every column back unchanged; the heat
  // kernel's dataset forms refuse a negative count.
  PLIV_DSET *d = node_dset(all_nodes(N), {v});
  EXPECT_TRUE(PLIV_Chung_Smooth_dset(SO.get(), c, -2, 8.0f, d, nullptr, nullptr, 0));
  EXPECT_EQ(std::vector<float>(column(d, 0), column(d, 0) + N), v);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Chung_Smooth_dset(SO.get(), c, -3, 8.0f, d, nullptr, nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("N_iter must be an even number"), std::string::npos);
  testing::internal::CaptureStderr();
  // Cotangent weights are passed to heat-kernel forms here. That does no harm only because the
  // negative count is refused, so the count must stay negative if this call is edited.
  EXPECT_FALSE(PLIV_Chung_Smooth_05_signle_dset(SO.get(), c, -2, d, nullptr, nullptr, 0));
  EXPECT_FALSE(PLIV_Chung_Smooth_05_Pre_07_dset(SO.get(), c, -2, d, nullptr, nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("N_iter must not be negative"), std::string::npos);
  // Covers the refused calls as well as the successful one with -2, as all four share d.
  EXPECT_EQ(std::vector<float>(column(d, 0), column(d, 0) + N), v);
  PLIV_FreeDset(d);
  PLIV_free2D(c, N);
}

}  // namespace

namespace {

// A weighted sum that includes NaN is NaN, so one bad node spreads to its neighbours with each
// pass, two rings after two passes. The call still succeeds, and the warning is the only sign of
// it.
TEST(HeatKernelSmoothing, NonFiniteResultIsWarned) {
  Fixture fx(1, 4.0);
  ASSERT_NE(fx.w, nullptr);
  std::vector<float> v(fx.SO->N_Node, 1.0f);
  v[2] = std::nanf("");
  PLIV_DSET *d = node_dset(all_nodes(fx.SO->N_Node), {v});
  int n = 2;
  double fwhm = -1;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Chung_Smooth_07_dset(fx.SO.get(), fx.w, &n, &fwhm, d, nullptr, nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NaN or infinite values in the smoothed data"),
            std::string::npos);
  PLIV_FreeDset(d);
}

}  // namespace
