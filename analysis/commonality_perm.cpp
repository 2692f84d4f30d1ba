// Relabelling tests of the two- and three-model commonality partitions.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/commonality.h"
#include "analysis/joint_regression.h"
#include "analysis/null_ties.h"
#include "analysis/perm_sets.h"
#include "analysis/rdm_vector.h"

namespace {

// One commonality design: 2 or 3 standardised model vectors.
struct Layout {
  int nm;     // models
  int ncomp;  // components
  // Lets the loops below serve both designs. out must hold ncomp doubles; callers use arrays of
  // ten.
  void parts(int P, const float *y, const float *const *m, double *out) const {
    if (nm == 2)
      THD_commonality2_parts(P, y, m[0], m[1], out);
    else
      THD_commonality3_parts(P, y, m[0], m[1], m[2], out);
  }
  int uniq_index(int t) const { return t; }
  // Partial R2 follows the last shared region: entries 3 and 4 for two models, 7 to 9 for three.
  int partial_index(int t) const { return nm == 2 ? 3 + t : 7 + t; }
  int common_first() const { return nm == 2 ? 2 : 3; }
  // Inclusive, so loops over the shared regions use <=.
  int common_last() const { return nm == 2 ? 2 : 6; }
};

// The cast comes before the product, so a large set does not overflow int.
const int *perm_row(const THD_perm_set *set, int r) { return set->perm + (size_t)r * set->n; }

float z_of(float p, float observed) {
  // A p of 0 is raised to 1e-8 to keep z finite, and a p of 1 or more gives z = 0. The sign comes
  // from the observed value, since the counting is done on magnitudes.
  const float pp = (p > 0.0f) ? p : 1e-8f;
  if (pp >= 1.0f) return 0.0f;
  return THD_p2z_signed(pp, observed);
}

int prepare_copy(int P, const float *v, int rank_mode, float *out) {
  std::memcpy(out, v, sizeof(float) * (size_t)P);
  if (rank_mode == 1) THD_rdm_rank(P, out, out);
  return THD_vec_standardize(P, out);
}

// Each model's triangle, ranked when asked, standardised in place into
// buf (nm x P); m receives the rows.
void standardize_models(const Layout &L, int P, const THD_rdm *const *M, int rank_mode, float *buf,
                        const float **m) {
  // The models are prepared once and stay fixed through all relabellings; only the neural side
  // moves.
  for (int j = 0; j < L.nm; j++) {
    float *v = buf + (size_t)j * P;
    THD_rdm_to_vector(M[j], v);
    if (rank_mode == 1) THD_rdm_rank(P, v, v);
    THD_vec_standardize(P, v);
    m[j] = v;
  }
}

// Reduced fit of y on the models other than the tested one: f and e = y - f.
void reduced_fit(int P, const Layout &L, int tested, const float *y, const float *const *m,
                 float *f, float *e) {
  // The one or two models that remain, in their original order.
  const float *x[2] = {nullptr, nullptr};
  int q = 0;
  for (int j = 0; j < L.nm; j++)
    if (j != tested) x[q++] = m[j];
  double b1 = 0.0, b2 = 0.0;
  if (q == 1) {
    double sxy = 0, sxx = 0;
    for (int k = 0; k < P; k++) {
      sxy += (double)x[0][k] * y[k];
      sxx += (double)x[0][k] * x[0][k];
    }
    // No intercept is fitted, which relies on y and the models being standardised. A model with
    // zero sum of squares gets slope 0, so f is 0 and e is y.
    b1 = (sxx > 0.0) ? sxy / sxx : 0.0;
    for (int k = 0; k < P; k++) {
      f[k] = (float)(x[0][k] * b1);
      e[k] = y[k] - f[k];
    }
    return;
  }
  double s11 = 0, s22 = 0, s12 = 0, s1y = 0, s2y = 0;
  for (int k = 0; k < P; k++) {
    const double u = x[0][k], v = x[1][k], yy = y[k];
    s11 += u * u;
    s22 += v * v;
    s12 += u * v;
    s1y += u * yy;
    s2y += v * yy;
  }
  const double D = s11 * s22 - s12 * s12;
  // Same relative threshold as r2_pair in commonality.cpp, so the fit and the R2 values switch to
  // their fallback by the same rule.
  if (D > 1e-12 * s11 * s22) {
    b1 = (s22 * s1y - s12 * s2y) / D;
    b2 = (s11 * s2y - s12 * s1y) / D;
  } else if (s11 > 0.0 || s22 > 0.0) {
    // For collinear models only the one with the larger single R2 is fitted, the first on a tie.
    // The tests for zero sums come first so that neither ratio divides by zero. When both sums are
    // zero, b1 and b2 stay 0.
    if (s22 <= 0.0 || (s11 > 0.0 && s1y * s1y / s11 >= s2y * s2y / s22))
      b1 = s1y / s11;
    else
      b2 = s2y / s22;
  }
  for (int k = 0; k < P; k++) {
    f[k] = (float)(b1 * x[0][k] + b2 * x[1][k]);
    e[k] = y[k] - f[k];
  }
}

// Scratch vectors of one test.
struct Scratch {
  // f and e hold for one tested model, while es and ys are overwritten at each relabelling. The
  // shared-region loops reuse ys once the unique loops are done.
  std::vector<float> f, e, es, ys;
  bool make(int P) {
    try {
      f.resize((size_t)P);
      e.resize((size_t)P);
      es.resize((size_t)P);
      ys.resize((size_t)P);
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }
};

// Calls visit(r, components) for every relabelled y* = f + e* of the
// Freedman-Lane loop of the tested model.
template <class Visit>
void unique_loop(int P, int n, const Layout &L, int tested, const float *y,
                 const float *const *m, const THD_perm_set *set, THD_rdm_work *work,
                 Scratch &s, Visit visit) {
  // Only the residual is relabelled; f stays in place. The relation of y to the other models is
  // thus kept, while any link of the rest to the tested model is broken.
  reduced_fit(P, L, tested, y, m, s.f.data(), s.e.data());
  // Overwrites the work's scratch matrix, so nothing kept there survives a call.
  THD_rdm *emat = work->scratch_rdm;
  // The residual goes back into matrix form so that a relabelling moves whole conditions, rows and
  // columns together, rather than single pairs.
  THD_rdm_from_vector(n, s.e.data(), emat);
  double comp[10];
  for (int r = 0; r < set->nperm; r++) {
    THD_rdm_to_vector_perm(emat, perm_row(set, r), s.es.data());
    // y* is neither ranked nor standardised again; the parts routines recompute its sum of
    // squares, so each R2 is relative to the variance of that y*.
    for (int k = 0; k < P; k++) s.ys[k] = s.f[k] + s.es[k];
    L.parts(P, s.ys.data(), m, comp);
    // comp holds the full partition, but only the entries of the tested model belong to this null;
    // visitors must ignore the others.
    visit(r, comp);
  }
}

// Whether row 0 of the set leaves every item in place.  That row gives the
// observed data back, so its statistic always counts as at least as extreme.
bool first_row_is_identity(const THD_perm_set *set) {
  // Reads row 0 unconditionally, so the set needs at least one row.
  const int *row = perm_row(set, 0);
  for (int i = 0; i < set->n; i++)
    if (row[i] != i) return false;
  return true;
}

// Counting over magnitudes in block (nperm floats): ties up to float
// rounding count (analysis/null_ties.h), and row 0, the identity, is set to
// G so that it always counts.
int count_block(float *block, int nperm, float G) {
  // A NaN G makes each comparison below false and the count 0; the callers then report p = 1
  // through their own finite check.
  const float f = THD_null_reach_floor(G);
  int cnt = 0;
  for (int r = 0; r < nperm; r++) {
    // This writes into the store itself, so a caller's null_store ends with the observed magnitude
    // in the first entry of the block.
    if (r == 0) block[0] = G;
    if (block[r] >= f) cnt++;
  }
  return cnt;
}

// The single-matrix test for 2 or 3 models.
int permtest_core(const Layout &L, const THD_rdm *neural, const THD_rdm *const *M, int rank_mode,
                  const THD_perm_set *set, THD_rdm_work *work, float *values, float *pvals,
                  float *zvals, float *null_store) {
  const int nc = L.ncomp;
  // Only the three-model form clears values before the checks; a refused two-model call leaves
  // them as they were.
  if (L.nm == 3 && values != nullptr)
    for (int k = 0; k < nc; k++) values[k] = 0.0f;
  // Cleared ahead of the checks as well, so null_store must have room for nc * nperm floats
  // whenever a set is given.
  if (set != nullptr && set->nperm > 0 && null_store != nullptr)
    std::memset(null_store, 0, sizeof(float) * (size_t)nc * set->nperm);
  if (neural == nullptr || work == nullptr || values == nullptr) return 1;
  for (int j = 0; j < L.nm; j++)
    if (M[j] == nullptr || M[j]->n != neural->n) return 1;
  const int n = neural->n;
  const int P = n * (n - 1) / 2;
  if (work->n != n || (rank_mode != 1 && rank_mode != 2)) return 1;
  if (L.nm == 3 && work->npair < P) return 1;
  // A null set is accepted and means that only the observed components are wanted.
  if (set != nullptr && (set->n != n || set->nperm < 1)) return 1;

  std::vector<float> yv, mv;
  Scratch s;
  try {
    yv.resize((size_t)P);
    mv.resize((size_t)P * L.nm);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  if (!s.make(P)) return 1;
  const float *m[3] = {nullptr, nullptr, nullptr};
  standardize_models(L, P, M, rank_mode, mv.data(), m);
  THD_rdm_to_vector(neural, yv.data());
  if (rank_mode == 1) THD_rdm_rank(P, yv.data(), yv.data());
  double obs[10] = {0};
  // Without spread in the neural vector obs keeps its zeros, and the test still runs.
  if (THD_vec_standardize(P, yv.data())) L.parts(P, yv.data(), m, obs);
  for (int k = 0; k < nc; k++) values[k] = (float)obs[k];
  if (set == nullptr) {
    // -1 marks a p that was not computed, with z = 0 beside it.
    if (pvals != nullptr)
      for (int k = 0; k < nc; k++) pvals[k] = -1.0f;
    if (zvals != nullptr)
      for (int k = 0; k < nc; k++) zvals[k] = 0.0f;
    return 0;
  }
  const int nperm = set->nperm;
  // The three-model test always records magnitudes (its counting comes after
  // the loops), so it needs a store of its own when the caller gives none.
  std::vector<float> own;
  float *store = null_store;
  if (L.nm == 3 && store == nullptr) {
    try {
      own.assign((size_t)nperm * nc, 0.0f);
    } catch (const std::bad_alloc &) {
      return 1;
    }
    store = own.data();
  }
  int counts[10] = {0};
  // The identity row counts by rule: its y* = f + e is rebuilt in single
  // precision and matches the observed data only up to rounding, which would
  // otherwise let p fall below 1/nperm (to 0 for a strong effect).
  const bool id0 = first_row_is_identity(set);
  // Each model gets its own reduced fit and its own null. For t = 0 of two models the entries
  // filled are 0 and 3.
  for (int t = 0; t < L.nm; t++) {
    const int ui = L.uniq_index(t), gi = L.partial_index(t);
    unique_loop(P, n, L, t, yv.data(), m, set, work, s, [&](int r, const double *c) {
      // Two models are counted here on the double values; three are counted from the stored floats
      // after the loops.
      if (L.nm == 2) {
        const bool force = r == 0 && id0;
        if (force || std::fabs(c[ui]) >= THD_null_reach_floor((float)std::fabs(obs[ui]))) counts[ui]++;
        if (force || std::fabs(c[gi]) >= THD_null_reach_floor((float)std::fabs(obs[gi]))) counts[gi]++;
      }
      if (store != nullptr) {
        // Blocks are component-major: with nperm = 1000, row 7 of component 3 is at 3007.
        // Magnitudes are stored, which makes the test two-sided.
        store[(size_t)ui * nperm + r] = (float)std::fabs(c[ui]);
        store[(size_t)gi * nperm + r] = (float)std::fabs(c[gi]);
      }
    });
  }
  // Shared regions: the whole neural matrix relabelled.
  double comp[10];
  // A shared region has no single tested model whose rivals could be held fixed, so no residual is
  // formed here.
  for (int r = 0; r < nperm; r++) {
    // Reads the caller's matrix again, after the unique loops have overwritten the work's scratch
    // matrix; neural must therefore not be that scratch matrix.
    THD_rdm_to_vector_perm(neural, perm_row(set, r), s.ys.data());
    if (rank_mode == 1) THD_rdm_rank(P, s.ys.data(), s.ys.data());
    // Reset each time, so a vector without spread counts as zeros and not as the components of the
    // previous row.
    for (int k = 0; k < nc; k++) comp[k] = 0.0;
    if (THD_vec_standardize(P, s.ys.data())) L.parts(P, s.ys.data(), m, comp);
    for (int k = L.common_first(); k <= L.common_last(); k++) {
      // No forced count is needed for row 0: the identity goes through the same ranking and
      // standardising as the observed vector, without the f + e rebuild.
      if (L.nm == 2 && std::fabs(comp[k]) >= THD_null_reach_floor((float)std::fabs(obs[k]))) counts[k]++;
      if (store != nullptr) store[(size_t)k * nperm + r] = (float)std::fabs(comp[k]);
    }
  }
  if (L.nm == 3)
    for (int k = 0; k < nc; k++)
      counts[k] = count_block(store + (size_t)k * nperm, nperm, std::fabs(values[k]));
  // zvals is filled inside this branch, so with a set it is written only when pvals is given too.
  if (pvals != nullptr) {
    for (int k = 0; k < nc; k++) {
      // A non-finite observed component is never extreme.
      pvals[k] = std::isfinite(obs[k]) ? (float)counts[k] / (float)nperm : 1.0f;
      if (zvals != nullptr) zvals[k] = z_of(pvals[k], values[k]);
    }
  }
  return 0;
}

// The over-subjects form for 2 or 3 models.
int multi_core(const Layout &L, int S, int n, const float *neural, const THD_rdm *const *M,
               int rank_mode, const THD_perm_set *set, THD_rdm_work *work, float *values,
               float *pvals, float *zvals, float *null_store, float *per_subject) {
  const int nc = L.ncomp;
  // Defaults set before the checks: a refused call leaves values 0, p -1 and z 0, and a call
  // without a set leaves p and z like this.
  if (values != nullptr)
    for (int k = 0; k < nc; k++) values[k] = 0.0f;
  if (pvals != nullptr)
    for (int k = 0; k < nc; k++) pvals[k] = -1.0f;
  if (zvals != nullptr)
    for (int k = 0; k < nc; k++) zvals[k] = 0.0f;
  if (neural == nullptr || work == nullptr || S < 1 || n < 3 || values == nullptr) return 1;
  for (int j = 0; j < L.nm; j++)
    if (M[j] == nullptr || M[j]->n != n) return 1;
  const int P = n * (n - 1) / 2;
  if (work->n != n || (rank_mode != 1 && rank_mode != 2) || work->npair < P) return 1;
  if (set != nullptr && (set->nperm < 1 || set->n != n)) return 1;

  std::vector<float> yv, mv, own;
  Scratch s;
  try {
    yv.resize((size_t)P);
    mv.resize((size_t)P * L.nm);
  } catch (const std::bad_alloc &) {
    return 1;
  }
  if (!s.make(P)) return 1;
  const float *m[3] = {nullptr, nullptr, nullptr};
  standardize_models(L, P, M, rank_mode, mv.data(), m);
  const int nperm = set ? set->nperm : 0;
  float *store = null_store;
  if (set != nullptr) {
    if (store == nullptr) {
      try {
        own.resize((size_t)nperm * nc);
      } catch (const std::bad_alloc &) {
        return 1;
      }
      store = own.data();
    }
    // The loops below add into the store, so it has to start from zero even when the caller
    // supplies it.
    std::memset(store, 0, sizeof(float) * (size_t)nperm * nc);
  }
  double sums[10] = {0};
  for (int sj = 0; sj < S; sj++) {
    double obs[10] = {0};
    const bool spread = prepare_copy(P, neural + (size_t)sj * P, rank_mode, yv.data()) != 0;
    // A subject without spread adds zeros but still counts in the divisor S, which pulls the mean
    // towards 0.
    if (spread) L.parts(P, yv.data(), m, obs);
    for (int k = 0; k < nc; k++) {
      // Component-major again, with S entries to a block: subject 2 of component 1 with S = 10 is
      // at 12.
      if (per_subject != nullptr) per_subject[(size_t)k * S + sj] = (float)obs[k];
      sums[k] += obs[k];
    }
    if (set == nullptr) continue;
    // Row r relabels the conditions of every subject alike, so adding over subjects into entry r
    // builds the null of the group mean.
    for (int t = 0; t < L.nm; t++) {
      const int ui = L.uniq_index(t), gi = L.partial_index(t);
      unique_loop(P, n, L, t, yv.data(), m, set, work, s, [&](int r, const double *c) {
        // The signed value is added, unlike in the single-matrix test. Subjects at 0.2 and -0.2
        // must cancel to 0, as they do in the observed mean; magnitudes would give 0.2.
        store[(size_t)ui * nperm + r] += (float)c[ui];
        store[(size_t)gi * nperm + r] += (float)c[gi];
      });
    }
    // Has to follow the unique loops, which use the same scratch matrix for their residuals. It is
    // refilled for each subject.
    THD_rdm *ymat = work->scratch_rdm;
    THD_rdm_from_vector(n, yv.data(), ymat);
    double comp[10];
    for (int r = 0; r < nperm; r++) {
      // yv is already ranked and standardised, and a relabelling only reorders its entries, so
      // neither step is repeated here.
      THD_rdm_to_vector_perm(ymat, perm_row(set, r), s.ys.data());
      L.parts(P, s.ys.data(), m, comp);
      for (int k = L.common_first(); k <= L.common_last(); k++)
        store[(size_t)k * nperm + r] += (float)comp[k];
    }
  }
  for (int k = 0; k < nc; k++) values[k] = (float)(sums[k] / S);
  if (set != nullptr) {
    for (int k = 0; k < nc; k++) {
      float *block = store + (size_t)k * nperm;
      // The mean is taken first and the magnitude after it. With S = 3, sums of 0.3, -0.6 and 0.15
      // become 0.1, 0.2 and 0.05; for G = 0.1 two of the three rows count and p is 0.667.
      for (int r = 0; r < nperm; r++) block[r] = std::fabs(block[r] / (float)S);
      const float G = std::fabs(values[k]);
      const int cnt = count_block(block, nperm, G);
      const float p = std::isfinite(values[k]) ? (float)cnt / (float)nperm : 1.0f;
      if (pvals != nullptr) pvals[k] = p;
      if (zvals != nullptr) zvals[k] = z_of(p, values[k]);
    }
  }
  return 0;
}

// Model count, then component count. The fixed arrays of ten in the cores are sized for kThree, so
// a larger design would need them enlarged.
const Layout kTwo{2, 5};
const Layout kThree{3, 10};

}  // namespace

int THD_commonality2_permtest(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                              int rank_mode, const THD_perm_set *set, THD_rdm_work *work,
                              float *values, float *pvals, float *zvals, float *null_store) {
  // The order here decides which model t stands for and so which component each result lands in.
  const THD_rdm *M[2] = {A, B};
  return permtest_core(kTwo, neural, M, rank_mode, set, work, values, pvals, zvals, null_store);
}

void THD_commonality2_unique_null(int P, int n, int tested, const float *y, const float *a,
                                  const float *b, const double *observed,
                                  const THD_perm_set *set, THD_rdm_work *work, int *counts,
                                  float *null_store) {
  // Returns without a signal, leaving counts and null_store untouched; a failed allocation below
  // does the same.
  if (y == nullptr || a == nullptr || b == nullptr || observed == nullptr || set == nullptr ||
      work == nullptr || counts == nullptr || (tested != 0 && tested != 1))
    return;
  Scratch s;
  if (!s.make(P)) return;
  // The third row stays null because the two-model layout reads only the first two.
  const float *m[3] = {a, b, nullptr};
  // These index the full five-component layout, so observed and counts need five entries and
  // null_store five blocks, though only the two of the tested model are written.
  const int ui = kTwo.uniq_index(tested), gi = kTwo.partial_index(tested);
  const int nperm = set->nperm;
  const bool id0 = first_row_is_identity(set);  // counts by rule, as in the test above
  unique_loop(P, n, kTwo, tested, y, m, set, work, s, [&](int r, const double *c) {
    const bool force = r == 0 && id0;
    // Adds to what counts already holds, so the caller must clear it before the first call.
    if (force || std::fabs(c[ui]) >= THD_null_reach_floor((float)std::fabs(observed[ui]))) counts[ui]++;
    if (force || std::fabs(c[gi]) >= THD_null_reach_floor((float)std::fabs(observed[gi]))) counts[gi]++;
    if (null_store != nullptr) {
      null_store[(size_t)ui * nperm + r] = (float)std::fabs(c[ui]);
      null_store[(size_t)gi * nperm + r] = (float)std::fabs(c[gi]);
    }
  });
}

int THD_commonality2_multi(int S, int n, const float *neural, const THD_rdm *A, const THD_rdm *B,
                           int rank_mode, const THD_perm_set *set, THD_rdm_work *work,
                           float *values, float *pvals, float *zvals, float *null_store,
                           float *per_subject) {
  const THD_rdm *M[2] = {A, B};
  return multi_core(kTwo, S, n, neural, M, rank_mode, set, work, values, pvals, zvals,
                    null_store, per_subject);
}

int THD_commonality3_permtest(const THD_rdm *neural, const THD_rdm *A, const THD_rdm *B,
                              const THD_rdm *C, int rank_mode, const THD_perm_set *set,
                              THD_rdm_work *work, float *values, float *pvals, float *zvals,
                              float *null_store) {
  const THD_rdm *M[3] = {A, B, C};
  return permtest_core(kThree, neural, M, rank_mode, set, work, values, pvals, zvals,
                       null_store);
}

int THD_commonality3_multi(int S, int n, const float *neural, const THD_rdm *A, const THD_rdm *B,
                           const THD_rdm *C, int rank_mode, const THD_perm_set *set,
                           THD_rdm_work *work, float *values, float *pvals, float *zvals,
                           float *null_store, float *per_subject) {
  const THD_rdm *M[3] = {A, B, C};
  return multi_core(kThree, S, n, neural, M, rank_mode, set, work, values, pvals, zvals,
                    null_store, per_subject);
}
