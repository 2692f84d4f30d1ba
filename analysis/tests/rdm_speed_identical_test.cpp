// The all-pairs pattern RDM builders must give exactly the bits of the
// straightforward per-pair loop: every neural metric, on random patterns of
// awkward sizes (tile edges, constant rows, ties), on the partial matrix left
// by a non-finite value, and in the caller's scorr work arrays.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/rdm.h"
#include "dataset/series/correlation.h"

namespace {

float ref_cosine(int p, const float *x, const float *y) {
  float sxy = 0.0f, sxx = 0.0f, syy = 0.0f;
  for (int t = 0; t < p; t++) {
    sxy += x[t] * y[t];
    sxx += x[t] * x[t];
    syy += y[t] * y[t];
  }
  if (sxx > 0.0f && syy > 0.0f) return sxy / std::sqrt(sxx * syy);
  return 0.0f;
}

float ref_euclid(int p, const float *x, const float *y) {
  float s = 0.0f;
  for (int t = 0; t < p; t++) {
    const float d = x[t] - y[t];
    s += d * d;
  }
  return std::sqrt(s);
}

// The per-pair loop: each pair from its two rows alone, stopping at the
// first non-finite value.
int ref_fill(THD_rdm *r, int p, const float *pat, int metric, float *w1, float *w2) {
  const int n = r->n;
  r->is_dist = metric == 4;
  for (int i = 0; i < n; i++) {
    r->mat[(size_t)i * n + i] = metric == 4 ? 0.0f : 1.0f;
    for (int j = i + 1; j < n; j++) {
      const float *x = pat + (size_t)i * p, *y = pat + (size_t)j * p;
      float v;
      switch (metric) {
        case 1: v = THD_pearson_corr_float(p, x, y); break;
        case 2:
          THD_rdm_rank(p, x, w1);
          THD_rdm_rank(p, y, w2);
          v = THD_pearson_corr_float(p, w1, w2);
          break;
        case 3: v = ref_cosine(p, x, y); break;
        default: v = ref_euclid(p, x, y); break;
      }
      if (!std::isfinite(v)) return 1;
      r->mat[(size_t)i * n + j] = v;
      r->mat[(size_t)j * n + i] = v;
    }
  }
  return 0;
}

std::vector<float> random_patterns(std::mt19937 &rng, int n, int p, bool with_special_rows) {
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::uniform_int_distribution<int> small(0, 4);
  std::vector<float> v((size_t)n * p);
  for (int i = 0; i < n; i++) {
    const float offset = 10.0f * g(rng), scale = std::exp(2.0f * g(rng));
    for (int t = 0; t < p; t++) v[(size_t)i * p + t] = offset + scale * g(rng);
  }
  if (with_special_rows && n >= 3) {
    for (int t = 0; t < p; t++) v[t] = 3.25f;                          // constant row
    for (int t = 0; t < p; t++) v[(size_t)p + t] = (float)small(rng);  // many ties
  }
  return v;
}

void expect_same_bits(const THD_rdm *a, const THD_rdm *b, const char *what) {
  ASSERT_EQ(a->n, b->n);
  EXPECT_EQ(a->is_dist, b->is_dist) << what;
  EXPECT_EQ(std::memcmp(a->mat, b->mat, sizeof(float) * (size_t)a->n * a->n), 0) << what;
}

TEST(RdmSpeedIdentical, EveryMetricMatchesPerPairBits) {
  std::mt19937 rng(20261221);
  const int sizes[][2] = {{2, 2}, {3, 5}, {8, 7}, {9, 31}, {16, 200}, {17, 64}, {40, 200}, {41, 3}};
  for (const auto &sz : sizes) {
    const int n = sz[0], p = sz[1];
    for (int special = 0; special < 2; special++) {
      const std::vector<float> pat = random_patterns(rng, n, p, special == 1);
      for (int metric = 1; metric <= 4; metric++) {
        THD_rdm *fast = THD_rdm_new(n), *ref = THD_rdm_new(n);
        ASSERT_NE(fast, nullptr);
        std::vector<float> w1(p), w2(p), r1(p), r2(p);
        const int sf = THD_rdm_fill_patterns(fast, p, pat.data(), metric, w1.data(), w2.data());
        const int sr = ref_fill(ref, p, pat.data(), metric, r1.data(), r2.data());
        const std::string what = "n=" + std::to_string(n) + " p=" + std::to_string(p) +
                                 " metric=" + std::to_string(metric) + " special=" + std::to_string(special);
        EXPECT_EQ(sf, sr) << what;
        expect_same_bits(fast, ref, what.c_str());
        if (metric == 2) {
          EXPECT_EQ(std::memcmp(w1.data(), r1.data(), sizeof(float) * p), 0) << what;
          EXPECT_EQ(std::memcmp(w2.data(), r2.data(), sizeof(float) * p), 0) << what;
        }
        THD_rdm *made = THD_rdm_from_patterns(n, p, pat.data(), metric);
        ASSERT_NE(made, nullptr) << what;
        expect_same_bits(made, ref, what.c_str());
        THD_rdm_free(made);
        THD_rdm_free(fast);
        THD_rdm_free(ref);
      }
    }
  }
}

TEST(RdmSpeedIdentical, NonFiniteValueLeavesSamePartialMatrix) {
  // Huge but finite values overflow the sums of squares of row 5 onwards,
  // so corr/cosine give NaN and euclid gives inf part-way through.
  std::mt19937 rng(7);
  const int n = 12, p = 20;
  std::vector<float> pat = random_patterns(rng, n, p, false);
  for (int t = 0; t < p; t++) pat[(size_t)5 * p + t] = (t % 2 ? 3e38f : -3e38f);
  for (int metric : {1, 3, 4}) {
    THD_rdm *fast = THD_rdm_new(n), *ref = THD_rdm_new(n);
    const int sf = THD_rdm_fill_patterns(fast, p, pat.data(), metric, nullptr, nullptr);
    const int sr = ref_fill(ref, p, pat.data(), metric, nullptr, nullptr);
    EXPECT_EQ(sr, 1) << metric;  // the fixture must really hit the failure
    EXPECT_EQ(sf, sr) << metric;
    expect_same_bits(fast, ref, "partial");
    THD_rdm_free(fast);
    THD_rdm_free(ref);
  }
}

TEST(RdmSpeedIdentical, PearsonAllPairsMatchesPairRoutine) {
  std::mt19937 rng(99);
  for (int m : {2, 3, 7, 8, 9, 15, 16, 33}) {
    for (int n : {2, 3, 50}) {
      const std::vector<float> x = random_patterns(rng, m, n, m >= 3);
      std::vector<float> out((size_t)m * (m - 1) / 2, -7.0f);
      THD_pearson_corr_allpairs(n, m, x.data(), out.data());
      size_t q = 0;
      for (int a = 0; a < m; a++)
        for (int b = a + 1; b < m; b++, q++) {
          const float want = THD_pearson_corr_float(n, x.data() + (size_t)a * n, x.data() + (size_t)b * n);
          EXPECT_EQ(std::memcmp(&out[q], &want, sizeof(float)), 0) << "m=" << m << " n=" << n << " a=" << a
                                                                    << " b=" << b;
        }
    }
  }
}

}  // namespace
