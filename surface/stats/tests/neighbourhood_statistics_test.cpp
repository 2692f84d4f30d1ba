// Neighbourhood statistics: mean, count and mode against numpy on a grid
// (a neighbour at exactly the radius counts), the mode's tie rule, column
// order and labels for two statistics over two columns, missing rows and
// the caller's mask, the geodesic FWHM (edge-wise and slice-wise) and its
// minimum area, the FWHM over a ball on the sphere against a numpy ball,
// the debug files and their safe name, and the refusals.
#include "surface/stats/neighbourhood_statistics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/node_areas.h"
#include "surface/smoothing/surface_fwhm.h"
#include "surface/tests/smoothing_test_surface.h"
#include "surface/vol2surf/vol2surf_filters.h"
#include "tests/support/oracle.h"

namespace {

using smoothing_test::as_text;

// Builds a node dataset with one row per entry of nodes. The columns are handed over as bare
// pointers, so a vector in cols must hold at least nodes.size() values. The node indices go in
// through the separate index call and are not counted in vec_num: two value columns plus the index
// are reported as "2 cols" in the Refusals test. EXPECT is used because gtest's ASSERT macros need
// a function returning void. The caller frees the result.
PLIV_DSET *node_dset(const std::vector<int> &nodes, const std::vector<std::vector<float>> &cols) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, PLIV_NODE_BUCKET, nullptr, "SURF", static_cast<int>(nodes.size()));
  for (const auto &c : cols) EXPECT_EQ(PLIV_AddDsetNelCol(d, "v", PLIV_NODE_FLOAT, c.data(), nullptr, 1), 1);
  EXPECT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  return d;
}

// The identity index: row i belongs to node i, so the tests that use it can address an output row
// by node number.
std::vector<int> all_nodes(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

// Copies column c out, so the values stay usable after the dataset is freed. The cast is
// unchecked: the column must really hold floats.
std::vector<float> col(const PLIV_DSET *d, int c) {
  const float *v = static_cast<const float *>(d->dnel->vec[c]);
  return std::vector<float>(v, v + d->dnel->vec_len);
}

TEST(NeighbourhoodStatistics, MeanCountModeAgreeWithNumpy) {
  auto SO = smoothing_test::flat_grid(6);
  const int N = SO->N_Node;
  std::vector<float> v(N);
  // Since 7 leaves 3 on division by 4, the values run 0, 3, 2, 1, 0, 3 and so on. They repeat
  // often enough for neighbourhoods to have a real mode as well as ties.
  for (int i = 0; i < N; ++i) v[i] = static_cast<float>((i * 7) % 4);
  PLIV_DSET *d = node_dset(all_nodes(N), {v});
  // The order of the codes fixes the order of the output columns, and numpy prints its rows in
  // this same order: mean, count, mode.
  const int codes[] = {NSTAT_MEAN, NSTAT_NUM, NSTAT_MODE};
  testing::internal::CaptureStderr();
  PLIV_DSET *out = PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, 1.0f, nullptr, 3, codes, nullptr, -1, nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->dnel->vec_num, 3);
  ornu_test::TempDir dir;
  const std::string nf = dir.file("n"), vf = dir.file("v");
  ASSERT_TRUE(ornu_test::write_file(nf, as_text(SO->NodeList, 3 * N)));
  ASSERT_TRUE(ornu_test::write_file(vf, as_text(v.data(), N)));
  // Within radius 1 along the grid: the node and its 4-connected neighbours.
  auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "X = np.loadtxt(sys.argv[1]).reshape(-1, 3); v = np.loadtxt(sys.argv[2])\n"
      "D = np.linalg.norm(X[:, None, :] - X[None, :, :], axis=2)\n"
      "m, c, md = [], [], []\n"
      "for i in range(len(X)):\n"
      "    s = v[D[i] <= 1.0]; m.append(s.mean()); c.append(len(s))\n"
      "    u, k = np.unique(s, return_counts=True); md.append(u[np.argmax(k)])\n"
      "for row in (m, c, md): print(' '.join('%.9g' % z for z in row))\n",
      {nf, vf});
  // np.unique returns its values sorted and argmax takes the first maximum, so on a tie the oracle
  // picks the smallest value. That is the tie rule the mode has to follow to agree here.
  ASSERT_TRUE(r.ok()) << r.err;
  const auto ref = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(ref.size(), 3u * N);
  for (int s = 0; s < 3; ++s) {
    const auto o = col(out, s);
    // The reference is one flat list, statistic after statistic: with 36 nodes, the count of node
    // 7 is ref[1 * 36 + 7], entry 43.
    for (int i = 0; i < N; ++i) EXPECT_NEAR(o[i], ref[s * N + i], 1e-5) << "stat " << s << " node " << i;
  }
  // Column 2 holds the mode, yet its label is expected to start with "mean_". The label is a copy
  // owned by the caller, hence the free.
  char *lab = PLIV_DsetColLabelCopy(out, 2, 0);
  EXPECT_EQ(std::string(lab).rfind("mean_", 0), 0u);
  std::free(lab);
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
}

TEST(NeighbourhoodStatistics, ModeTiesTwoCodesTwoColumnsAndMissingRows) {
  auto SO = smoothing_test::flat_grid(6);
  const int N = SO->N_Node;
  // Node 7 and its 4-connected neighbours 1, 6, 8, 13 hold {3, 1, 3, 1, 2}.
  std::vector<float> v(N, 9.0f), w(N);
  // Sorted, these five values are 1, 1, 2, 3, 3. The runs of 1 and 3 are both two long, and the
  // first of them wins, so the mode is 1. The surrounding 9s would show up if the neighbourhood
  // reached too far.
  v[7] = 3;
  v[1] = 1;
  v[6] = 3;
  v[8] = 1;
  v[13] = 2;
  for (int i = 0; i < N; ++i) w[i] = static_cast<float>(i);
  // Node 30 has no row.
  std::vector<int> nodes;
  std::vector<float> vr, wr;
  for (int i = 0; i < N; ++i)
    if (i != 30) nodes.push_back(i), vr.push_back(v[i]), wr.push_back(w[i]);
  // The dataset has 35 rows for 36 nodes. Rows before the gap still match their node number, so
  // row 7 is node 7, while node 31 sits in row 30.
  PLIV_DSET *d = node_dset(nodes, {vr, wr});
  std::vector<unsigned char> mask(N, 1);
  const int codes[] = {NSTAT_MODE, NSTAT_FWHM_GEODESIC};
  testing::internal::CaptureStderr();
  PLIV_DSET *out = PLIV_CalculateLocalStats(SO.get(), d, mask.data(), 1, 1.0f, nullptr, 2, codes, nullptr, -1, nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(out, nullptr);
  // The caller's mask is changed in place: the node without a row is cleared, although it was
  // passed in as 1. A caller that needs its mask afterwards has to keep a copy.
  EXPECT_EQ(mask[30], 0);
  EXPECT_EQ(out->dnel->vec_len, N - 1);
  // Two codes over two input columns give four output columns, grouped by code first. The output
  // column is code position * 2 + input column, so the FWHM of w is column 1 * 2 + 1 = 3.
  ASSERT_EQ(out->dnel->vec_num, 4);
  const char *prefixes[] = {"mean_", "mean_", "fwhm_", "fwhm_"};
  for (int c = 0; c < 4; ++c) {
    char *lab = PLIV_DsetColLabelCopy(out, c, 0);
    EXPECT_EQ(std::string(lab).rfind(prefixes[c], 0), 0u) << lab;
    std::free(lab);
  }
  EXPECT_EQ(col(out, 0)[7], 1.0f);
  EXPECT_EQ(col(out, 1)[7], 1.0f);  // distinct values 7, 1, 6, 8, 13: the smallest
  // Only five nodes per neighbourhood: too few for an estimate.
  EXPECT_EQ(col(out, 2)[7], -1.0f);
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
}

TEST(NeighbourhoodStatistics, GeodesicFWHMAndMinimumArea) {
  auto SO = smoothing_test::flat_grid(12);
  const int N = SO->N_Node;
  // The fixed seed repeats the same noise on every run. The numbers normal_distribution draws
  // depend on the standard library, so the checks below are bounds and not exact values.
  std::mt19937 gen(3);
  std::normal_distribution<float> g;
  std::vector<float> v(N);
  for (auto &x : v) x = g(gen);
  PLIV_DSET *d = node_dset(all_nodes(N), {v});
  const int codes[] = {NSTAT_FWHM_GEODESIC, NSTAT_NUM};
  // One capture spans both calculations, because gtest allows only one stderr capture at a time.
  testing::internal::CaptureStderr();
  PLIV_DSET *out = PLIV_CalculateLocalStats(SO.get(), d, nullptr, 1, 3.0f, nullptr, 2, codes, nullptr, -1, nullptr);
  ASSERT_NE(out, nullptr);
  // Row 6, column 6 of the 12 by 12 grid, node 78, far enough from the border for a full disc of
  // radius 3.
  const int centre = 6 * 12 + 6;
  EXPECT_GE(col(out, 0)[centre], 0.0f);
  const float nb = col(out, 1)[centre];
  // Of the grid points, 29 lie within a straight-line distance of 3. A distance measured along the
  // mesh can only be longer, so the count may fall below 29, and 20 leaves room for that.
  EXPECT_GT(nb, 20.0f);  // about the disc of radius 3
  PLIV_FreeDset(out);
  // A minimum area above the neighbourhood's: -1 everywhere.
  PLIV_SetFWHMMinArea(nb + 50.0);
  // The minimum area is a setting kept between calls, not an argument. It is put back to -1
  // straight after this call and ahead of the next assertion, so that a failure there cannot leave
  // it set for later tests.
  out = PLIV_CalculateLocalStats(SO.get(), d, nullptr, 1, 3.0f, nullptr, 1, codes, nullptr, -1, nullptr);
  PLIV_SetFWHMMinArea(-1.0);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(out, nullptr);
  for (float x : col(out, 0)) EXPECT_EQ(x, -1.0f);
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
}

TEST(NeighbourhoodStatistics, DebugFileWithSafeName) {
  char *name = PLIV_local_stats_debug_name(3, "mean_0: ../x/y z#");
  // Colon, spaces, slashes and the hash sign are dropped, while letters, digits, underscore and
  // dots stay: "mean_0: ../x/y z#" becomes "mean_0..xyz". With the slashes gone the label cannot
  // add a directory to the file name.
  EXPECT_STREQ(name, "PLIV_Ostrell_node3dbg_Col_mean_0..xyz.1D.dset");
  std::free(name);
  auto SO = smoothing_test::flat_grid(5);
  const int N = SO->N_Node;
  std::vector<float> v(N, 2.0f);
  PLIV_DSET *d = node_dset(all_nodes(N), {v});
  ornu_test::TempDir dir;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The debug file is written to the current directory, so the test moves into its temporary one.
  // It has to move back before the result is checked, since a failing ASSERT leaves the test at
  // once and later tests would run from the wrong place.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const int codes[] = {NSTAT_MEAN};
  testing::internal::CaptureStderr();
  // Node 12 is the middle of the 5 by 5 grid. It has four neighbours at distance 1, which gives
  // the "4 went into output" below, and the mean of equal values is 2 again.
  PLIV_DSET *out = PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, 1.0f, nullptr, 1, codes, nullptr, 12, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(here), 0);
  ASSERT_NE(out, nullptr);
  char *lab = PLIV_DsetColLabelCopy(out, 0, 0);
  // The file name is rebuilt from the node and the output column's label, so a change to the
  // labels also changes which file is found here.
  char *fname = PLIV_local_stats_debug_name(12, lab);
  const std::string text = ornu_test::read_file(dir.file(fname));
  EXPECT_EQ(text.rfind("#Node 12 in mask, total of ", 0), 0u) << err;
  EXPECT_NE(text.find("4 went into output of (2.000000)"), std::string::npos) << text;
  EXPECT_NE(text.find("#No masking\n"), std::string::npos);
  EXPECT_NE(text.find("    12\t+0.000\t+2.000\n"), std::string::npos);
  EXPECT_NE(err.find("See also"), std::string::npos);
  std::free(fname);
  std::free(lab);
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
}

// The ball of node 0 on a sphere of radius R: the nodes within the chord of
// an arc rhood long, from numpy.
const char kBallOracle[] = R"(
import sys, numpy as np
X = np.array(sys.argv[1].split(), dtype=np.float64).reshape(-1, 3)
R, rhood = float(sys.argv[2]), float(sys.argv[3])
chord = 2 * R * np.sin(rhood / R / 2)
d = np.sqrt(((X - X[0]) ** 2).sum(axis=1))
print(' '.join(str(i) for i in np.nonzero(d <= chord)[0]))
)";

TEST(NeighbourhoodStatistics, SphereFWHMOverABallAndItsDebugFile) {
  const float R = 50.0f;
  auto SO = smoothing_test::icosphere(3, R);
  const int N = SO->N_Node;
  // The sphere statistic relies on the surface being marked as a sphere with its radius, and the
  // test sets both by hand. The last part of the test clears the mark to get the refusal.
  SO->isSphere = 1;
  SO->SphereRadius = R;
  std::vector<float> v(N);
  for (int i = 0; i < N; ++i) v[i] = std::sin(SO->NodeList[3 * i] / 9.0f) + std::cos(SO->NodeList[3 * i + 1] / 7.0f);
  PLIV_DSET *d = node_dset(all_nodes(N), {v});
  const int codes[] = {NSTAT_FWHM_SPHERE};
  const float rhood = 30.0f;
  // With R = 50 and an arc of 30, the oracle's chord is 100 * sin(0.3), about 29.55. Comparing
  // straight distances with 30 itself would let in nodes whose arc is too long.
  const auto r = ornu_test::run_python(kBallOracle, {as_text(SO->NodeList, 3 * static_cast<size_t>(N)),
                                                     std::to_string(R), std::to_string(rhood)});
  ASSERT_TRUE(r.ok()) << r.err;
  std::vector<unsigned char> ball(N, 0);
  int nball = 0;
  for (double i : ornu_test::parse_numbers(r.out)) ball[static_cast<int>(i)] = 1, ++nball;
  // Guards the comparison below: over a ball with too few nodes the estimate could be -1 on both
  // sides, and the test would agree without testing anything.
  ASSERT_GE(nball, 7);
  ornu_test::TempDir dir;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  testing::internal::CaptureStderr();
  PLIV_DSET *out = PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, rhood, nullptr, 1, codes, nullptr, 0, nullptr);
  // The expected value comes from the same estimator, run over numpy's ball as its mask. The
  // comparison can therefore be exact, and it tests the choice of nodes rather than the FWHM
  // formula.
  const float want = PLIV_estimate_FWHM_1dif(SO.get(), v.data(), ball.data(), 1);
  // A radius shorter than any edge holds the node alone: -1 everywhere.
  PLIV_DSET *tiny = PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, 0.5f, nullptr, 1, codes, nullptr, -1, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(here), 0);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(tiny, nullptr);
  // Only row 0 is compared, because the oracle builds the ball around node 0.
  EXPECT_EQ(col(out, 0)[0], want);
  EXPECT_NE(want, -1.0f);
  for (float x : col(tiny, 0)) EXPECT_EQ(x, -1.0f);
  // Without a neighbour table the debug node gets the ball file.
  EXPECT_NE(err.find("Ihr Idioten!\nThis debug macro is for the offset method!"), std::string::npos) << err;
  char *lab = PLIV_DsetColLabelCopy(out, 0, 0);
  EXPECT_EQ(std::string(lab).rfind("fwhm_", 0), 0u) << lab;
  char *fname = PLIV_local_stats_debug_name(0, lab);
  const std::string text = ornu_test::read_file(dir.file(fname));
  std::string expect = "#Node 0 in mask, total of " + std::to_string(nball) + " neighbs in approx mask.\n";
  // The file lists the ball's nodes in ascending order, one per line, with node 0 itself included.
  for (int i = 0; i < N; ++i)
    if (ball[i]) expect += std::to_string(i) + "\n";
  EXPECT_EQ(text, expect);
  std::free(fname);
  std::free(lab);
  PLIV_FreeDset(tiny);
  PLIV_FreeDset(out);
  // A surface that is no sphere, with no sphere given: refused.
  SO->isSphere = 0;
  testing::internal::CaptureStderr();
  // SphereRadius is still 50 at this point, so a leftover radius does not make up for the cleared
  // isSphere.
  EXPECT_EQ(PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, rhood, nullptr, 1, codes, nullptr, -1, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to allocate"), std::string::npos);
  PLIV_FreeDset(d);
}

TEST(NeighbourhoodStatistics, SlicewiseGeodesicFWHM) {
  auto SO = smoothing_test::icosphere(3, 50.0f);
  const int N = SO->N_Node;
  std::vector<float> v(N);
  for (int i = 0; i < N; ++i) v[i] = std::sin(SO->NodeList[3 * i] / 9.0f) + std::cos(SO->NodeList[3 * i + 1] / 7.0f);
  PLIV_DSET *d = node_dset(all_nodes(N), {v});
  const int codes[] = {NSTAT_FWHM_GEODESIC};
  const float rhood = 30.0f;
  testing::internal::CaptureStderr();
  // The neighbour table is built once and shared by the calculation and the reference loop, so
  // both see the same distances. It stays the test's property and is freed at the end.
  PLIV_NEIGHB_OFFSET *offs = PLIV_FormNeighbOffset(SO.get(), nullptr, nullptr, rhood, -1.0f);
  ASSERT_NE(offs, nullptr);
  // The slice-wise mode is a switch that outlasts the call, so it is turned off again right after
  // the calculation. The reference below calls the slice-wise estimator directly and does not
  // depend on it.
  PLIV_FWHM_set_slicewise(1);
  PLIV_DSET *out = PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, rhood, offs, 1, codes, nullptr, -1, nullptr);
  PLIV_FWHM_set_slicewise(0);
  // Each node's value is the slice-wise estimate over its neighbourhood.
  int estimated = 0;
  std::vector<unsigned char> m(N, 0);
  // Every 37th node is sampled. A null result skips the loop instead of asserting here, so that
  // the stderr capture is closed before the test can stop.
  for (int n = 0; n < N && out != nullptr; n += 37) {
    m[n] = 1;
    // The node itself is set by hand above, and table entries farther away than rhood are left
    // out, with the limit itself included.
    for (int j = 0; j < offs[n].N_Neighb; ++j)
      if (offs[n].Dist[j] <= rhood) m[offs[n].Neighb[j]] = 1;
    const float want = PLIV_estimate_slice_FWHM_1dif(SO.get(), v.data(), m.data(), 1, nullptr, nullptr);
    EXPECT_EQ(col(out, 0)[n], want) << "node " << n;
    estimated += want > 0.0f;
    std::fill(m.begin(), m.end(), 0);
  }
  testing::internal::GetCapturedStderr();
  ASSERT_NE(out, nullptr);
  // Without a positive estimate somewhere, the comparisons above could pass on failure values
  // alone.
  EXPECT_GT(estimated, 0);
  PLIV_FreeDset(out);
  PLIV_free_NeighbOffset(SO.get(), offs);
  PLIV_FreeDset(d);
}

TEST(NeighbourhoodStatistics, Refusals) {
  auto SO = smoothing_test::flat_grid(4);
  const int N = SO->N_Node;
  PLIV_DSET *d = node_dset(all_nodes(N), {std::vector<float>(N, 1.0f)});
  const int mean[] = {NSTAT_MEAN}, bad[] = {5};
  testing::internal::CaptureStderr();
  // Three refusals in a row: a radius of 0, no statistic codes at all, and a code that is not
  // known. They give a null result and leave d untouched for the calls that follow.
  EXPECT_EQ(PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, 0.0f, nullptr, 1, mean, nullptr, -1, nullptr), nullptr);
  EXPECT_EQ(PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, 1.0f, nullptr, 0, mean, nullptr, -1, nullptr), nullptr);
  EXPECT_EQ(PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, 1.0f, nullptr, 1, bad, nullptr, -1, nullptr), nullptr);
  // A recycled dataset with a column too many is released.
  PLIV_DSET *rec = node_dset(all_nodes(N), {std::vector<float>(N), std::vector<float>(N)});
  // On this refusal the recycled dataset is released by the callee, so rec must not be used or
  // freed here. It is given a new dataset before its next use.
  EXPECT_EQ(PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, 1.0f, nullptr, 1, mean, rec, -1, nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad input: SO="), std::string::npos);
  EXPECT_NE(err.find("not ready to deal with this stat (5)"), std::string::npos);
  EXPECT_NE(err.find("Mismatch in recycled dset (2 cols) and input dset (1 cols)"), std::string::npos);
  // A mask without a node (reaching the statistic through a recycled
  // dataset, which copies no indices): the warning, and nothing built over it.
  std::vector<unsigned char> none(N, 0);
  rec = node_dset(all_nodes(N), {std::vector<float>(N, -5.0f)});
  testing::internal::CaptureStderr();
  // Unlike the column mismatch above, this failure leaves the recycled dataset with the caller,
  // which is why rec is freed on the next line.
  EXPECT_EQ(PLIV_CalculateLocalStats(SO.get(), d, none.data(), 0, 1.0f, nullptr, 1, mean, rec, -1, nullptr), nullptr);
  PLIV_FreeDset(rec);
  const std::string empty = testing::internal::GetCapturedStderr();
  EXPECT_NE(empty.find("Empty mask, nothing to do"), std::string::npos) << empty;
  EXPECT_EQ(empty.find("Bad nstat_mean data inputs"), std::string::npos) << empty;
  EXPECT_EQ(empty.find("removes every one"), std::string::npos) << empty;
  // A fitting recycled dataset is refilled in place.
  rec = node_dset(all_nodes(N), {std::vector<float>(N, -5.0f)});
  testing::internal::CaptureStderr();
  PLIV_DSET *out = PLIV_CalculateLocalStats(SO.get(), d, nullptr, 0, 1.0f, nullptr, 1, mean, rec, -1, nullptr);
  testing::internal::GetCapturedStderr();
  // Success returns the recycled dataset itself. out and rec are one object and only one of them
  // may be freed.
  EXPECT_EQ(out, rec);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->dnel->vec_num, 1);
  for (float x : col(out, 0)) EXPECT_FLOAT_EQ(x, 1.0f);
  PLIV_FreeDset(out);
  PLIV_FreeDset(d);
}

// The mode over a list of its own: one value kept as it is, otherwise the
// list sorted and the first longest run taken.
TEST(NeighbourhoodStatistics, ModeOfAList) {
  struct Case {
    std::vector<float> v;
    float mode;
    int run, index;
  } cases[] = {{{3, 1, 3, 1, 2}, 1.0f, 2, 0}, {{4, 9, 2}, 2.0f, 1, 0}, {{7}, 7.0f, 1, 0}, {{5, 2, 5, 5}, 5.0f, 3, 1}};
  // The index is a position in the sorted list, not in the input: 5, 2, 5, 5 sorts to 2, 5, 5, 5,
  // so the run of three starts at index 1. With 4, 9, 2 the runs are all of length 1 and the
  // smallest value, 2, is taken.
  for (const Case &c : cases) {
    float_list l;
    ASSERT_EQ(init_float_list(&l, 256), 256);
    for (float x : c.v) add_to_float_list(&l, x, 256);
    // The outputs start at -1, a value no case expects, so a result that is not written is
    // noticed.
    float mode = -1.0f;
    int run = -1, index = -1;
    EXPECT_EQ(float_list_comp_mode(&l, &mode, &run, &index), 0);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(run, c.run);
    EXPECT_EQ(index, c.index);
    free_float_list(&l);
  }
  float_list empty;
  init_float_list(&empty, 256);
  float mode = 0.0f;
  int run = 0, index = 0;
  // An empty list has no mode and is reported through the return value. It was still initialised,
  // so it is freed like the others.
  EXPECT_EQ(float_list_comp_mode(&empty, &mode, &run, &index), -1);
  free_float_list(&empty);
}

}  // namespace
