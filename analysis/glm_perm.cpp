/*
 * Tests a linear contrast, or a caller's own statistic, by recomputing it on relabeled data.
 * THD_perm_glm_setup checks the design once and stores its pseudo-inverse, contrast and variance
 * factor; THD_perm_glm_stat only reads them, so one setup serves all tests and draws. Both
 * permutation drivers loop over tests outside and relabelings inside, counting exceedances per
 * test and keeping one maximum per relabeling across tests, which finish_maxima folds into the
 * result. THD_perm_partition_design can first split a design into interest and nuisance parts.
 */
#include "analysis/glm_perm.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "analysis/null_ties.h"
#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "numeric/matrix_solve.h"
#include "numeric/svd_check.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

bool usable(const matrix &m) { return m.rows > 0 && m.cols > 0 && m.mat != nullptr && m.elts != nullptr; }
bool nonempty(const matrix &m) { return m.rows > 0 && m.cols > 0; }

// Scoped matrix that is always released.
struct Mat {
  matrix m;
  Mat() { matrix_initialize(&m); }
  ~Mat() { matrix_destroy(&m); }
  // A copy would share the storage and release it twice.
  Mat(const Mat &) = delete;
  Mat &operator=(const Mat &) = delete;
};

}  // namespace

// Counts the singular values above 1e-10 of the largest, so the rank does not depend on the data's
// scale: a largest value of 100 puts the cut at 1e-8. Without singular values the matrix is taken
// as full column rank.
int THD_perm_matrix_rank(matrix a) {
  ENTRY("THD_perm_matrix_rank");
  double *sv = matrix_singvals(a);
  if (sv == nullptr) RETURN(a.cols);
  double smax = 0.0;
  for (int k = 0; k < a.cols; k++)
    if (sv[k] > smax) smax = sv[k];
  int rank = 0;
  if (smax > 0.0)
    for (int k = 0; k < a.cols; k++)
      if (sv[k] > 1e-10 * smax) rank++;
  std::free(sv);
  RETURN(rank);
}

// Returns 1 with the inverse in out, else 0. A square matrix that cannot be inverted gets its
// pseudo-inverse, so redundant contrast rows can still pass.
int THD_perm_matrix_invert(matrix *out, matrix a) {
  ENTRY("THD_perm_matrix_invert");
  if (matrix_inverse_scaled(a, out)) RETURN(nonempty(*out) ? 1 : 0);
  // Singular: fall back to the pseudo-inverse.
  if (a.rows != a.cols || matrix_psinv(a, nullptr, out) != 0) RETURN(0);
  RETURN(nonempty(*out) ? 1 : 0);
}

// Writes an orthonormal basis of a's column space, the left singular vectors whose singular values
// are not negligible, and returns its column count. 0 covers both a failure and a zero matrix;
// fewer rows than columns is refused.
int THD_perm_column_basis(matrix *out, matrix a) {
  ENTRY("THD_perm_column_basis");
  const int m = a.rows, n = a.cols;
  if (n < 1 || m < n) RETURN(0);
  std::vector<double> col((size_t)m * n), s((size_t)n), u((size_t)m * n), v((size_t)n * n);
  for (int i = 0; i < m; i++)
    for (int j = 0; j < n; j++) col[i + (size_t)j * m] = a.elts[i][j];
  if (svd_double(m, n, col.data(), s.data(), u.data(), v.data()) < 0) RETURN(0);
  double smax = 0.0;
  for (double x : s)
    if (x > smax) smax = x;
  std::vector<int> keep;
  if (smax > 0.0)
    for (int j = 0; j < n; j++)
      if (s[j] > 1e-10 * smax) keep.push_back(j);
  matrix_destroy(out);
  if (keep.empty() || !matrix_create(m, (int)keep.size(), out)) RETURN(0);
  for (int i = 0; i < m; i++)
    for (size_t c = 0; c < keep.size(); c++) out->elts[i][c] = u[i + (size_t)keep[c] * m];
  RETURN((int)keep.size());
}

THD_perm_glm *THD_perm_glm_setup(const matrix *contrast, matrix X, matrix Z) {
  ENTRY("THD_perm_glm_setup");
  if (!usable(X)) {
    ERROR_message("permutation GLM: no regressors of interest");
    RETURN(nullptr);
  }
  const bool hasZ = usable(Z);
  const int n = X.rows;
  if (hasZ && Z.rows != n) {
    ERROR_message("permutation GLM: X has %d rows but Z has %d", n, Z.rows);
    RETURN(nullptr);
  }
  const int nint = X.cols, nnuis = hasZ ? Z.cols : 0, ncol = nint + nnuis;
  // Strictly fewer columns than rows leaves at least one residual degree of freedom, so the
  // variance division by dof never meets 0.
  if (ncol >= n) {
    ERROR_message("permutation GLM: %d observations cannot support %d regressors", n, ncol);
    RETURN(nullptr);
  }
  THD_perm_glm *g = static_cast<THD_perm_glm *>(std::calloc(1, sizeof(THD_perm_glm)));
  if (g == nullptr) RETURN(nullptr);
  // All six must be initialized before the first fail(), because THD_perm_glm_free destroys each
  // of them.
  matrix_initialize(&g->design);
  matrix_initialize(&g->nuis);
  matrix_initialize(&g->design_pinv);
  matrix_initialize(&g->nuis_pinv);
  matrix_initialize(&g->contrast);
  matrix_initialize(&g->cinv);
  g->nobs = n;
  g->nint = nint;
  g->nnuis = nnuis;
  g->ncol = ncol;
  auto fail = [&](void) -> THD_perm_glm * {
    THD_perm_glm_free(g);
    return nullptr;
  };
  if (!matrix_create(n, ncol, &g->design)) RETURN(fail());
  // Columns of interest come first and nuisance after them; a contrast given by the caller must
  // follow this order.
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < nint; j++) g->design.elts[i][j] = X.elts[i][j];
    for (int j = 0; j < nnuis; j++) g->design.elts[i][nint + j] = Z.elts[i][j];
  }
  if (hasZ) {
    matrix_equate(Z, &g->nuis);
    if (matrix_psinv(g->nuis, nullptr, &g->nuis_pinv) != 0 || !nonempty(g->nuis_pinv)) {
      ERROR_message("permutation GLM: nuisance matrix Z is degenerate");
      RETURN(fail());
    }
  }
  Mat mtm;
  if (matrix_psinv(g->design, &mtm.m, &g->design_pinv) != 0 || !nonempty(mtm.m) || !nonempty(g->design_pinv)) {
    ERROR_message("permutation GLM: full design matrix is degenerate");
    RETURN(fail());
  }
  g->rank = THD_perm_matrix_rank(g->design);
  g->dof = n - g->rank;
  if (g->rank >= n) {
    ERROR_message("permutation GLM: no residual degrees of freedom");
    RETURN(fail());
  }
  if (g->rank < ncol)
    WARNING_message(
        "permutation GLM: design has rank %d but %d columns; collinear regressors make the "
        "contrast hard to interpret",
        g->rank, ncol);
  if (contrast != nullptr && usable(*contrast)) {
    if (contrast->cols != ncol) {
      ERROR_message("permutation GLM: contrast has %d columns but the design has %d",
                    contrast->cols, ncol);
      RETURN(fail());
    }
    matrix_equate(*contrast, &g->contrast);
  } else {
    // The default contrast picks out each regressor of interest: nint = 2 and nnuis = 1 give the
    // rows 1 0 0 and 0 1 0, and so an F test.
    if (!matrix_create(nint, ncol, &g->contrast)) RETURN(fail());
    for (int i = 0; i < nint; i++)
      for (int j = 0; j < ncol; j++) g->contrast.elts[i][j] = (i == j) ? 1.0 : 0.0;
  }
  g->ncon = g->contrast.rows;
  g->ftest = g->ncon > 1 ? 1 : 0;
  // V = C (D'D)^-1 C', with D the design, is the covariance of the contrast estimates up to the
  // residual variance. Its inverse weights the F form; with a single row its one element scales
  // the t form.
  Mat lt, ld, V;
  matrix_transpose(g->contrast, &lt.m);
  if (!matrix_multiply(g->contrast, mtm.m, &ld.m) || !matrix_multiply(ld.m, lt.m, &V.m)) RETURN(fail());
  if (!THD_perm_matrix_invert(&g->cinv, V.m)) {
    ERROR_message("permutation GLM: contrast is not estimable");
    RETURN(fail());
  }
  if (g->ncon == 1) {
    g->cvar = V.m.elts[0][0];
    if (!(g->cvar > 0.0)) {
      ERROR_message("permutation GLM: contrast has non-positive variance factor");
      RETURN(fail());
    }
  } else {
    g->cvar = 0.0;
  }
  RETURN(g);
}

void THD_perm_glm_free(THD_perm_glm *glm) {
  ENTRY("THD_perm_glm_free");
  if (glm == nullptr) EXRETURN;
  matrix_destroy(&glm->design);
  matrix_destroy(&glm->nuis);
  matrix_destroy(&glm->design_pinv);
  matrix_destroy(&glm->nuis_pinv);
  matrix_destroy(&glm->contrast);
  matrix_destroy(&glm->cinv);
  std::free(glm);
}

// Fits y by least squares and returns t for one contrast row, F for several. A contrast value of
// 2, residual variance 4 and cvar 0.25 give a standard error of 1 and t = 2. aux, when given,
// receives the contrast value, or Q / C for F. scratch needs ncol + ncon doubles; with null each
// call allocates its own.
float THD_perm_glm_stat(const THD_perm_glm *g, const double *y, double *scratch, float *aux) {
  ENTRY("THD_perm_glm_stat");
  const int n = g->nobs, K = g->ncol, C = g->ncon;
  std::vector<double> own;
  if (scratch == nullptr) {
    own.resize((size_t)K + C);
    scratch = own.data();
  }
  double *b = scratch, *c = scratch + K;
  for (int k = 0; k < K; k++) {
    double s = 0.0;
    for (int i = 0; i < n; i++) s += g->design_pinv.elts[k][i] * y[i];
    b[k] = s;
  }
  double rss = 0.0;
  for (int i = 0; i < n; i++) {
    double f = 0.0;
    for (int k = 0; k < K; k++) f += g->design.elts[i][k] * b[k];
    const double r = y[i] - f;
    rss += r * r;
  }
  for (int q = 0; q < C; q++) {
    double s = 0.0;
    for (int k = 0; k < K; k++) s += g->contrast.elts[q][k] * b[k];
    c[q] = s;
  }
  const double s2 = rss / g->dof;
  // All-zero data leaves no residual variance and yields 0 instead of a division by zero; NaN data
  // ends here too.
  if (!std::isfinite(s2) || !(s2 > 0.0)) {
    if (aux != nullptr) *aux = 0.0f;
    return 0.0f;
  }
  if (C == 1) {
    if (aux != nullptr) *aux = (float)c[0];
    const double se = std::sqrt(s2 * g->cvar);
    return (std::isfinite(se) && se > 0.0) ? (float)(c[0] / se) : 0.0f;
  }
  double Q = 0.0;
  // Q = c' cinv c; with C = 2, Q = 12 and s2 = 2 the statistic is 12 / (2 x 2) = 3.
  for (int a = 0; a < C; a++)
    for (int b2 = 0; b2 < C; b2++) Q += c[a] * g->cinv.elts[a][b2] * c[b2];
  if (aux != nullptr) *aux = (float)(Q / C);
  return (std::isfinite(Q) && Q >= 0.0) ? (float)(Q / (s2 * C)) : 0.0f;
}

namespace {

// Folds the per-row maxima into the result and finishes it.
void finish_maxima(THD_perm_result *res, const std::vector<float> &rowmax,
                   const unsigned char *mask) {
  // Both drivers preset max_null to -FLT_MAX, so that value surviving the fold means no test
  // contributed to the draw, as when the mask excludes everything. It becomes 0 before the finish
  // reads it.
  for (int j = 0; j < res->nperm; j++) {
    if (rowmax[j] > res->max_null[j]) res->max_null[j] = rowmax[j];
    if (res->max_null[j] == -FLT_MAX) res->max_null[j] = 0.0f;
  }
  THD_perm_result_finish(res, mask);
  // A statistic that is not finite is never extreme.
  for (int t = 0; t < res->ntest; t++)
    if (!std::isfinite(res->stat[t])) {
      // Must follow the finish, whose p and z values it overrides.
      res->p_unc[t] = res->p_fwe[t] = 1.0f;
      res->z_unc[t] = res->z_fwe[t] = 0.0f;
    }
}

}  // namespace

// Relabels the residuals of the nuisance-only fit rather than the data, so the fitted nuisance
// effects stay in place in each draw, then refits the full design. Without nuisance regressors y
// itself is relabeled.
THD_perm_result *THD_permute_freedman_lane(float **data, int n, int ntest,
                                           const unsigned char *mask, const THD_perm_glm *glm,
                                           const THD_perm_set *set, int one_sided,
                                           THD_perm_progress_func progress, void *progress_user) {
  ENTRY("THD_permute_freedman_lane");
  if (data == nullptr || glm == nullptr || set == nullptr) RETURN(nullptr);
  if (n != glm->nobs || n != set->n) {
    ERROR_message("Freedman-Lane: %d observations, but the design has %d and the relabeling set has %d",
                  n, glm->nobs, set->n);
    RETURN(nullptr);
  }
  if (ntest < 1) RETURN(nullptr);
  THD_perm_result *res = THD_perm_result_new(ntest, set->nperm);
  if (res == nullptr) {
    ERROR_message("Freedman-Lane: cannot allocate results");
    RETURN(nullptr);
  }
  res->dof = glm->dof;
  res->ftest = glm->ftest;
  // An F statistic is never negative, so its test is one-sided whatever the caller asked for.
  res->one_sided = glm->ftest ? 1 : one_sided;
  const bool abs_stat = !res->one_sided;
  const int nperm = set->nperm, Q = glm->nnuis;
  for (int j = 0; j < nperm; j++) res->max_null[j] = -FLT_MAX;
  std::vector<float> rowmax;
  std::vector<double> y, f, e, ys, scratch, gq;
  bool ok = true;
  try {
    rowmax.assign((size_t)nperm, -FLT_MAX);
    y.resize((size_t)n);
    f.resize((size_t)n);
    e.resize((size_t)n);
    ys.resize((size_t)n);
    scratch.resize((size_t)glm->ncol + glm->ncon);
    gq.resize((size_t)(Q > 0 ? Q : 1));
  } catch (const std::bad_alloc &) {
    ok = false;  // every test is skipped; the result is still finished
  }
  for (int t = 0; t < ntest; t++) {
    if (ok && (mask == nullptr || mask[t] != 0)) {
      for (int i = 0; i < n; i++) y[i] = data[i][t];
      if (Q > 0) {
        for (int q = 0; q < Q; q++) {
          double s = 0.0;
          for (int i = 0; i < n; i++) s += glm->nuis_pinv.elts[q][i] * y[i];
          gq[q] = s;
        }
        for (int i = 0; i < n; i++) {
          double s = 0.0;
          for (int q = 0; q < Q; q++) s += glm->nuis.elts[i][q] * gq[q];
          f[i] = s;
          e[i] = y[i] - s;
        }
      } else {
        for (int i = 0; i < n; i++) f[i] = 0.0, e[i] = y[i];
      }
      // The observed statistic comes from the untouched data; the draws below pass a null aux so
      // that they do not overwrite its contrast value.
      res->stat[t] = THD_perm_glm_stat(glm, y.data(), scratch.data(), &res->aux[t]);
      const float s = THD_null_reach_floor(abs_stat ? std::fabs(res->stat[t]) : res->stat[t]);  // ties count
      for (int j = 0; j < nperm; j++) {
        const int *pr = set->perm + (size_t)j * n;
        const int8_t *sg = set->sign + (size_t)j * n;
        // The sign belongs to the receiving row i, the residual to row pr[i]: f = 2, sign -1 and
        // residual 0.5 give 1.5.
        for (int i = 0; i < n; i++) ys[i] = f[i] + sg[i] * e[pr[i]];
        float v = THD_perm_glm_stat(glm, ys.data(), scratch.data(), nullptr);
        if (abs_stat) v = std::fabs(v);
        // Draw j applies the same relabeling to every test, which is what makes the maximum over
        // tests a null for the whole family.
        if (v > rowmax[j]) rowmax[j] = v;
        if (v >= s) res->exceed[t]++;
      }
    }
    if (progress != nullptr) progress(t, ntest, progress_user);
  }
  // After a failed allocation rowmax may be empty, while finish_maxima indexes nperm entries, so a
  // fresh vector takes its place.
  if (ok)
    finish_maxima(res, rowmax, mask);
  else
    finish_maxima(res, std::vector<float>((size_t)nperm, -FLT_MAX), mask);
  RETURN(res);
}

// Runs the same loop for a caller-supplied statistic, relabeling the observations themselves since
// there is no nuisance fit. stat gets a null aux on each draw and must accept it.
THD_perm_result *THD_permute_generic(float **data, int n, int ntest, const unsigned char *mask,
                                     const THD_perm_set *set, THD_perm_stat_func stat,
                                     void *stat_user, int one_sided,
                                     THD_perm_progress_func progress, void *progress_user) {
  ENTRY("THD_permute_generic");
  if (set == nullptr || data == nullptr || stat == nullptr) RETURN(nullptr);
  if (n != set->n) {
    ERROR_message("permutation: %d observations, but the relabeling set has %d", n, set->n);
    RETURN(nullptr);
  }
  if (ntest < 1) RETURN(nullptr);
  THD_perm_result *res = THD_perm_result_new(ntest, set->nperm);
  if (res == nullptr) RETURN(nullptr);
  res->dof = -1;
  res->one_sided = one_sided;
  const int nperm = set->nperm;
  for (int j = 0; j < nperm; j++) res->max_null[j] = -FLT_MAX;
  std::vector<float> rowmax((size_t)nperm, -FLT_MAX), y, ys;
  bool ok = true;
  try {
    y.resize((size_t)n);
    ys.resize((size_t)n);
  } catch (const std::bad_alloc &) {
    ok = false;
  }
  for (int t = 0; t < ntest; t++) {
    if (ok && (mask == nullptr || mask[t] != 0)) {
      for (int i = 0; i < n; i++) y[i] = data[i][t];
      res->stat[t] = stat(y.data(), n, &res->aux[t], stat_user);
      const float s = THD_null_reach_floor(one_sided ? res->stat[t] : std::fabs(res->stat[t]));  // ties count
      for (int j = 0; j < nperm; j++) {
        THD_perm_set_apply(set, j, y.data(), ys.data());
        float v = stat(ys.data(), n, nullptr, stat_user);
        if (!one_sided) v = std::fabs(v);
        if (v > rowmax[j]) rowmax[j] = v;
        if (v >= s) res->exceed[t]++;
      }
    }
    if (progress != nullptr) progress(t, ntest, progress_user);
  }
  finish_maxima(res, rowmax, mask);
  RETURN(res);
}

// Splits X into a part carrying the contrasts L, which is X D L' (L D L')^-1 with D = (X'X)^-1,
// and a basis for the rest. Returns 1 on success, else 0; X_int may already be filled when a later
// step fails.
int THD_perm_partition_design(matrix *X_int, matrix *X_nuis, matrix X, matrix L) {
  ENTRY("THD_perm_partition_design");
  if (X.rows < 1 || L.rows < 1 || X.mat == nullptr || L.mat == nullptr || X_int == nullptr ||
      X_nuis == nullptr)
    RETURN(0);
  if (L.cols != X.cols) {
    ERROR_message("design partition: contrast has %d columns but design has %d", L.cols, X.cols);
    RETURN(0);
  }
  Mat D;
  if (matrix_psinv(X, &D.m, nullptr) != 0 || !nonempty(D.m)) RETURN(0);
  Mat Lt, XD, XDLt, LD, LDLt, inv;
  matrix_transpose(L, &Lt.m);
  if (!matrix_multiply(X, D.m, &XD.m) || !matrix_multiply(XD.m, Lt.m, &XDLt.m) ||
      !matrix_multiply(L, D.m, &LD.m) || !matrix_multiply(LD.m, Lt.m, &LDLt.m))
    RETURN(0);
  if (!matrix_inverse_scaled(LDLt.m, &inv.m) && matrix_psinv(LDLt.m, nullptr, &inv.m) != 0) RETURN(0);
  if (!nonempty(inv.m)) RETURN(0);
  if (!matrix_multiply(XDLt.m, inv.m, X_int)) RETURN(0);
  // Nuisance part: X (I - P), P = L' pinv(L') the projector on L's row space.
  Mat pLt, Pm, IP, XIP;
  if (matrix_psinv(Lt.m, nullptr, &pLt.m) != 0 || !nonempty(pLt.m)) RETURN(0);
  if (!matrix_multiply(Lt.m, pLt.m, &Pm.m) || !matrix_identity(X.cols, &IP.m)) RETURN(0);
  // IP becomes I - P, which takes L's directions out of X: for two columns and L = (1, 0) only the
  // second column survives.
  for (int i = 0; i < X.cols; i++)
    for (int j = 0; j < X.cols; j++) IP.m.elts[i][j] -= Pm.m.elts[i][j];
  if (!matrix_multiply(X, IP.m, &XIP.m)) RETURN(0);
  // The product still has X.cols columns but has lost L's directions; the basis drops the
  // dependent ones, leaving one column in that example.
  const int rank = THD_perm_column_basis(X_nuis, XIP.m);
  if (rank == 0) RETURN(0);
  if (rank < X.cols)
    INFO_message("design partition: nuisance space reduced from %d columns to a rank-%d basis",
                 X.cols, rank);
  RETURN((nonempty(*X_int) && nonempty(*X_nuis)) ? 1 : 0);
}
