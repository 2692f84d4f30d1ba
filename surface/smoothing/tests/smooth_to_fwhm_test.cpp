// Smoothing a dataset to a target FWHM (checked with an independent
// estimator), count mode against the single-column smoother, the pass cap,
// mixing modes and refusals, the smoothing record file, and the repair of
// ties left by nearest-neighbour oversampling.
#include "surface/smoothing/smooth_to_fwhm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/arrays_2d.h"
#include "surface/smoothing/fwhm_kernel_width.h"
#include "surface/smoothing/heat_kernel_smoothing.h"
#include "surface/smoothing/heat_kernel_weights.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// Value columns go in first and the node index column last, so cols[c] is dataset column c. Row i
// belongs to node i. The checks are EXPECT because ASSERT needs a function returning void. The
// caller releases the result with PLIV_FreeDset.
PLIV_DSET *node_dset(int N, const std::vector<std::vector<float>> &cols) {
  std::vector<int> nodes(N);
  for (int i = 0; i < N; ++i) nodes[i] = i;
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", N);
  for (const auto &c : cols) EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, c.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  return d;
}

// Copies the column out, so a snapshot taken before a call stays unchanged while the dataset is
// smoothed in place. The cast holds only for float columns, not for the index column at the end.
std::vector<float> column(const PLIV_DSET *d, int c, int N) {
  const float *v = static_cast<const float *>(d->dnel->vec[c]);
  return std::vector<float>(v, v + N);
}

std::vector<float> noise(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<float> v(n);
  for (auto &x : v) x = g(gen);
  return v;
}

// A sphere with the kernel weights for it. The bandwidth is fitted to a kernel of fwhm_in_edges
// average edge lengths; the fit's result is multiplied by AvgLe to give sigma. The constructor
// captures stderr itself, and googletest allows one capture at a time, so build this before a test
// starts its own.
struct Smoothing {
  smoothing_test::Surface SO;
  double **w = nullptr;
  double sigma = 0;
  explicit Smoothing(int depth, double fwhm_in_edges = 4.0) : SO(smoothing_test::icosphere(depth, 50.0f)) {
    testing::internal::CaptureStderr();
    const double x = PLIV_SigForFWHM(SO->EL->AvgLe, fwhm_in_edges * SO->EL->AvgLe, nullptr, nullptr);
    testing::internal::GetCapturedStderr();
    sigma = x * SO->EL->AvgLe;
    w = PLIV_Chung_Smooth_Weights_07(SO.get(), sigma);
  }
  // The destructor body runs before the members are destroyed, so SO can still supply the row
  // count here.
  ~Smoothing() { PLIV_free2D(w, SO->N_Node); }
};

TEST(SmoothToFWHM, ReachesTargetByIndependentEstimate) {
  Smoothing s(4);
  ASSERT_NE(s.w, nullptr);
  PLIV_SurfaceObject *SO = s.SO.get();
  const int N = SO->N_Node;
  PLIV_DSET *d = node_dset(N, {noise(N, 5), noise(N, 6)});
  const double target = 6.0 * SO->EL->AvgLe;
  // A negative count asks for target mode: passes run until the estimate exceeds fwhm, and the
  // number of passes done comes back in n.
  int n = -1;
  double fwhm = target;
  float *hist = nullptr;
  testing::internal::CaptureStderr();
  const bool ok = PLIV_Chung_Smooth_07_toFWHM_dset(SO, s.w, &n, &fwhm, d, nullptr, 1, "geom", &hist);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  ASSERT_NE(hist, nullptr);
  EXPECT_GT(n, 1);
  EXPECT_EQ(fwhm, target);
  // hist[0] is the estimate before any smoothing and hist[k] the one after pass k. Smoothing stops
  // at the first pass above the target, so the target lies between the last two entries.
  EXPECT_GT(hist[n], target);
  EXPECT_LE(hist[n - 1], target);
  EXPECT_NE(err.find("Iteration 0, fwhm = "), std::string::npos);
  std::free(hist);
  ornu_test::TempDir dir;
  const std::string nf = dir.file("n"), ff = dir.file("f");
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * N)));
  ASSERT_TRUE(ornu_test::write_file(ff, as_text(SO->FaceSetList, 3 * SO->N_FaceSet)));
  // The history mixes both columns into one figure, so each column is checked separately. The
  // target is 6 edge lengths, and 15% of that allows 0.9 of an edge length for the last pass's
  // overshoot and the spread between columns.
  for (int c = 0; c < 2; ++c) {
    const auto v = column(d, c, N);
    const std::string vf = dir.file(c == 0 ? "v0" : "v1");
    ASSERT_TRUE(ornu_test::write_file(vf, as_text(v.data(), v.size())));
    auto r = ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/surface/tests/fwhm_oracle.py", {nf, ff, vf});
    ASSERT_TRUE(r.ok());
    const auto est = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(est.size(), 1u);
    EXPECT_NEAR(est[0], target, 0.15 * target) << "column " << c << " after " << n << " passes";
  }
  PLIV_FreeDset(d);
}

TEST(SmoothToFWHM, CountModeMatchesColumnSmootherAndZeroPasses) {
  Smoothing s(3);
  PLIV_SurfaceObject *SO = s.SO.get();
  const int N = SO->N_Node;
  const auto v = noise(N, 9);
  PLIV_DSET *a = node_dset(N, {v}), *b = node_dset(N, {v});
  // A count with a negative fwhm selects count mode. No mix mode is needed here, whereas target
  // mode refuses a null one.
  int n = 3;
  double fwhm = -1;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Chung_Smooth_07_toFWHM_dset(SO, s.w, &n, &fwhm, a, nullptr, 1, nullptr, nullptr));
  int m = 3;
  ASSERT_TRUE(PLIV_Chung_Smooth_07_dset(SO, s.w, &m, &fwhm, b, nullptr, nullptr, 1));
  // Zero is a valid count, distinct from the negative value that asks for a target. The data must
  // come back bit for bit and the history must hold only zeros.
  n = 0;
  float *hist = nullptr;
  PLIV_DSET *c = node_dset(N, {v});
  ASSERT_TRUE(PLIV_Chung_Smooth_07_toFWHM_dset(SO, s.w, &n, &fwhm, c, nullptr, 1, nullptr, &hist));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(n, 0);
  const auto ca = column(a, 0, N), cb = column(b, 0, N);
  // The column smoother carries values in double between passes, this one
  // in the column's float.
  for (int i = 0; i < N; ++i) EXPECT_NEAR(ca[i], cb[i], 1e-5) << i;
  EXPECT_EQ(column(c, 0, N), v);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(hist[i], 0.0f);
  std::free(hist);
  PLIV_FreeDset(a);
  PLIV_FreeDset(b);
  PLIV_FreeDset(c);
}

TEST(SmoothToFWHM, AlreadySmoothAndPassCap) {
  Smoothing s(2);
  PLIV_SurfaceObject *SO = s.SO.get();
  const int N = SO->N_Node;
  PLIV_DSET *d = node_dset(N, {noise(N, 2)});
  int n = -1;
  // The noise is already smoother than this tiny target, so the call succeeds with no pass and
  // prints no iteration line.
  double fwhm = 1e-3;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Chung_Smooth_07_toFWHM_dset(SO, s.w, &n, &fwhm, d, nullptr, 1, "arithmetic", nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Iteration"), std::string::npos);
  EXPECT_EQ(n, 0);
  // Weights that leave every value where it is never reach the target.
  for (int i = 0; i < N; ++i) {
    // Slot 0 of a weight row is the node's own weight and slot j + 1 that of its neighbour j. With
    // 1 and zeros, a pass returns its input and the estimate never grows.
    s.w[i][0] = 1.0;
    for (int j = 0; j < SO->FN->N_Neighb[i]; ++j) s.w[i][j + 1] = 0.0;
  }
  n = -1;
  fwhm = 1e6;
  testing::internal::CaptureStderr();
  // Reaching the cap still returns true. Only the message and n equal to the cap tell the caller
  // that the target was missed. The mix mode is also accepted in capitals.
  ASSERT_TRUE(PLIV_Chung_Smooth_07_toFWHM_dset(SO, s.w, &n, &fwhm, d, nullptr, 1, "GEOMETRIC", nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(n, PLIV_TO_FWHM_MAX_PASSES);
  EXPECT_NE(err.find("More than 3000 iterations failed to reach target of"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(SmoothToFWHM, Refusals) {
  Smoothing s(2);
  PLIV_SurfaceObject *SO = s.SO.get();
  const int N = SO->N_Node;
  PLIV_DSET *d = node_dset(N, {noise(N, 4)});
  const std::vector<float> before = column(d, 0, N);
  const std::vector<unsigned char> none(N, 0);
  // In order: both a count and a target, an unknown mix mode, no mix mode, and an all-zero mask in
  // target mode and then in count mode.
  const struct {
    int n;
    double fwhm;
    const char *mix;
    const unsigned char *mask;
    const char *msg;
  } cases[] = {{5, 3.0, "geom", nullptr, "Too much information. One or the other please"},
               {-1, 30.0, "median", nullptr, "Bad or NULL FWHM_mixmode"},
               {-1, 30.0, nullptr, nullptr, "Failed to get mean fwhm"},
               {-1, 30.0, "geom", none.data(), "Empty mask, nothing to do"},
               {4, -1.0, "geom", none.data(), "Empty mask, nothing to do"}};
  for (const auto &c : cases) {
    // The smoother takes both values by pointer and may write to them, so each case works on
    // copies.
    int n = c.n;
    double fwhm = c.fwhm;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Chung_Smooth_07_toFWHM_dset(SO, s.w, &n, &fwhm, d, c.mask, 1, c.mix, nullptr)) << c.msg;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.msg), std::string::npos) << c.msg;
  }
  // A refusal must come before any value is written: after five refused calls the column is
  // exactly as it was.
  EXPECT_EQ(column(d, 0, N), before);
  int n = -1;
  double fwhm = 30;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Chung_Smooth_07_toFWHM_dset(SO, nullptr, &n, &fwhm, d, nullptr, 1, "geom", nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL SO or wgt or dset"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(SmoothToFWHM, SmoothingRecordFile) {
  auto SO = smoothing_test::icosphere(1, 10.0f);
  ornu_test::TempDir dir;
  const std::string prefix = dir.file("run");
  // Two passes need three history entries, because row 0 holds the estimate before smoothing.
  const float hist[3] = {1.5f, 2.5f, 3.5f};
  const double sig[3] = {0.7, 0.8, 0.9};
  testing::internal::CaptureStderr();
  // With the fifth argument at 1, sig[0] is written on every row, hence 0.7 three times below.
  // With 0, each row takes its own entry, so row 2 shows 0.9.
  ASSERT_TRUE(PLIV_WriteSmoothingRecord(SO.get(), hist, 2, sig, 1, prefix.c_str()));
  const std::string text = ornu_test::read_file(prefix + ".1D.smrec");
  EXPECT_EQ(text.find("#History of FWHM versus iteration number.\n"), 0u);
  EXPECT_NE(text.find("#Initial FWHM of 1.500000\n"), std::string::npos);
  EXPECT_NE(text.find("#Col.2 : kernel bandwidth (sigma)\n0   1.500000   0.700000\n1   2.500000   0.700000\n2   "
                      "3.500000   0.700000\n"),
            std::string::npos);
  // An existing record is not replaced without overwriting.
  EXPECT_FALSE(PLIV_WriteSmoothingRecord(SO.get(), hist, 2, sig, 0, prefix.c_str()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("exists"), std::string::npos);
  EXPECT_EQ(ornu_test::read_file(prefix + ".1D.smrec"), text);
  // The overwrite permission outlasts the call it is set for, so it is put back to 0 after each
  // use; otherwise the refusal checks that follow would fail.
  THD_set_overwrite(1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_WriteSmoothingRecord(SO.get(), hist, 2, sig, 0, prefix.c_str()));
  testing::internal::GetCapturedStderr();
  THD_set_overwrite(0);
  EXPECT_NE(ornu_test::read_file(prefix + ".1D.smrec").find("2   3.500000   0.900000\n"), std::string::npos);
  // A dangling link at the name counts as taken; replacing a link leaves
  // its target alone.
  const std::string target = dir.file("target"), link = dir.file("linked.1D.smrec");
  // The target does not exist yet, so the link dangles and a check that follows links would call
  // the name free.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_WriteSmoothingRecord(SO.get(), hist, 2, sig, 0, dir.file("linked").c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists"), std::string::npos);
  // access follows the link, so failure here shows that the refused write did not create the
  // target through it.
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  ornu_test::write_file(target, "precious");
  THD_set_overwrite(1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_WriteSmoothingRecord(SO.get(), hist, 2, sig, 0, dir.file("linked").c_str()));
  testing::internal::GetCapturedStderr();
  THD_set_overwrite(0);
  EXPECT_EQ(ornu_test::read_file(target), "precious");
  EXPECT_EQ(ornu_test::read_file(link).find("#History of FWHM"), 0u);
}

// Ties are counted from each end, so one pair of equal neighbours adds 2 and three mutually
// adjacent equal nodes add 6. With skip_zeros, zero nodes are passed over; they cannot tie with a
// nonzero node either.
int count_ties(const PLIV_SurfaceObject *SO, const std::vector<float> &v, bool skip_zeros) {
  int t = 0;
  for (int k = 0; k < SO->N_Node; ++k) {
    if (skip_zeros && v[k] == 0.0f) continue;
    for (int j = 0; j < SO->FN->N_Neighb[k]; ++j)
      if (v[SO->FN->FirstNeighb[k][j]] == v[k]) ++t;
  }
  return t;
}

TEST(SmoothToFWHM, TieRepair) {
  // Edges of about one length unit.
  auto SO = smoothing_test::icosphere(3, 7.0f);
  const int N = SO->N_Node;
  // Patches of equal values, as nearest-neighbour sampling of a coarse grid
  // gives, and a zero cap that skip_zeros must leave alone.
  std::vector<float> v(N);
  for (int i = 0; i < N; ++i) {
    const float *p = SO->NodeList + 3 * i;
    // Patches are 3 units wide in x and y: x = 4, y = -2 gives 1 - 10 + 30 = 21. The formula also
    // yields 0 for x in [0, 3) and y below -6, so the checks below pick out zeros by value and not
    // by position.
    v[i] = p[2] > 5.6f ? 0.0f : std::floor(p[0] / 3.0f) + 10.0f * std::floor(p[1] / 3.0f) + 30.0f;
  }
  // Guards the test itself: without plenty of ties in the input, a low count afterwards would
  // prove nothing.
  ASSERT_GT(count_ties(SO.get(), v, true), N / 10);
  PLIV_DSET *d = node_dset(N, {v});
  testing::internal::CaptureStderr();
  const bool ok = PLIV_FixNN_Oversampling(SO.get(), d, nullptr, 0, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  const auto out = column(d, 0, N);
  // A few ties may remain. For 1000 nodes the bound is 20, which is ten tied pairs since each
  // counts twice.
  EXPECT_LE(count_ties(SO.get(), out, true), 2 * N / 100) << err;
  for (int i = 0; i < N; ++i) {
    if (v[i] == 0.0f) {
      EXPECT_EQ(out[i], 0.0f) << i;
    } else {
      // Neighbouring patches differ by 10 across a y boundary, so a repaired value may move by at
      // most one such step.
      EXPECT_NEAR(out[i], v[i], 10.0f) << i;
    }
  }
  PLIV_FreeDset(d);
  // No ties: nothing changes.
  const auto z = noise(N, 1);
  d = node_dset(N, {z});
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_FixNN_Oversampling(SO.get(), d, nullptr, 0, 0));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(column(d, 0, N), z);
  PLIV_FreeDset(d);
  // A plateau smoothing cannot break ends at the round cap, as a failure.
  d = node_dset(N, {std::vector<float>(N, 4.0f)});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_FixNN_Oversampling(SO.get(), d, nullptr, 0, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Stopping after 3001 rounds"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(SmoothToFWHM, TieRepairNeedsAMeshWithEdgeLength) {
  // The old request, one edge length, is below what the kernel fit accepts.
  testing::internal::CaptureStderr();
  // A negative result is the fit's failure signal. Here the edge length and the requested FWHM are
  // both 2, a ratio of 1, while the fixture above asks for 4.
  EXPECT_LT(PLIV_SigForFWHM(2.0f, 2.0, nullptr, nullptr), 0);
  testing::internal::GetCapturedStderr();
  // A mesh with every node in one place has no edge length to work from.
  auto SO = smoothing_test::make_surface({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2});
  ASSERT_TRUE(SO);
  // The edge list must exist, so that the refusal below comes from its zero lengths and not from a
  // missing list.
  ASSERT_NE(SO->EL, nullptr);
  // Four equal values on a closed tetrahedron tie every node with its neighbours, so the repair
  // has work to do and gets as far as choosing a sigma.
  PLIV_DSET *d = node_dset(SO->N_Node, {{1, 1, 1, 1}});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_FixNN_Oversampling(SO.get(), d, nullptr, 0, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to select sigma"), std::string::npos);
  PLIV_FreeDset(d);
}

}  // namespace
