// Condition-relabelling group tests of classic RSA: one relabelling of the
// conditions is applied to the model (the same for every subject), and the
// mean over subjects of the clipped Fisher z of each subject's comparison is
// recomputed.
#include <cmath>
#include <vector>

#include "analysis/rdm.h"

#include "analysis/null_ties.h"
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
  const float floor_f = THD_null_reach_floor(std::fabs(f));  // ties count
  for (int r = 0; r < R; r++)
    if (null_store[r] >= floor_f) count++;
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

}  // namespace

THD_rdm_test rsa_cond_relabel_test(int S, int K, const float *tri, const float *m2, const THD_rdm *A,
                                   const THD_rdm *B, int metric, const THD_perm_set *set, THD_rdm_work *work,
                                   float *scratchA, float *scratchB, float *null_store) {
  if (work == nullptr || A == nullptr || tri == nullptr || K <= 1 || S <= 0) return refused(set);
  const int P = K * (K - 1) / 2;
  const bool cov = metric == 5 || metric == 6;
  // The second-moment metrics are refused, too, without the matrices and scratch they read.
  if (cov && (m2 == nullptr || scratchA == nullptr || (B != nullptr && scratchB == nullptr))) return refused(set);
  float *va = work->vec[0], *vb = work->vec[1], *s1 = work->vec[2], *s2 = work->vec[3];
  // Each subject is prepared for the comparison once (finite flag, ranks,
  // mean and sum of squares) and the relabelled model once per relabelling;
  // a comparison is then one pass, with the floats of THD_rdm_compare.
  const bool ranked = metric == RDM_CMP_SPEARMAN || metric == RDM_CMP_RHOA;
  std::vector<float> subject_ranks(ranked && !cov ? (size_t)S * P : 0);
  std::vector<THD_rdm_prepared> subject(cov ? 0 : (size_t)S);
  for (int s = 0; s < S && !cov; s++)
    THD_rdm_prepare(P, tri + (size_t)s * P, metric, ranked ? subject_ranks.data() + (size_t)s * P : nullptr,
                    &subject[(size_t)s]);
  float *ra = work->vec[4], *rb = work->vec[5];
  THD_rdm_prepared pa, pb;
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
    if (!cov) {
      THD_rdm_prepare(P, va, metric, ra, &pa);
      if (B != nullptr) THD_rdm_prepare(P, vb, metric, rb, &pb);
    } else {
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
        a = THD_rdm_compare_prepared(&subject[(size_t)s], &pa, s1, s2);
        if (B != nullptr) b = THD_rdm_compare_prepared(&subject[(size_t)s], &pb, s1, s2);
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
  float *vm = work->vec[0], *s1 = work->vec[2], *s2 = work->vec[3], *rm = work->vec[4];
  auto pos = [K](int i, int j) { return i * K - i * (i + 1) / 2 + (j - i - 1); };
  // The subjects are prepared once; each subject's relabelled model once per
  // relabelling.
  const bool ranked = metric == RDM_CMP_SPEARMAN || metric == RDM_CMP_RHOA;
  std::vector<float> subject_ranks(ranked ? (size_t)S * P : 0);
  std::vector<THD_rdm_prepared> subject((size_t)S);
  for (int s = 0; s < S; s++)
    THD_rdm_prepare(P, tri + (size_t)s * P, metric, ranked ? subject_ranks.data() + (size_t)s * P : nullptr,
                    &subject[(size_t)s]);
  THD_rdm_prepared pm;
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
      THD_rdm_prepare(P, use, metric, rm, &pm);
      sum += rsa_cz(THD_rdm_compare_prepared(&subject[(size_t)s], &pm, s1, s2));
    }
    return (float)(sum / S);
  };
  return relabel_test(set, null_store, stat_of_row);
}
