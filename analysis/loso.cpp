#include "analysis/loso.h"

#include <cmath>
#include <new>
#include <vector>

#include "analysis/null_ties.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_compare.h"

namespace {

float closeness(const THD_rdm *r, int i, int j) {
  const float v = r->mat[(size_t)i * r->n + j];
  return r->is_dist == 1 ? -v : v;
}

// The subject at position i of a bootstrap draw (row), or i itself.
inline int subject_at(const int *row, int i) { return row != nullptr ? row[i] : i; }

// Neighbour weights of held position i over the positions holding other
// subjects (in increasing order; without a draw row every j != i), written
// to w; s is n - 1 floats of scratch.  Returns the number of those positions.
int neighbor_weights(const THD_rdm *r, int n, const int *row, int i, float *s, float *w) {
  const int si = subject_at(row, i);
  int q = 0;
  for (int j = 0; j < n; j++)
    if (subject_at(row, j) != si) s[q++] = closeness(r, si, subject_at(row, j));
  THD_rdm_rank(q, s, w);
  return q;
}

// y holds one score per position.
float weighted_mean(int n, const int *row, int i, const float *w, const float *y) {
  const int si = subject_at(row, i);
  double sw = 0.0, swy = 0.0;
  int q = 0;
  for (int j = 0; j < n; j++) {
    if (subject_at(row, j) == si) continue;
    sw += w[q];
    swy += (double)w[q] * y[j];
    q++;
  }
  return (sw > 0.0) ? (float)(swy / sw) : 0.0f;
}

// Fisher z for the no-set case, clamped near +-1.
float fisher(float r) {
  if (!std::isfinite(r)) return 0.0f;
  if (r < -0.999329f) return -4.0f;
  if (r > 0.999329f) return 4.0f;
  return std::atanh(r);
}

THD_rdm_test result(float r, const THD_perm_set *set, int count) {
  THD_rdm_test t;
  t.stat = r;
  if (set == nullptr) {
    t.p = -1.0f;
    t.z = fisher(r);
    t.nperm = 0;
    return t;
  }
  t.nperm = set->nperm;
  if (!std::isfinite(r)) {
    t.p = 1.0f;
    t.z = 0.0f;
    return t;
  }
  t.p = (float)count / (float)set->nperm;
  // The upper-tail z of the one-sided p (a two-sided z signed by r read an accuracy below chance as an effect).
  t.z = THD_perm_p2z(1, t.p, r);
  return t;
}

THD_rdm_test bad_call() {
  THD_rdm_test t;
  t.stat = NAN;
  t.p = 1.0f;
  t.z = 0.0f;
  t.nperm = 0;
  return t;
}

// Predictions of one score vector from fixed per-fold tables.  With a
// bootstrap draw row the items are the draw's n positions: a held
// position's fold trains on no copy of its own subject, and a training
// position's typicality counts no copy of its own subject either.
struct Predictor {
  int n = 0;
  bool annak = false;
  const int *row = nullptr;
  std::vector<float> w;   // neighbour weights, n x (n-1)
  std::vector<float> c;   // annak: mean closeness of i to the others
  std::vector<float> t;   // annak: t_ik, n x n
  std::vector<int> cnt;   // annak: positions of other subjects than i's
  bool flat = false;      // annak: every fold trains on two subjects

  bool build(const THD_rdm *r, bool is_annak, const int *draw_row = nullptr) {
    n = r->n;
    annak = is_annak;
    row = draw_row;
    try {
      if (!annak) {
        w.resize((size_t)n * (n - 1));
        std::vector<float> s((size_t)n - 1);
        for (int i = 0; i < n; i++) neighbor_weights(r, n, row, i, s.data(), w.data() + (size_t)i * (n - 1));
      } else {
        c.resize((size_t)n);
        t.assign((size_t)n * n, 0.0f);
        cnt.assign((size_t)n, 0);
        std::vector<double> sum((size_t)n, 0.0);
        std::vector<int> copies((size_t)n, 0);  // positions holding each subject
        int distinct = 0;
        for (int i = 0; i < n; i++) distinct += copies[subject_at(row, i)]++ == 0;
        // With two training subjects each one's typicality is its closeness to the other, one value for
        // both (a symmetric matrix), so the fold's line has no slope; rounding alone would give it one.
        flat = row != nullptr && distinct <= 3;
        for (int i = 0; i < n; i++) {
          const int si = subject_at(row, i);
          double s = 0.0;
          for (int j = 0; j < n; j++)
            if (subject_at(row, j) != si) s += closeness(r, si, subject_at(row, j));
          sum[i] = s;
          cnt[i] = n - copies[si];
          c[i] = (float)(s / cnt[i]);
        }
        for (int i = 0; i < n; i++) {
          const int si = subject_at(row, i);
          for (int k = 0; k < n; k++) {
            const int sk = subject_at(row, k);
            if (sk == si) continue;
            t[(size_t)i * n + k] =
                (float)((sum[k] - copies[si] * (double)closeness(r, sk, si)) / (cnt[k] - copies[si]));
          }
        }
      }
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }

  void predict(const float *y, float *pred) const {
    for (int i = 0; i < n; i++) {
      if (!annak) {
        pred[i] = weighted_mean(n, row, i, w.data() + (size_t)i * (n - 1), y);
        continue;
      }
      const int si = subject_at(row, i);
      const float *x = t.data() + (size_t)i * n;
      double mx = 0.0, my = 0.0;
      for (int k = 0; k < n; k++)
        if (subject_at(row, k) != si) mx += x[k], my += y[k];
      mx /= cnt[i];
      my /= cnt[i];
      double sxy = 0.0, sxx = 0.0;
      for (int k = 0; k < n; k++) {
        if (subject_at(row, k) == si) continue;
        sxy += (x[k] - mx) * (y[k] - my);
        sxx += (x[k] - mx) * (x[k] - mx);
      }
      pred[i] = (float)((sxx > 0.0 && !flat) ? my + (c[i] - mx) * sxy / sxx : my);
    }
  }
};

THD_rdm_test single_form(const THD_rdm *neural, const float *y, int metric,
                         const THD_perm_set *set, THD_rdm_work *work, float *nulls, float *preds,
                         bool annak) {
  // A call that cannot be served (null arguments, fewer than 3 subjects) gets a
  // NaN accuracy with p 1 rather than reading past the arrays.
  if (neural == nullptr || y == nullptr || work == nullptr || neural->n < 3) return bad_call();
  const int n = neural->n;
  Predictor pr;
  std::vector<float> pred, q;
  try {
    pred.resize((size_t)n);
    q.resize((size_t)n);
  } catch (const std::bad_alloc &) {
    return bad_call();
  }
  if (!pr.build(neural, annak)) return bad_call();
  pr.predict(y, pred.data());
  const float r = THD_rdm_compare(n, pred.data(), y, metric, work->vec[0], work->vec[1]);
  if (preds != nullptr)
    for (int i = 0; i < n; i++) preds[i] = pred[i];
  if (set == nullptr) return result(r, nullptr, 0);
  const float ar = THD_null_reach_floor(r);  // ties count
  int count = 0;
  for (int k = 0; k < set->nperm; k++) {
    const int *row = set->perm + (size_t)k * set->n;
    for (int i = 0; i < n; i++) q[i] = y[row[i]];
    pr.predict(q.data(), pred.data());
    // Upper tail, not |r*| >= |r|: a leave-one-out accuracy's null lies far below 0, so |r| missed real predictions.
    const float v = THD_rdm_compare(n, pred.data(), q.data(), metric, work->vec[0], work->vec[1]);
    if (nulls != nullptr) nulls[k] = v;
    if (v >= ar) count++;
  }
  return result(r, set, count);
}

}  // namespace

THD_rdm_test THD_rdm_loo_neighbor(const THD_rdm *neural, const float *y, int metric,
                                  const THD_perm_set *set, THD_rdm_work *work, float *nulls,
                                  float *preds) {
  return single_form(neural, y, metric, set, work, nulls, preds, false);
}

THD_rdm_test THD_rdm_loo_annak(const THD_rdm *neural, const float *y, int metric,
                               const THD_perm_set *set, THD_rdm_work *work, float *nulls,
                               float *preds) {
  return single_form(neural, y, metric, set, work, nulls, preds, true);
}

float THD_rdm_loo_profile_score(const THD_rdm *neural, int M, const float *const *cols,
                                int metric, float *preds, float *s1, float *s2, float *w1,
                                float *w2) {
  const int n = neural->n;
  for (int i = 0; i < n; i++) {
    neighbor_weights(neural, n, nullptr, i, s1, s2);
    for (int l = 0; l < M; l++) preds[(size_t)l * n + i] = weighted_mean(n, nullptr, i, s2, cols[l]);
  }
  double sum = 0.0;
  for (int l = 0; l < M; l++)
    sum += THD_rdm_compare(n, preds + (size_t)l * n, cols[l], metric, w1, w2);
  return (float)(sum / M);
}

THD_rdm_test THD_rdm_loo_profile(const THD_rdm *neural, int M, const float *const *cols,
                                 int metric, const THD_perm_set *set, THD_rdm_work *work,
                                 float *nulls, float *preds) {
  if (neural == nullptr || cols == nullptr || work == nullptr || M < 1 || neural->n < 3)
    return bad_call();
  const int n = neural->n;
  std::vector<float> pr, s1, s2, moved;
  std::vector<const float *> mcols((size_t)M);
  try {
    pr.resize((size_t)M * n);
    s1.resize((size_t)n);
    s2.resize((size_t)n);
    moved.resize((size_t)M * n);
  } catch (const std::bad_alloc &) {
    return bad_call();
  }
  const float r = THD_rdm_loo_profile_score(neural, M, cols, metric, pr.data(), s1.data(),
                                            s2.data(), work->vec[0], work->vec[1]);
  if (preds != nullptr)
    for (size_t k = 0; k < pr.size(); k++) preds[k] = pr[k];
  if (set == nullptr) return result(r, nullptr, 0);
  for (int l = 0; l < M; l++) mcols[l] = moved.data() + (size_t)l * n;
  const float ar = THD_null_reach_floor(r);  // ties count
  int count = 0;
  for (int k = 0; k < set->nperm; k++) {
    const int *row = set->perm + (size_t)k * set->n;
    for (int l = 0; l < M; l++)
      for (int i = 0; i < n; i++) moved[(size_t)l * n + i] = cols[l][row[i]];
    // Upper tail, as in the single-measure forms.
    const float v = THD_rdm_loo_profile_score(neural, M, mcols.data(), metric, pr.data(), s1.data(),
                                              s2.data(), work->vec[0], work->vec[1]);
    if (nulls != nullptr) nulls[k] = v;
    if (v >= ar) count++;
  }
  return result(r, set, count);
}

THD_rdm_test THD_rdm_loo_neighbor_plain(const THD_rdm *neural, const float *y, int metric,
                                        const THD_perm_set *set, THD_rdm_work *work,
                                        float *nulls) {
  return THD_rdm_loo_neighbor(neural, y, metric, set, work, nulls, nullptr);
}

THD_rdm_test THD_rdm_loo_annak_plain(const THD_rdm *neural, const float *y, int metric,
                                     const THD_perm_set *set, THD_rdm_work *work, float *nulls) {
  return THD_rdm_loo_annak(neural, y, metric, set, work, nulls, nullptr);
}

THD_rdm_test THD_rdm_loo_profile_plain(const THD_rdm *neural, int M, const float *const *cols,
                                       int metric, const THD_perm_set *set, THD_rdm_work *work,
                                       float *nulls) {
  return THD_rdm_loo_profile(neural, M, cols, metric, set, work, nulls, nullptr);
}

int THD_rdm_loo_draw_predictions(const THD_rdm *neural, int annak, int M, const float *const *cols, const int *row,
                                 float *preds, float *ys) {
  if (neural == nullptr || cols == nullptr || row == nullptr || preds == nullptr || ys == nullptr || M < 1 ||
      neural->n < 3 || (annak && M != 1))
    return 1;
  const int n = neural->n;
  std::vector<unsigned char> seen((size_t)n, 0);
  int distinct = 0;
  for (int i = 0; i < n; i++) {
    if (row[i] < 0 || row[i] >= n) return 1;
    if (!seen[row[i]]) seen[row[i]] = 1, distinct++;
  }
  if (distinct < 3) return 1;
  for (int l = 0; l < M; l++) {
    if (cols[l] == nullptr) return 1;
    for (int i = 0; i < n; i++) ys[(size_t)l * n + i] = cols[l][row[i]];
  }
  Predictor pr;
  if (!pr.build(neural, annak != 0, row)) return 1;
  for (int l = 0; l < M; l++) pr.predict(ys + (size_t)l * n, preds + (size_t)l * n);
  return 0;
}
