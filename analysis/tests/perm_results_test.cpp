// Permutation results: tail fractions, p-to-z, FWE by the max statistic and
// BH q-values, checked on the worked values and against numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "analysis/perm_results.h"
#include "analysis/tests/numpy_oracle.h"

namespace {

// In sorted order 0.01, 0.03, 0.04, 0.5 the values p * 4 / rank are 0.04, 0.06, 0.0533, 0.5. The
// running minimum from the largest p down lowers 0.06 to 0.0533, which is why q[1] and q[2] are
// equal.
TEST(PermResults, QValuesWorkedExampleWithAndWithoutMask) {
  const float p[4] = {0.01f, 0.04f, 0.03f, 0.5f};
  float q[4];
  THD_fdr_qvalues(4, p, q);
  EXPECT_NEAR(q[0], 0.04f, 1e-6);
  EXPECT_NEAR(q[1], 0.0533333f, 1e-6);
  EXPECT_NEAR(q[2], 0.0533333f, 1e-6);
  EXPECT_NEAR(q[3], 0.5f, 1e-6);
  // A masked-out test gets q = 1 and also leaves the number of tests, so the factor drops from 4
  // to 3.
  const unsigned char mask[4] = {1, 1, 0, 1};
  THD_fdr_qvalues_mask(4, p, mask, q);
  EXPECT_NEAR(q[0], 0.03f, 1e-6);  // 0.01 * 3 / 1
  EXPECT_NEAR(q[1], 0.06f, 1e-6);  // 0.04 * 3 / 2
  EXPECT_EQ(q[2], 1.0f);
  EXPECT_NEAR(q[3], 0.5f, 1e-6);
  const unsigned char zero[4] = {0, 0, 0, 0};
  THD_fdr_qvalues_mask(4, p, zero, q);
  for (float v : q) EXPECT_EQ(v, 1.0f);
  // Without p-values the output is still filled, here with ones.
  THD_fdr_qvalues(4, nullptr, q);
  for (float v : q) EXPECT_EQ(v, 1.0f);
  // a NaN p-value is never a discovery and does not break the ordering
  const float pn[3] = {NAN, 0.001f, 0.02f};
  // The NaN still counts as a test: 0.001 * 3 / 1 = 0.003 and 0.02 * 3 / 2 = 0.03.
  THD_fdr_qvalues(3, pn, q);
  EXPECT_EQ(q[0], 1.0f);
  EXPECT_NEAR(q[1], 0.003f, 1e-7);
  EXPECT_NEAR(q[2], 0.03f, 1e-7);
}

TEST(PermResults, TailFractionAndP2Z) {
  // The sample is in ascending order and the fraction counts entries at or above the value, ties
  // included: 2, 2 and 3 reach 2, giving 3/4.
  const float s[4] = {1, 2, 2, 3};
  EXPECT_FLOAT_EQ(THD_perm_tail_fraction(s, 4, 2.0f), 0.75f);
  EXPECT_FLOAT_EQ(THD_perm_tail_fraction(s, 4, 3.5f), 0.0f);
  EXPECT_FLOAT_EQ(THD_perm_tail_fraction(s, 4, 0.0f), 1.0f);
  // A null sample, a NaN or an infinite value yields 1, the least significant answer, whereas the
  // finite 3.5 beyond the sample yields 0.
  EXPECT_FLOAT_EQ(THD_perm_tail_fraction(nullptr, 4, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(THD_perm_tail_fraction(s, 4, NAN), 1.0f);
  EXPECT_FLOAT_EQ(THD_perm_tail_fraction(s, 4, INFINITY), 1.0f);
  // With first argument 0 the p-value is split over two tails and z takes the sign of the
  // statistic. With 1 the sign of -2.3 is ignored and p = 0.05 gives +1.645.
  EXPECT_NEAR(THD_perm_p2z(0, 0.05f, -2.3f), -1.959964f, 1e-4);
  EXPECT_NEAR(THD_perm_p2z(1, 0.05f, -2.3f), 1.644854f, 1e-4);
  // A p of 0 must give the same z as 1e-15, about 7.94.
  EXPECT_FLOAT_EQ(THD_perm_p2z(1, 0.0f, 1.0f), THD_perm_p2z(1, 1e-15f, 1.0f));
  EXPECT_GT(THD_perm_p2z(1, 0.0f, 1.0f), 7.9f);
  EXPECT_FLOAT_EQ(THD_perm_p2z(1, 1.0f, 1.0f), THD_perm_p2z(1, 0.999999999999999f, 1.0f));
  EXPECT_LT(THD_perm_p2z(1, 1.0f, 1.0f), -7.9f);
}

TEST(PermResults, FinishComparesMagnitudesWhenTwoSided) {
  THD_perm_result *r = THD_perm_result_new(2, 4);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dof, -1);
  // Deliberately unsorted, so that the finish step has to order them before it searches for the
  // tail.
  const float maxima[4] = {6, 1, 2, 3};
  for (int k = 0; k < 4; k++) r->max_null[k] = maxima[k];
  r->stat[0] = -5;
  r->stat[1] = NAN;
  r->exceed[0] = 1;
  r->exceed[1] = 0;
  // one_sided has not been set, so -5 is compared as 5 with the sorted maxima 1, 2, 3, 6. One of
  // four reaches it, and exceed[0] = 1 of 4 gives the same 0.25 for the uncorrected p.
  THD_perm_result_finish(r, nullptr);
  EXPECT_EQ(r->max_null[0], 1.0f);  // sorted in place
  EXPECT_FLOAT_EQ(r->p_unc[0], 0.25f);
  EXPECT_FLOAT_EQ(r->p_fwe[0], 0.25f);  // only 6 reaches |-5|
  EXPECT_LT(r->z_unc[0], 0.0f);
  // a NaN statistic is never extreme
  EXPECT_EQ(r->p_unc[1], 1.0f);
  EXPECT_EQ(r->p_fwe[1], 1.0f);
  EXPECT_EQ(r->z_unc[1], 0.0f);

  r->one_sided = 1;
  // Compared with its sign, -5 is reached by all four maxima and p is 1. Comparing magnitudes
  // would give 0, so this tells the two modes apart.
  const float above[4] = {-4, -3, -2, -1};
  for (int k = 0; k < 4; k++) r->max_null[k] = above[k];
  THD_perm_result_finish(r, nullptr);
  EXPECT_EQ(r->p_fwe[0], 1.0f);
  const unsigned char mask[2] = {0, 1};
  // The record can be finished again, and a test outside the mask gets the same p = 1 and z = 0 as
  // a NaN statistic.
  THD_perm_result_finish(r, mask);
  EXPECT_EQ(r->p_unc[0], 1.0f);
  EXPECT_EQ(r->z_fwe[0], 0.0f);
  THD_perm_result_free(r);
  EXPECT_EQ(THD_perm_result_new(0, 3), nullptr);
  EXPECT_EQ(THD_perm_result_new(3, 0), nullptr);
}

TEST(PermResults, MaxStatisticFweAndQValuesMatchNumpy) {
  const int ntest = 40, nperm = 200;
  std::mt19937 g(7);
  std::normal_distribution<float> nd;
  // exceed is only incremented below, so the test relies on a new record starting with zero
  // counts.
  THD_perm_result *r = THD_perm_result_new(ntest, nperm);
  std::vector<float> obs(ntest), nulls((size_t)ntest * nperm);
  // Null observations have a spread of 0.3 against 1 for the null draws, so they can hardly reach
  // a maximum over 40 magnitudes. The first five are shifted by 6.
  for (int i = 0; i < ntest; i++) obs[i] = nd(g) * 0.3f + (i < 5 ? 6.0f : 0.0f);
  for (float &v : nulls) v = nd(g);
  std::vector<float> absrow(ntest);
  for (int k = 0; k < nperm; k++) {
    for (int i = 0; i < ntest; i++) absrow[i] = std::fabs(nulls[(size_t)k * ntest + i]);
    r->max_null[k] = -1;
    // fold this relabelling's magnitudes into a running maximum
    std::vector<float> mx(1, -1.0f);
    // Folding one element at a time uses the function with length 1. The start of -1 lies below
    // every magnitude, so the first value replaces it.
    for (int i = 0; i < ntest; i++) THD_float_max_into(1, mx.data(), &absrow[i]);
    r->max_null[k] = mx[0];
    for (int i = 0; i < ntest; i++)
      if (absrow[i] >= std::fabs(obs[i])) r->exceed[i]++;
  }
  for (int i = 0; i < ntest; i++) r->stat[i] = obs[i];
  THD_perm_result_finish(r, nullptr);
  std::vector<float> q(ntest);
  THD_fdr_qvalues(ntest, r->p_unc, q.data());

  // Observed values come first, then the nulls row by row. The script splits them with its own
  // constants 40 and 200, which must follow ntest and nperm.
  std::vector<float> in = obs;
  in.insert(in.end(), nulls.begin(), nulls.end());
  const std::string py = R"(
import sys, numpy as np
v = np.loadtxt(sys.argv[1], dtype=np.float32)
nt, npm = 40, 200
obs = v[:nt]; nul = np.abs(v[nt:].reshape(npm, nt))
mx = nul.max(axis=1)
pu = (nul >= np.abs(obs)[None, :]).sum(axis=0) / npm
pf = np.array([(mx >= abs(o)).mean() for o in obs])
o = np.argsort(pu, kind='stable'); m = nt
q = np.empty(nt); ps = pu[o] * m / np.arange(1, m + 1)
q[o] = np.minimum(1, np.minimum.accumulate(ps[::-1])[::-1])
for a in (pu, pf, q): print(' '.join('%.9g' % x for x in a))
)";
  std::vector<double> ref = atest::run_python(py, atest::join(in));
  // Three printed rows arrive as one flat list: uncorrected p at 0 to 39, FWE p at 40 to 79, q at
  // 80 to 119.
  ASSERT_EQ(ref.size(), (size_t)3 * ntest);
  for (int i = 0; i < ntest; i++) {
    EXPECT_NEAR(r->p_unc[i], ref[i], 1e-6) << i;
    EXPECT_NEAR(r->p_fwe[i], ref[ntest + i], 1e-6) << i;
    EXPECT_NEAR(q[i], ref[2 * ntest + i], 1e-5) << i;
  }
  // the planted effects survive FWE, most null tests do not
  for (int i = 0; i < 5; i++) EXPECT_LT(r->p_fwe[i], 0.05f);
  int null_hits = 0;
  for (int i = 5; i < ntest; i++) null_hits += r->p_fwe[i] < 0.05f;
  EXPECT_EQ(null_hits, 0);
  THD_perm_result_free(r);
}

TEST(PermResults, TailFractionsMatchTheSearchInTheSortedSample) {
  // Ties between values and sample entries, NaN in the sample, non-finite
  // values, and more values than entries as well as fewer.
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, 40);
  for (const auto &[count, nx] : std::vector<std::pair<int, int>>{{500, 37}, {60, 300}, {1, 5}, {9, 1}}) {
    // The fill of -7 is no possible fraction, so a slot left unwritten shows up.
    std::vector<float> sample(count), x(nx), got(nx, -7.0f);
    // Quarters are exact in float, so ties are true ties. The optional 0.125 below puts some
    // values strictly between two possible entries.
    for (float &v : sample) v = pick(gen) / 4.0f;
    for (float &v : x) v = pick(gen) / 4.0f - 0.125f * (pick(gen) % 2);
    if (count > 3) sample[1] = sample[count - 2] = NAN;
    if (nx > 3) x[0] = NAN, x[2] = INFINITY, x[nx - 1] = 0.0f;
    THD_perm_tail_fractions(sample.data(), count, nx, x.data(), got.data());
    std::vector<float> sorted;  // NaN first, then ascending
    for (float v : sample)
      if (std::isnan(v)) sorted.push_back(v);
    // NaN values are kept out of std::sort, whose ordering they would break. They are still
    // included in the count passed to the search.
    std::vector<float> rest;
    for (float v : sample)
      if (!std::isnan(v)) rest.push_back(v);
    std::sort(rest.begin(), rest.end());
    sorted.insert(sorted.end(), rest.begin(), rest.end());
    for (int i = 0; i < nx; i++)
      EXPECT_EQ(got[i], THD_perm_tail_fraction(sorted.data(), count, x[i])) << count << " " << nx << " " << i;
  }
  float out[2] = {0.0f, 0.0f};
  const float x2[2] = {0.5f, 1.0f};
  THD_perm_tail_fractions(nullptr, 4, 2, x2, out);  // no sample: never extreme
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 1.0f);
}

TEST(PermResults, FloatMaxInto) {
  float d[3] = {1, 5, -2};
  const float s[3] = {2, 4, NAN};
  // The comparison with NaN in s[2] must leave d[2] at -2.
  THD_float_max_into(3, d, s);
  EXPECT_EQ(d[0], 2.0f);
  EXPECT_EQ(d[1], 5.0f);
  EXPECT_EQ(d[2], -2.0f);
  THD_float_max_into(3, nullptr, s);
  // Long enough for the vector body: NaN never enters, a NaN already in
  // dst stays, and of +0 and -0 the value already in dst stays.
  std::vector<float> dst(37), src(37);
  for (int i = 0; i < 37; i++) dst[i] = (float)((i * 7) % 11) - 5.0f, src[i] = (float)((i * 5) % 13) - 6.0f;
  src[3] = src[20] = NAN, dst[9] = dst[33] = NAN;
  dst[12] = -0.0f, src[12] = 0.0f, dst[25] = 0.0f, src[25] = -0.0f;
  // The scalar rule src > want is false for NaN on either side and for zeros of opposite sign, so
  // it keeps dst in all those cases.
  std::vector<float> want = dst;
  for (int i = 0; i < 37; i++)
    if (src[i] > want[i]) want[i] = src[i];
  THD_float_max_into(37, dst.data(), src.data());
  // Bytes are compared because NaN never equals itself and +0 equals -0, so a float comparison
  // would fail on the first and miss the second.
  EXPECT_EQ(std::memcmp(dst.data(), want.data(), sizeof(float) * 37), 0);
}

}  // namespace
