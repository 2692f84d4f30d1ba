/*
 * Scores how well two triangle vectors agree, and turns metric codes into names. Each vector first
 * becomes a prepared form: checked for non-finite values, ranked for spearman and rhoa, and given
 * a mean and sum of squares for spearman and pearson. THD_rdm_compare_prepared then picks the
 * formula by the code both forms carry. The one-shot and pre-ranked entry points build the same
 * forms on the stack and end in that function, so all routes share one arithmetic. A form only
 * borrows its values, so the vector or rank store behind it must stay alive and unchanged until
 * the last comparison.
 */
#include "analysis/rdm_compare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/rdm.h"
#include "analysis/rdm_vector.h"
#include "dataset/series/correlation.h"

namespace {

// (the sign of the product of two differences from their signs: the float
// product of two differences of values near 1e-20 underflows to 0, a tie)
float ktaua(int P, const float *x, const float *y) {
  double nc = 0.0, nd = 0.0;
  const auto sign = [](float d) { return (d > 0.0f) - (d < 0.0f); };
  for (int a = 0; a < P; a++)
    for (int b = a + 1; b < P; b++) {
      const int prod = sign(y[a] - y[b]) * sign(x[a] - x[b]);
      if (prod > 0)
        nc += 1.0;
      else if (prod < 0)
        nd += 1.0;
    }
  // The divisor counts every pair, tied ones included, so ties pull the result towards 0. With x =
  // 1, 2, 3 and y = 1, 2, 2 two pairs agree and one is tied: (2 - 0) / 3 = 0.667.
  return (float)((nc - nd) / ((0.5 * P) * (P - 1)));
}

// The Pearson correlation of a and b from double sums, for vectors whose
// float sums of squares a float product cannot hold (the dissimilarities of
// data in SI units: distances near 1e-13, squared ones near 1e-26).
float pearson_double(int P, const float *a, const float *b) {
  double sa = 0.0, sb = 0.0;
  for (int k = 0; k < P; k++) sa += a[k], sb += b[k];
  const double ma = sa / P, mb = sb / P;
  double aa = 0.0, bb = 0.0, ab = 0.0;
  for (int k = 0; k < P; k++) {
    const double da = a[k] - ma, db = b[k] - mb;
    aa += da * da;
    bb += db * db;
    ab += da * db;
  }
  // No spread in either vector gives 0 instead of a division by zero; the clamp below removes
  // rounding past +-1.
  if (aa <= 0.0 || bb <= 0.0) return 0.0f;
  return (float)std::clamp(ab / std::sqrt(aa * bb), -1.0, 1.0);
}

// Recovers the item count m from P by solving m(m-1)/2 = P and rounding to the nearest integer,
// then multiplies back to verify. P = 6 gives m = 4, which fits; P = 5 also rounds to 4, but 4*3/2
// is 6, so the result is 0.
float second_moment_cosine(int P, const float *x, const float *y, int remove_mean) {
  const int m = (int)((std::sqrt(8.0 * P + 1.0) + 1.0) * 0.5 + 0.5);
  if ((long long)m * (m - 1) / 2 != P) return 0.0f;
  std::vector<float> gx, gy;
  try {
    gx.resize((size_t)m * m);
    gy.resize((size_t)m * m);
  } catch (const std::bad_alloc &) {
    return NAN;
  }
  THD_rdm_to_second_moment(m, x, remove_mean, gx.data());
  THD_rdm_to_second_moment(m, y, remove_mean, gy.data());
  return THD_matrix_cosine(m, gx.data(), gy.data());
}

// c is the mean of P average ranks, with or without ties. The divisor is the sum of squares of
// untied ranks, so ties lower the value even for identical vectors: ranks 1, 2, 3 against
// themselves give 12*2/24 = 1, while 1, 2.5, 2.5 give 12*1.5/24 = 0.75.
float rhoa(int P, const float *rx, const float *ry) {
  const double c = (P + 1) / 2.0;
  double s = 0.0;
  for (int k = 0; k < P; k++) s += (rx[k] - c) * (ry[k] - c);
  float v = (float)(12.0 * s / (((double)P * P - 1.0) * P));
  if (v > 1.0f) v = 1.0f;
  if (v < -1.0f) v = -1.0f;
  return v;
}

}  // namespace

namespace {

bool valid_metric(int metric) { return metric >= 1 && metric <= 7; }
bool rank_metric(int metric) { return metric == RDM_CMP_SPEARMAN || metric == RDM_CMP_RHOA; }

bool all_finite(int P, const float *x) {
  for (int k = 0; k < P; k++)
    if (!std::isfinite(x[k])) return false;
  return true;
}

// Marks out finite and fills the mean and sum of squares of out->val, as
// THD_pearson_corr_float forms them: float sums in index order, the mean the
// sum over the float count.
void finish_prepared(int P, THD_rdm_prepared *out) {
  // Set without looking at the values, so callers must have passed x through all_finite first.
  out->finite = 1;
  // The other metrics, rhoa included, never read mean and ss, which stay 0.
  if (out->metric != RDM_CMP_SPEARMAN && out->metric != RDM_CMP_PEARSON) return;
  const float *v = out->val;
  float sum = 0.0f;
  for (int k = 0; k < P; k++) sum += v[k];
  const float mean = sum / P;
  float ss = 0.0f;
  for (int k = 0; k < P; k++) {
    const float d = v[k] - mean;
    ss += d * d;
  }
  out->mean = mean;
  out->ss = ss;
}

// Leaves a form with finite 0 and a null val; THD_rdm_compare_prepared tests finite before it
// touches val.
int refuse_prepared(int P, int metric, THD_rdm_prepared *out) {
  *out = THD_rdm_prepared{P, metric, 0, nullptr, 0.0f, 0.0f};
  return 1;
}

}  // namespace

// The status and the finite flag say different things: 1 means bad arguments, while a vector
// holding NaN or infinity returns 0 with finite left at 0.
int THD_rdm_prepare(int P, const float *x, int metric, float *rank_store, THD_rdm_prepared *out) {
  if (out == nullptr) return 1;
  if (P < 2 || x == nullptr || !valid_metric(metric) || (rank_metric(metric) && rank_store == nullptr))
    return refuse_prepared(P, metric, out);
  *out = THD_rdm_prepared{P, metric, 0, x, 0.0f, 0.0f};
  // A non-finite x compares as NaN before any ranking.
  if (!all_finite(P, x)) return 0;
  if (rank_metric(metric)) {
    // If ranking finds no working memory the ranks are all NaN while finite still becomes 1; the
    // NaN then reaches the result through the sums.
    THD_rdm_rank(P, x, rank_store);
    out->val = rank_store;
  }
  finish_prepared(P, out);
  return 0;
}

int THD_rdm_prepare_ranked(int P, const float *x, const float *ranks, int metric, THD_rdm_prepared *out) {
  if (out == nullptr) return 1;
  if (P < 2 || x == nullptr || ranks == nullptr || !rank_metric(metric)) return refuse_prepared(P, metric, out);
  *out = THD_rdm_prepared{P, metric, 0, ranks, 0.0f, 0.0f};
  // The test reads x, not the ranks, while the mean and sum of squares come from the ranks in val.
  if (all_finite(P, x)) finish_prepared(P, out);
  return 0;
}

float THD_rdm_compare_prepared(const THD_rdm_prepared *x, const THD_rdm_prepared *y, float *scratch1,
                               float *scratch2) {
  if (x == nullptr || y == nullptr || x->P != y->P || x->metric != y->metric || !x->finite || !y->finite)
    return NAN;
  const int P = x->P;
  const float *a = x->val, *b = y->val;
  switch (x->metric) {
    case RDM_CMP_SPEARMAN:
    case RDM_CMP_PEARSON: {
      // THD_pearson_corr_float's cross sum, from the means and sums of
      // squares made once.
      if (!(x->ss >= 0x1p-60f && x->ss <= 0x1p60f && y->ss >= 0x1p-60f && y->ss <= 0x1p60f))
        return pearson_double(P, a, b);
      // Both sums now lie in 2^-60..2^60, so their product stays within 2^-120..2^120, which a
      // float holds. A sum that is 0 or NaN fails the test above and has gone to pearson_double.
      const float ma = x->mean, mb = y->mean;
      float xy = 0.0f;
      for (int k = 0; k < P; k++) xy += (a[k] - ma) * (b[k] - mb);
      return xy / std::sqrt(x->ss * y->ss);
    }
    case RDM_CMP_KTAUB:
      if (scratch1 == nullptr || scratch2 == nullptr) return NAN;
      // ktaub works on copies, because val may be the caller's own vector, which must not change.
      std::memcpy(scratch1, a, sizeof(float) * (size_t)P);
      std::memcpy(scratch2, b, sizeof(float) * (size_t)P);
      return THD_ktaub_corr(P, scratch1, scratch2);
    case RDM_CMP_KTAUA: return ktaua(P, a, b);
    case RDM_CMP_CORR_COV: return second_moment_cosine(P, a, b, 1);
    case RDM_CMP_COSINE_COV: return second_moment_cosine(P, a, b, 0);
    // Only rhoa is left here: preparation refuses codes outside 1..7 and leaves their finite flag
    // at 0.
    default: return rhoa(P, a, b);
  }
}

float THD_rdm_compare(int P, const float *x, const float *y, int metric, float *scratch1,
                      float *scratch2) {
  if (P < 2 || x == nullptr || y == nullptr || !valid_metric(metric)) return NAN;
  if ((metric == 1 || metric == 3 || metric == 7) && (scratch1 == nullptr || scratch2 == nullptr))
    return NAN;
  THD_rdm_prepared a, b;
  THD_rdm_prepare(P, x, metric, scratch1, &a);
  if (!a.finite) return NAN;
  THD_rdm_prepare(P, y, metric, scratch2, &b);
  // Passing the scratch arrays on is harmless to the ranks they may hold: only ktaub overwrites
  // them, and ktaub makes no ranks.
  return THD_rdm_compare_prepared(&a, &b, scratch1, scratch2);
}

float THD_rdm_compare_ranked(int P, const float *x, const float *y, const float *rx, const float *ry, int metric,
                             float *scratch1) {
  if (P < 2 || x == nullptr || y == nullptr || ry == nullptr || !rank_metric(metric)) return NAN;
  THD_rdm_prepared a, b;
  // y goes first, so that a non-finite y ends the call before x is ranked.
  THD_rdm_prepare_ranked(P, y, ry, metric, &b);
  if (!b.finite) return NAN;
  if (rx != nullptr)
    THD_rdm_prepare_ranked(P, x, rx, metric, &a);
  else if (scratch1 == nullptr)
    return NAN;
  else
    THD_rdm_prepare(P, x, metric, scratch1, &a);
  return THD_rdm_compare_prepared(&a, &b, nullptr, nullptr);
}

const char *THD_rdm_neural_metric_name(int code) {
  static const char *names[] = {"corr", "scorr", "cosine", "euclid"};
  return (code >= 1 && code <= 4) ? names[code - 1] : "?";
}

const char *THD_rdm_model_rule_name(int code) {
  static const char *names[] = {"annak", "nn", "euclid", "absdiff"};
  return (code >= 1 && code <= 4) ? names[code - 1] : "?";
}

// Entry code - 1 belongs to code, so the order must follow the RDM_CMP_ values: code 7 reads
// names[6].
const char *THD_rdm_compare_metric_name(int code) {
  static const char *names[] = {"spearman", "pearson", "ktaub", "ktaua",
                                "corr_cov", "cosine_cov", "rhoa"};
  return (code >= 1 && code <= 7) ? names[code - 1] : "?";
}
