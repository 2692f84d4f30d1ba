// Condition-relabelling group tests of classic RSA: one relabelling of the
// conditions is applied to the model (the same for every subject), and the
// mean over subjects of the clipped Fisher z of each subject's comparison is
// recomputed.
#include <cmath>
#include <vector>

#include "analysis/rdm.h"

#include "analysis/perm_results.h"
#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "programs/Quorrel/condition_rdms.h"

namespace {

THD_rdm_test refused(const THD_perm_set *set) {
  THD_rdm_test t;
  t.stat = 0.0f;
  t.p = -1.0f;
  t.z = 0.0f;
  t.nperm = set != nullptr ? set->nperm : 0;
  return t;
}

// The test from the statistic of every row (row 0 the identity).
template <class F>
THD_rdm_test relabel_test(const THD_perm_set *set, float *null_store, F stat_of_row) {
  THD_rdm_test t;
  if (set == nullptr) {
    t.stat = stat_of_row(-1);
    t.z = t.stat;
    t.p = -1.0f;
    t.nperm = 0;
    return t;
  }
  const int R = set->nperm;
  std::vector<float> own;
  if (null_store == nullptr) {
    own.resize((size_t)R);
    null_store = own.data();
  }
  float f = 0.0f;
  int count = 0;
  for (int r = 0; r < R; r++) {
    const float v = stat_of_row(r);
    if (r == 0) f = v;
    null_store[r] = std::fabs(v);
  }
  for (int r = 0; r < R; r++)
    if (std::fabs(f) <= null_store[r]) count++;
  t.stat = f;
  t.nperm = R;
  if (!std::isfinite(f)) {  // never extreme
    t.p = 1.0f;
    t.z = 0.0f;
    return t;
  }
  t.p = (float)count / (float)R;
  t.z = THD_perm_p2z(0, t.p, f);
  return t;
}

// Spearman and Pearson against many relabelled vectors: every vector is
// ranked (Spearman, average ranks) and centred once, so a comparison is one
// dot product.  The conventions of THD_rdm_compare hold: a non-finite value
// gives NaN, a vector without spread gives 0.
struct centred {
  std::vector<double> v;
  double ss = 0.0;
  bool bad = false;
};

void centre(int P, const float *x, bool rank, float *scratch, centred &out) {
  out.v.resize((size_t)P);
  out.bad = false;
  for (int q = 0; q < P; q++)
    if (!std::isfinite(x[q])) {
      out.bad = true;
      return;
    }
  const float *y = x;
  if (rank) {
    THD_rdm_rank(P, x, scratch);
    y = scratch;
  }
  double sum = 0.0;
  for (int q = 0; q < P; q++) sum += y[q];
  const double mean = sum / P;
  out.ss = 0.0;
  for (int q = 0; q < P; q++) {
    out.v[(size_t)q] = y[q] - mean;
    out.ss += out.v[(size_t)q] * out.v[(size_t)q];
  }
}

float corr(const centred &a, const centred &b) {
  if (a.bad || b.bad) return NAN;
  if (a.ss <= 0.0 || b.ss <= 0.0) return 0.0f;
  double xy = 0.0;
  for (size_t q = 0; q < a.v.size(); q++) xy += a.v[q] * b.v[q];
  return (float)(xy / std::sqrt(a.ss * b.ss));
}

bool fast_metric(int metric) { return metric == 1 || metric == 2; }

}  // namespace

THD_rdm_test rsa_cond_relabel_test(int S, int K, const float *tri, const float *m2, const THD_rdm *A,
                                   const THD_rdm *B, int metric, const THD_perm_set *set, THD_rdm_work *work,
                                   float *scratchA, float *scratchB, float *null_store) {
  if (work == nullptr || A == nullptr || tri == nullptr || K <= 1 || S <= 0) return refused(set);
  const int P = K * (K - 1) / 2;
  const bool cov = metric == 5 || metric == 6;
  if (cov && (m2 == nullptr || scratchA == nullptr || (B != nullptr && scratchB == nullptr))) return refused(set);
  float *va = work->vec[0], *vb = work->vec[1], *s1 = work->vec[2], *s2 = work->vec[3];
  if (fast_metric(metric)) {
    // Subjects ranked and centred once; per row only the model is.
    std::vector<centred> subj((size_t)S);
    for (int s = 0; s < S; s++) centre(P, tri + (size_t)s * P, metric == 1, s1, subj[(size_t)s]);
    centred ca, cb;
    auto stat_of_row = [&](int r) -> float {
      const int *map = r >= 0 ? set->perm + (size_t)r * set->n : nullptr;
      if (map != nullptr)
        THD_rdm_to_vector_perm(A, map, va);
      else
        THD_rdm_to_vector(A, va);
      centre(P, va, metric == 1, s1, ca);
      if (B != nullptr) {
        if (map != nullptr)
          THD_rdm_to_vector_perm(B, map, vb);
        else
          THD_rdm_to_vector(B, vb);
        centre(P, vb, metric == 1, s1, cb);
      }
      double sum = 0.0;
      for (int s = 0; s < S; s++) {
        const float a = corr(subj[(size_t)s], ca);
        sum += B != nullptr ? (double)rsa_cz(a) - (double)rsa_cz(corr(subj[(size_t)s], cb)) : (double)rsa_cz(a);
      }
      return (float)(sum / S);
    };
    return relabel_test(set, null_store, stat_of_row);
  }
  auto stat_of_row = [&](int r) -> float {
    const int *map = r >= 0 ? set->perm + (size_t)r * set->n : nullptr;
    if (map != nullptr)
      THD_rdm_to_vector_perm(A, map, va);
    else
      THD_rdm_to_vector(A, va);
    if (B != nullptr) {
      if (map != nullptr)
        THD_rdm_to_vector_perm(B, map, vb);
      else
        THD_rdm_to_vector(B, vb);
    }
    if (cov) {
      THD_rdm_to_second_moment(K, va, metric == 5, scratchA);
      if (B != nullptr) THD_rdm_to_second_moment(K, vb, metric == 5, scratchB);
    }
    double sum = 0.0;
    for (int s = 0; s < S; s++) {
      float a, b = 0.0f;
      if (cov) {
        a = THD_matrix_cosine(K, m2 + (size_t)s * K * K, scratchA);
        if (B != nullptr) b = THD_matrix_cosine(K, m2 + (size_t)s * K * K, scratchB);
      } else {
        a = THD_rdm_compare(P, tri + (size_t)s * P, va, metric, s1, s2);
        if (B != nullptr) b = THD_rdm_compare(P, tri + (size_t)s * P, vb, metric, s1, s2);
      }
      sum += B != nullptr ? (double)rsa_cz(a) - (double)rsa_cz(b) : (double)rsa_cz(a);
    }
    return (float)(sum / S);
  };
  return relabel_test(set, null_store, stat_of_row);
}

THD_rdm_test rsa_cond_relabel_test_subject(int S, int K, const float *tri, const float *model_tri, int metric,
                                           const THD_perm_set *set, THD_rdm_work *work, float *null_store) {
  if (work == nullptr || model_tri == nullptr || tri == nullptr || K <= 1 || S <= 0) return refused(set);
  const int P = K * (K - 1) / 2;
  float *vm = work->vec[0], *s1 = work->vec[2], *s2 = work->vec[3];
  auto pos = [K](int i, int j) { return i * K - i * (i + 1) / 2 + (j - i - 1); };
  const bool fast = fast_metric(metric);
  std::vector<centred> subj(fast ? (size_t)S : 0);
  for (int s = 0; s < S && fast; s++) centre(P, tri + (size_t)s * P, metric == 1, s1, subj[(size_t)s]);
  centred cm;
  auto stat_of_row = [&](int r) -> float {
    const int *map = r >= 0 ? set->perm + (size_t)r * set->n : nullptr;
    double sum = 0.0;
    for (int s = 0; s < S; s++) {
      const float *mt = model_tri + (size_t)s * P;
      const float *use = mt;
      if (map != nullptr) {
        int q = 0;
        for (int i = 0; i < K; i++)
          for (int j = i + 1; j < K; j++, q++) {
            const int a = map[i], b = map[j];
            vm[q] = mt[pos(a < b ? a : b, a < b ? b : a)];
          }
        use = vm;
      }
      if (fast) {
        centre(P, use, metric == 1, s1, cm);
        sum += rsa_cz(corr(subj[(size_t)s], cm));
      } else {
        sum += rsa_cz(THD_rdm_compare(P, tri + (size_t)s * P, use, metric, s1, s2));
      }
    }
    return (float)(sum / S);
  };
  return relabel_test(set, null_store, stat_of_row);
}
