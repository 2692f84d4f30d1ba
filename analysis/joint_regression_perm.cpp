// The full joint-regression test: weights, partial correlations and
// Freedman-Lane relabelling p-values of every model of a joint design.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/joint_regression.h"
#include "analysis/joint_pivot.h"
#include "analysis/null_ties.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_vector.h"
#include "dataset/series/correlation.h"

namespace {

float dotf(int P, const float *a, const float *b) {
  float s = 0.0f;
  for (int p = 0; p < P; p++) s += a[p] * b[p];
  return s;
}

}  // namespace

// The observed fit comes first: y and the T columns are standardised, weights are read off the
// pseudo-inverse, and partials come from residuals. Only then does the relabelling loop run, model
// by model. work->vec[0] holds y to the end, while vec[1] to vec[3] are scratch with a different
// use in each stage.
int THD_rdm_joint_permtest_core(const THD_rdm *neural, int K, THD_rdm *const *models, int Q,
                                THD_rdm *const *nuis, int rank_mode, const THD_perm_set *set,
                                THD_rdm_work *work, float *weights, float *partials, float *pvals,
                                float *null_store, int is_signed) {
  if (K < 1) return 1;
  const int nperm = (set != nullptr) ? set->nperm : 0;
  // Cleared before the checks below, so a later refusal, a flat neural vector or a null pvals
  // leaves zeros in the store and not old values.
  if (nperm > 0 && null_store != nullptr)
    std::memset(null_store, 0, sizeof(float) * (size_t)K * (size_t)nperm);
  if (Q < 0 || nuis == nullptr) Q = 0;
  const int T = K + Q;
  if (neural == nullptr || models == nullptr || work == nullptr || weights == nullptr ||
      partials == nullptr || T > work->ncap || (rank_mode != 1 && rank_mode != 2))
    return 1;
  const int P = work->npair;
  const int n = work->n;

  float *y = work->vec[0];
  THD_rdm_to_vector(neural, y);
  if (rank_mode == 1) THD_rdm_rank(P, y, y);
  // A neural vector without spread counts as done, not refused: weights and partials are 0 and
  // each p is 1.
  if (!THD_vec_standardize(P, y)) {
    for (int k = 0; k < K; k++) {
      weights[k] = 0.0f;
      partials[k] = 0.0f;
      if (pvals != nullptr) pvals[k] = 1.0f;
    }
    return 0;
  }
  float *X = work->xcol, *pinv = work->pcol;
  // Models take columns 0 to K-1 and nuisances K to T-1, so index k means the same model in coef,
  // in the rows of pinv and in the outputs.
  for (int k = 0; k < K; k++) THD_rdm_design_column(work, X, T, k, models[k], rank_mode == 1);
  for (int q = 0; q < Q; q++) THD_rdm_design_column(work, X, T, K + q, nuis[q], rank_mode == 1);
  if (!THD_float_psinv(P, T, X, pinv)) return 1;
  float *coef = work->coef;
  for (int t = 0; t < T; t++) coef[t] = dotf(P, pinv + (size_t)t * P, y);
  for (int k = 0; k < K; k++) weights[k] = coef[k];

  std::vector<float> s1, s2, cf, fit, e, col;
  try {
    // With T = 1 there are no other columns; one row is still allocated so that the sizes stay
    // above zero.
    s1.resize((size_t)(T > 1 ? T - 1 : 1) * P);
    s2.resize((size_t)(T > 1 ? T - 1 : 1) * P);
    cf.resize((size_t)T);
    fit.resize((size_t)P);
    e.resize((size_t)P);
    col.resize((size_t)P);
  } catch (const std::bad_alloc &) {
    return 1;
  }

  // With a single standardised column the least-squares weight is the Pearson correlation itself,
  // so nothing has to be partialled out.
  if (T == 1) {
    partials[0] = weights[0];
  } else {
    float *ry = work->vec[1], *rx = work->vec[2];
    for (int k = 0; k < K; k++) {
      // The partial correlation is the correlation of two residuals: y and column k, each after
      // the same fit on the other T - 1 columns.
      THD_design_residualize(P, T, X, k, y, ry, s1.data(), s2.data(), cf.data(), fit.data());
      for (int p = 0; p < P; p++) col[p] = X[(size_t)p * T + k];
      THD_design_residualize(P, T, X, k, col.data(), rx, s1.data(), s2.data(), cf.data(),
                             fit.data());
      partials[k] = THD_pearson_corr_float(P, ry, rx);
    }
  }

  if (set == nullptr || pvals == nullptr || nperm < 1) return 0;
  // ry and rx are finished with, so their buffers are taken over here. The residual lives in its
  // own vector e because f, estar and ystar are all in use beside it.
  float *f = work->vec[1], *estar = work->vec[2], *ystar = work->vec[3];
  THD_rdm *emat = work->scratch_rdm;
  // Beside other columns a relabelling is judged by the pivotal statistic: the weight, and the partial r beside row effects, over-rejected.
  THD_rdm_pivot piv;
  // When the preparation fails the test falls back to comparing weights, as with a lone model.
  const bool pivotal = T > 1 && THD_rdm_pivot_prepare(piv, n, T, X, pinv, K);
  std::vector<float> rows((size_t)n), sum_f((size_t)n), sum_e((size_t)n), sum_y((size_t)n), full((size_t)T),
      pf((size_t)T);
  for (int k = 0; k < K; k++) {
    const float b = weights[k];
    THD_design_residualize(P, T, X, k, y, e.data(), s1.data(), s2.data(), cf.data(), fit.data());
    // f is the part of y that the other columns explain and stays fixed; only e is relabelled.
    // With T = 1 the residual is y, so f is zero and y itself is relabelled.
    for (int p = 0; p < P; p++) f[p] = y[p] - e[p];
    float obs = b;  // the observed statistic
    double ff = 0.0, ee = 0.0;
    if (pivotal) {
      // The reduced fit took q of the n - 1 row dimensions from the residual: its row part is
      // widened by (n - 1) / (n - 1 - q) in variance, as its relabellings spread it over all of them.
      if (THD_design_reduce(P, T, X, k, s1.data(), s2.data())) {
        const float q = THD_pair_row_trace(n, T - 1, s1.data(), s2.data(), col.data(), rows.data());
        // For n = 20 and q = 3 the factor is sqrt(19 / 16) = 1.09, so 0.09 of the row part is
        // added on top of what e already holds. The floor of 1 keeps the divisor positive when q
        // comes near n - 1.
        const float widen = std::sqrt((float)(n - 1) / std::max((float)(n - 1) - q, 1.0f)) - 1.0f;
        THD_pair_row_part(n, e.data(), col.data(), rows.data());
        for (int p = 0; p < P; p++) e[p] += widen * col[p];
      }
      // Taken from y and not from f + e, which no longer add up to y once e has been widened.
      obs = THD_rdm_pivot_stat(piv, k, y, nullptr);
      // Each relabelled vector f + e* is taken in parts: what f gives is the same in every one.
      for (int t = 0; t < T; t++) pf[t] = THD_pair_dot(P, piv.pinv.data() + (size_t)t * P, f);
      ff = THD_pair_item_sums(n, f, sum_f.data());
      // Relabelling only reorders the pairs of e, so ee, like ff, is computed once per model; the
      // cross term with f is what changes.
      ee = THD_pair_item_sums(n, e.data(), sum_e.data());
    }
    THD_rdm_from_vector(n, e.data(), emat);
    const float *prow = pinv + (size_t)k * P;
    const float A = std::fabs(obs);
    int count = 0;
    for (int r = 0; r < nperm; r++) {
      const int *map = set->perm + (size_t)r * set->n;
      THD_rdm_to_vector_perm(emat, map, estar);
      float bs, ts;
      if (pivotal) {
        const double fe = THD_pair_dot(P, f, estar);
        // Coefficients are linear in the vector, so those of f + e* are the fixed part pf plus the
        // part from e*. The sum is never formed as a vector in this branch.
        for (int t = 0; t < T; t++) full[t] = pf[t] + THD_pair_dot(P, piv.pinv.data() + (size_t)t * P, estar);
        // Item i of the relabelled residual is item map[i] of e, so its sum is looked up instead
        // of added up again.
        for (int i = 0; i < n; i++) sum_y[i] = sum_f[i] + sum_e[map[i]];
        ts = THD_rdm_pivot_from_parts(piv, k, ff + 2.0 * fe + ee, sum_y.data(), full.data());
        bs = full[k];
      } else {
        for (int p = 0; p < P; p++) ystar[p] = f[p] + estar[p];
        bs = ts = dotf(P, prow, ystar);
      }
      const float v = std::fabs(ts);
      // The magnitude form stores the compared statistic, so that family-wise maxima are pivotal too.
      if (null_store != nullptr) null_store[(size_t)k * nperm + r] = is_signed == 2 ? ts : is_signed ? bs : v;
      // Row 0 stands for the observed labelling and counts without a comparison, so a finite
      // weight's p is at least 1 / nperm: with nperm = 1000 and 9 other rows reaching the floor, p
      // = 10 / 1000 = 0.01.
      if (r == 0) {
        count++;
        continue;
      }
      if (v >= THD_null_reach_floor(A)) count++;
    }
    // Slot 0 was filled in the loop from the widened residual; the observed value replaces it.
    if (null_store != nullptr) null_store[(size_t)k * nperm] = is_signed == 2 ? obs : is_signed ? b : A;
    // A non-finite weight is never extreme.
    pvals[k] = std::isfinite(b) ? (float)count / (float)nperm : 1.0f;
  }
  return 0;
}

// The three forms differ only in what null_store receives; weights, partials and p-values are the
// same in each.
int THD_rdm_joint_permtest(const THD_rdm *neural, int K, THD_rdm *const *models, int Q,
                           THD_rdm *const *nuis, int rank_mode, const THD_perm_set *set,
                           THD_rdm_work *work, float *weights, float *partials, float *pvals,
                           float *null_store) {
  return THD_rdm_joint_permtest_core(neural, K, models, Q, nuis, rank_mode, set, work, weights,
                                     partials, pvals, null_store, 0);
}

int THD_rdm_joint_permtest_signed(const THD_rdm *neural, int K, THD_rdm *const *models, int Q,
                                  THD_rdm *const *nuis, int rank_mode, const THD_perm_set *set,
                                  THD_rdm_work *work, float *weights, float *partials,
                                  float *pvals, float *null_store) {
  return THD_rdm_joint_permtest_core(neural, K, models, Q, nuis, rank_mode, set, work, weights,
                                     partials, pvals, null_store, 1);
}

int THD_rdm_joint_permtest_pivots(const THD_rdm *neural, int K, THD_rdm *const *models, int Q,
                                  THD_rdm *const *nuis, int rank_mode, const THD_perm_set *set,
                                  THD_rdm_work *work, float *weights, float *partials,
                                  float *pvals, float *null_store) {
  return THD_rdm_joint_permtest_core(neural, K, models, Q, nuis, rank_mode, set, work, weights,
                                     partials, pvals, null_store, 2);
}
