/*
 * Fits a dissimilarity vector jointly on several model vectors by least squares, with every vector
 * standardised first so the coefficients need no intercept. One path solves a single fit in one
 * call; the other stores the pseudo-inverse in a design object, so many data vectors can be fitted
 * with a dot product per column. Both borrow buffers from the caller's work object, which
 * therefore cannot serve two calls at once. The remaining functions fill a design column by
 * column, take the other columns out of a vector, and compare the models pairwise.
 */
#include "analysis/joint_regression.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/rdm_compare.h"
#include "analysis/rdm_vector.h"
#include "dataset/series/matrix.h"
#include "image/mri_image.h"

// Shifts v to mean 0 and scales it by the deviation over P (not P - 1), so its squares sum to P:
// 1, 2, 3 becomes about -1.225, 0, 1.225. A constant vector becomes all zeros and returns 0; an
// empty one returns 1 untouched.
int THD_vec_standardize(int P, float *v) {
  if (P <= 0) return 1;
  float s = 0.0f;
  for (int k = 0; k < P; k++) s += v[k];
  const float mean = s / (float)P;
  float ss = 0.0f;
  for (int k = 0; k < P; k++) {
    const float d = v[k] - mean;
    ss += d * d;
  }
  const float sd = std::sqrt(ss / (float)P);
  if (sd <= 0.0f) {
    for (int k = 0; k < P; k++) v[k] = 0.0f;
    return 0;
  }
  for (int k = 0; k < P; k++) v[k] = (v[k] - mean) / sd;
  return 1;
}

// Pseudo-inverse of the row-major m x k matrix mat, written row-major as k x m. Returns 0 with out
// untouched when an image cannot be made or the inversion fails.
int THD_float_psinv(int m, int k, const float *mat, float *out) {
  MRI_IMAGE *im = mri_new(m, k, MRI_float);
  if (im == nullptr) return 0;
  float *a = static_cast<float *>(mri_data_pointer(im));
  // The image stores columns contiguously, so the copy transposes the layout: with m = 3 and k =
  // 2, row 1, column 0 moves from mat[2] to a[1].
  for (int i = 0; i < m; i++)
    for (int j = 0; j < k; j++) a[i + (size_t)j * m] = mat[(size_t)i * k + j];
  MRI_IMAGE *pi = mri_matrix_psinv(im, nullptr, 0.0f);
  mri_free(im);
  if (pi == nullptr) return 0;
  const float *b = static_cast<const float *>(mri_data_pointer(pi));
  // The result is k x m, again by columns, and goes back to rows: with m = 3 and k = 2, entry (1,
  // 0) moves from b[1] to out[3]. Each output row is then contiguous, as dot needs.
  for (int j = 0; j < k; j++)
    for (int i = 0; i < m; i++) out[(size_t)j * m + i] = b[j + (size_t)i * k];
  mri_free(pi);
  return 1;
}

namespace {

// Ranking must come before standardising, since ranks would discard the scaling.
void prepare(int P, float *v, int rank_mode) {
  if (rank_mode == 1) THD_rdm_rank(P, v, v);
  THD_vec_standardize(P, v);
}

// Standardised columns of K vectors into the P x K row-major design.
void build_design(int P, int K, const float *const *cols, int rank_mode, float *scr,
                  float *design) {
  for (int k = 0; k < K; k++) {
    std::memcpy(scr, cols[k], sizeof(float) * (size_t)P);
    prepare(P, scr, rank_mode);
    for (int p = 0; p < P; p++) design[(size_t)p * K + k] = scr[p];
  }
}

float dot(int P, const float *a, const float *b) {
  float s = 0.0f;
  for (int p = 0; p < P; p++) s += a[p] * b[p];
  return s;
}

}  // namespace

// Bad arguments return 0 and leave out alone; a constant neural vector or a failed inversion
// returns 0 with out zeroed.
int THD_rdm_joint_regress(int P, const float *neural, int K, const float *const *models,
                          int rank_mode, THD_rdm_work *work, float *out) {
  if (neural == nullptr || models == nullptr || work == nullptr || out == nullptr) return 0;
  if (P < 3 || K < 1 || (rank_mode != 1 && rank_mode != 2) || work->npair < P || work->ncap < K)
    return 0;
  for (int k = 0; k < K; k++)
    if (models[k] == nullptr) return 0;
  float *y = work->vec[0];
  std::memcpy(y, neural, sizeof(float) * (size_t)P);
  if (rank_mode == 1) THD_rdm_rank(P, y, y);
  if (!THD_vec_standardize(P, y)) {
    for (int k = 0; k < K; k++) out[k] = 0.0f;
    return 0;
  }
  // The scratch is vec[1] because vec[0] still holds y.
  build_design(P, K, models, rank_mode, work->vec[1], work->xcol);
  if (!THD_float_psinv(P, K, work->xcol, work->pcol)) {
    for (int k = 0; k < K; k++) out[k] = 0.0f;
    return 0;
  }
  // With one model, row 0 of the inverse is x / P, so the coefficient is the correlation of x and
  // y.
  for (int k = 0; k < K; k++) out[k] = dot(P, work->pcol + (size_t)k * P, y);
  return 1;
}

// The caller owns the result and releases it with THD_rdm_design_free. It keeps no pointer into
// work or cols.
THD_rdm_design *THD_rdm_design_new(int P, int K, const float *const *cols, int rank_mode,
                                   THD_rdm_work *work) {
  if (P < 3 || cols == nullptr || work == nullptr || K < 1 || work->npair < P ||
      (rank_mode != 1 && rank_mode != 2) || work->ncap < K)
    return nullptr;
  for (int k = 0; k < K; k++)
    if (cols[k] == nullptr) return nullptr;
  THD_rdm_design *d = static_cast<THD_rdm_design *>(std::calloc(1, sizeof(THD_rdm_design)));
  if (d == nullptr) return nullptr;
  d->pinv = static_cast<float *>(std::malloc(sizeof(float) * (size_t)K * (size_t)P));
  if (d->pinv == nullptr) {
    std::free(d);
    return nullptr;
  }
  build_design(P, K, cols, rank_mode, work->vec[1], work->xcol);
  if (!THD_float_psinv(P, K, work->xcol, d->pinv)) {
    THD_rdm_design_free(d);
    return nullptr;
  }
  d->npair = P;
  d->ncol = K;
  d->rank_mode = rank_mode;
  return d;
}

void THD_rdm_design_free(THD_rdm_design *design) {
  if (design == nullptr) return;
  std::free(design->pinv);
  std::free(design);
}

// Applies the design's own rank_mode to the data, so both sides are prepared alike. Coefficients
// follow the order of the columns given at creation.
int THD_rdm_design_fit(const THD_rdm_design *d, const float *neural, THD_rdm_work *work,
                       float *out) {
  if (d == nullptr || neural == nullptr || work == nullptr || out == nullptr || d->pinv == nullptr)
    return 0;
  if (work->npair < d->npair || work->ncap < d->ncol) return 0;
  const int P = d->npair;
  float *y = work->vec[0];
  std::memcpy(y, neural, sizeof(float) * (size_t)P);
  if (d->rank_mode == 1) THD_rdm_rank(P, y, y);
  if (!THD_vec_standardize(P, y)) {
    for (int k = 0; k < d->ncol; k++) out[k] = 0.0f;
    return 0;
  }
  for (int k = 0; k < d->ncol; k++) out[k] = dot(P, d->pinv + (size_t)k * P, y);
  return 1;
}

// The column length is work->npair, and design must be row-major with ncols per row. A constant
// matrix leaves a column of zeros.
void THD_rdm_design_column(THD_rdm_work *work, float *design, int ncols, int col,
                           const THD_rdm *rdm, bool rank) {
  const int P = work->npair;
  float *v = work->pvec[0];
  THD_rdm_to_vector(rdm, v);
  if (rank) THD_rdm_rank(P, v, v);
  THD_vec_standardize(P, v);
  for (int p = 0; p < P; p++) design[(size_t)p * ncols + col] = v[p];
}

// Copies the design without column d into s1 (P x (T - 1)) and its pseudo-inverse into s2. d must
// lie in 0..T-1, otherwise no column is skipped and each row overruns. With T = 3 and d = 1, a row
// a, b, c becomes a, c.
int THD_design_reduce(int P, int T, const float *design, int d, float *s1, float *s2) {
  if (T <= 1) return 0;
  const int R = T - 1;
  for (int p = 0; p < P; p++) {
    int c = 0;
    for (int t = 0; t < T; t++)
      if (t != d) s1[(size_t)p * R + c++] = design[(size_t)p * T + t];
  }
  return THD_float_psinv(P, R, s1, s2);
}

// s1 and s2 don't depend on y, so one reduction serves many vectors. fit must not share storage
// with y, which is read after fit[p] is written.
void THD_design_reduced_residual(int P, int R, const float *s1, const float *s2, const float *y, float *resid,
                                 float *coef, float *fit) {
  for (int c = 0; c < R; c++) coef[c] = dot(P, s2 + (size_t)c * P, y);
  for (int p = 0; p < P; p++) {
    float s = 0.0f;
    for (int c = 0; c < R; c++) s += s1[(size_t)p * R + c] * coef[c];
    fit[p] = s;
    resid[p] = y[p] - s;
  }
}

void THD_design_residualize(int P, int T, const float *design, int d, const float *y, float *resid, float *s1,
                            float *s2, float *coef, float *fit) {
  // With no other column, or a failed inversion, nothing is removed: resid is y itself, and coef
  // and fit stay unwritten.
  if (!THD_design_reduce(P, T, design, d, s1, s2)) {
    std::memcpy(resid, y, sizeof(float) * (size_t)P);
    return;
  }
  THD_design_reduced_residual(P, T - 1, s1, s2, y, resid, coef, fit);
}

// Fills the symmetric K x K matrix out, comparing each pair once. If the buffer can't be
// allocated, out is left as it was.
void THD_rdm_model_intercorr(int K, THD_rdm *const *models, int metric, THD_rdm_work *work,
                             float *out) {
  if (K < 1 || models == nullptr || work == nullptr || out == nullptr) return;
  const int P = work->npair;
  std::vector<float> buf;
  try {
    buf.resize((size_t)K * P);
  } catch (const std::bad_alloc &) {
    return;
  }
  for (int k = 0; k < K; k++) THD_rdm_to_vector(models[k], buf.data() + (size_t)k * P);
  for (int j = 0; j < K; j++) {
    out[(size_t)j * K + j] = 1.0f;
    for (int k = j + 1; k < K; k++) {
      const float r = THD_rdm_compare(P, buf.data() + (size_t)j * P, buf.data() + (size_t)k * P,
                                      metric, work->vec[4], work->vec[5]);
      out[(size_t)j * K + k] = r;
      out[(size_t)k * K + j] = r;
    }
  }
}
