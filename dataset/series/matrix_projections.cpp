/*
 * Turns pseudo-inverse, SVD and eigenvalue routines into operations on float images. The
 * projection calls share one helper that multiplies A by its pseudo-inverse, while the spectrum
 * functions work either from the SVD of A or from the eigenvalues of its scaled Gram matrix. Each
 * public function checks its images with is_float before touching pixels, and the detrending
 * overwrites its first argument instead of building a new image. Two process-wide flags keep the
 * breakdown messages from repeating.
 */
#include "dataset/series/matrix_projections.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dataset/series/matrix.h"
#include "numeric/covariance.h"
#include "numeric/svd_check.h"
#include "numeric/symeig.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Set at the first breakdown of each kind, so its message appears once per process; later
// breakdowns give the same return value silently.
bool pair_error_shown = false;
bool svprod_error_shown = false;

bool is_float(const MRI_IMAGE *im) { return im != nullptr && im->kind == MRI_float && im->data != nullptr; }

float *F(MRI_IMAGE *im) { return MRI_FLOAT_PTR(im); }

// Singular values of A (n of them) in the SVD's order; false on bad input.
bool singular_values(MRI_IMAGE *A, std::vector<double> *s) {
  // Rows are nx and columns ny. The SVD works on a double copy, and s is sized and zeroed
  // beforehand so that it holds n entries whatever svd_double reports.
  const int m = A->nx, n = A->ny;
  std::vector<double> a(size_t(m) * size_t(n));
  const float *av = F(A);
  for (size_t i = 0; i < a.size(); i++) a[i] = av[i];
  s->assign(size_t(n), 0.0);
  return svd_double(m, n, a.data(), s->data(), nullptr, nullptr) >= 0;
}

// With pinv_out set, the pseudo-inverse passes to the caller even when the product that follows
// fails, so the caller must free it in that case too.
MRI_IMAGE *projection(MRI_IMAGE *A, int pout, MRI_IMAGE **pinv_out) {
  MRI_IMAGE *Ap = mri_matrix_psinv(A, nullptr, 0.0f);
  if (Ap == nullptr) return nullptr;
  MRI_IMAGE *R = mri_matrix_mult(A, Ap);
  if (pinv_out != nullptr)
    *pinv_out = Ap;
  else
    mri_free(Ap);
  if (R == nullptr) return nullptr;
  // Forms I - R in place by taking 1 off the diagonal and negating everything: a diagonal 0.25
  // becomes -0.75 and then 0.75, an off-diagonal 0.5 becomes -0.5.
  if (pout) {
    const int m = R->nx;
    float *r = F(R);
    for (int i = 0; i < m; i++) r[i + i * m] -= 1.0f;
    for (int i = 0; i < m * R->ny; i++) r[i] = -r[i];
  }
  return R;
}

}  // namespace

MRI_IMAGE *mri_matrix_ortproj(MRI_IMAGE *A, int pout) {
  ENTRY("mri_matrix_ortproj");
  if (!is_float(A)) RETURN(nullptr);
  RETURN(projection(A, pout, nullptr));
}

MRI_IMARR *mri_matrix_psinv_ortproj(MRI_IMAGE *A, int pout) {
  ENTRY("mri_matrix_psinv_ortproj");
  if (!is_float(A)) RETURN(nullptr);
  MRI_IMAGE *Ap = nullptr;
  MRI_IMAGE *R = projection(A, pout, &Ap);
  // Ap is still null if the pseudo-inverse failed, and set if the multiplication did.
  if (R == nullptr) {
    if (Ap != nullptr) mri_free(Ap);
    RETURN(nullptr);
  }
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, Ap);
  mri_imarr_add(arr, R);
  RETURN(arr);
}

// Scales the columns of X to unit length by a diagonal D, takes the SVD U S V' of X D, and undoes
// the scaling at the end: the pseudo-inverse is D V S+ U' and the inverse of X'X is D V (S+)^2 V'
// D.
MRI_IMARR *mri_matrix_psinv_pair(MRI_IMAGE *X, float alpha) {
  ENTRY("mri_matrix_psinv_pair");
  if (!is_float(X)) RETURN(nullptr);
  const int m = X->nx, n = X->ny;
  if (m < 1 || n < 1) RETURN(nullptr);
  const float *x = F(X);
  // One column needs no SVD, and alpha plays no part: x = (3, 4) has x'x = 25, so P is (0.12,
  // 0.16) and Q is 0.04.
  if (n == 1) {
    double s = 0.0;
    for (int i = 0; i < m; i++) s += double(x[i] * x[i]);
    MRI_IMAGE *P = mri_new(1, m, MRI_float), *Q = mri_new(1, 1, MRI_float);
    if (s > 0.0) {
      const double inv = 1.0 / s;
      for (int i = 0; i < m; i++) F(P)[i] = float(double(x[i]) * inv);
      F(Q)[0] = float(inv);
    }
    MRI_IMARR *arr = mri_imarr_new();
    mri_imarr_add(arr, P);
    mri_imarr_add(arr, Q);
    RETURN(arr);
  }
  STATUS("copy matrix");
  const double al = alpha > 0.0f ? double(alpha) : 1e-12;
  const size_t mm = size_t(m), nn = size_t(n);
  std::vector<double> A(mm * nn), d(nn), V(nn * nn), U(mm * nn), s(nn);
  for (size_t i = 0; i < A.size(); i++) A[i] = x[i];
  STATUS("scale matrix");
  for (int j = 0; j < n; j++) {
    double sum = 0.0;
    for (int i = 0; i < m; i++) sum += A[size_t(i + j * m)] * A[size_t(i + j * m)];
    // An all-zero column gets scale 0 instead of a division by zero, which also makes its row in P
    // and its row and column in Q zero.
    d[size_t(j)] = sum > 0.0 ? 1.0 / std::sqrt(sum) : 0.0;
    if (d[size_t(j)] > 0.0)
      for (int i = 0; i < m; i++) A[size_t(i + j * m)] *= d[size_t(j)];
  }
  STATUS("SVD");
  svd_double(m, n, A.data(), s.data(), U.data(), V.data());
  double smax = 0.0;
  for (double v : s) smax = std::max(smax, v);
  if (smax <= 0.0) {
    if (!pair_error_shown) ERROR_message("SVD fails in mri_matrix_psinv_pair()!\n");
    pair_error_shown = true;
    RETURN(nullptr);
  }
  // The ridge is at least a tiny fraction of the largest squared singular value and is positive,
  // so a zero singular value maps to 0 while a large v maps to nearly 1/v.
  const double delta = std::max(al, 1e-12 * smax * smax);
  for (double &v : s) {
    if (v < 0.0) v = 0.0;
    v = v / (v * v + delta);
  }
  STATUS("psinv from SVD");
  MRI_IMAGE *P = mri_new(n, m, MRI_float);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      double sum = 0.0;
      for (int k = 0; k < n; k++) sum += s[size_t(k)] * V[size_t(i + k * n)] * U[size_t(j + k * m)];
      F(P)[i + j * n] = float(d[size_t(i)] * sum);
    }
  STATUS("inv[XtX] from SVD");
  // s already holds the damped reciprocals, so squaring gives the weights for the inverse of X'X.
  // P has to be finished before this step.
  for (double &v : s) v = v * v;
  MRI_IMAGE *Q = mri_new(n, n, MRI_float);
  for (int i = 0; i < n; i++)
    for (int j = 0; j <= i; j++) {
      double sum = 0.0;
      for (int k = 0; k < n; k++) sum += s[size_t(k)] * V[size_t(i + k * n)] * V[size_t(j + k * n)];
      const float q = float(d[size_t(i)] * d[size_t(j)] * sum);
      F(Q)[i + j * n] = q;
      F(Q)[j + i * n] = q;
    }
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, P);
  mri_imarr_add(arr, Q);
  RETURN(arr);
}

MRI_IMAGE *mri_matrix_svals(MRI_IMAGE *A) {
  ENTRY("mri_matrix_svals");
  if (!is_float(A)) RETURN(nullptr);
  const int n = A->ny;
  MRI_IMAGE *out = mri_new(n, 1, MRI_float);
  if (A->nx == 1 && n == 1) {
    F(out)[0] = std::fabs(F(A)[0]);
    RETURN(out);
  }
  std::vector<double> s;
  singular_values(A, &s);
  for (int i = 0; i < n; i++) F(out)[i] = float(s[size_t(i)]);
  RETURN(out);
}

MRI_IMAGE *mri_matrix_svprod(MRI_IMAGE *A, int uselog) {
  ENTRY("mri_matrix_svprod");
  if (!is_float(A)) RETURN(nullptr);
  // Allocated first because a breakdown returns it with no value written.
  MRI_IMAGE *out = mri_new(1, 1, MRI_float);
  std::vector<double> s;
  if (A->nx == 1 && A->ny == 1) {
    // The single singular value |a|: only its logarithm of a zero is a breakdown.
    const double a = std::fabs(double(F(A)[0]));
    if (!uselog) {
      F(out)[0] = float(a);
      RETURN(out);
    }
    s.assign(1, a);
  } else {
    singular_values(A, &s);
  }
  double smax = 0.0;
  for (double v : s) smax = std::max(smax, v);
  if (smax <= 0.0) {
    if (!svprod_error_shown) ERROR_message("SVD fails in mri_matrix_svprod()!\n");
    svprod_error_shown = true;
    RETURN(out);
  }
  // Zero values are skipped, so 3, 2, 0 gives 6, or log 6 (about 1.79) with uselog.
  double r = uselog ? 0.0 : 1.0;
  for (double v : s) {
    if (v <= 0.0) continue;
    if (uselog)
      r += std::log(v);
    else
      r *= v;
  }
  F(out)[0] = float(r);
  RETURN(out);
}

// Works through A'A scaled to a unit diagonal, whose eigenvalues are the squared singular values
// of the scaled A. Two identical non-zero columns give eigenvalues 0 and 2, hence 0 and about
// 1.414.
MRI_IMAGE *mri_matrix_singvals(MRI_IMAGE *A) {
  ENTRY("mri_matrix_singvals");
  if (!is_float(A)) RETURN(nullptr);
  const int m = A->nx, n = A->ny;
  const float *a = F(A);
  const size_t nn = size_t(n);
  std::vector<double> G(nn * nn, 0.0), e(nn);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double sum = 0.0;
      for (int k = 0; k < m; k++) sum += double(a[k + i * m] * a[k + j * m]);
      G[size_t(i + j * n)] = sum;
    }
  for (int i = 0; i < n; i++) {
    const double g = G[size_t(i + i * n)];
    e[size_t(i)] = g > 0.0 ? 1.0 / std::sqrt(g) : 1.0;
  }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) G[size_t(i + j * n)] *= e[size_t(i)] * e[size_t(j)];
  std::vector<double> lam(nn);
  symeigval_double(n, G.data(), lam.data());
  MRI_IMAGE *out = mri_new(n, 1, MRI_float);
  // Rounding can push a zero eigenvalue slightly negative, which would make the square root NaN.
  for (int i = 0; i < n; i++) F(out)[i] = lam[size_t(i)] > 0.0 ? float(std::sqrt(lam[size_t(i)])) : 0.0f;
  RETURN(out);
}

MRI_IMAGE *mri_matrix_pcvector(MRI_IMAGE *A) {
  ENTRY("mri_matrix_pcvector");
  if (!is_float(A)) RETURN(nullptr);
  MRI_IMAGE *out = mri_new(A->nx, 1, MRI_float);
  if (first_principal_vectors(A->nx, A->ny, F(A), 1, nullptr, F(out)) <= 0) {
    mri_free(out);
    RETURN(nullptr);
  }
  RETURN(out);
}

void mri_matrix_detrend(MRI_IMAGE *X, MRI_IMAGE *R, MRI_IMAGE *P) {
  ENTRY("mri_matrix_detrend");
  if (!is_float(X) || !is_float(R) || !is_float(P)) EXRETURN;
  const int N = X->nx, c = X->ny, k = R->ny;
  if (R->nx != N || P->nx != k || P->ny != N) EXRETURN;
  float *x = F(X);
  const float *r = F(R), *p = F(P);
  std::vector<float> b(static_cast<size_t>(k));
  for (int col = 0; col < c; col++) {
    float *xc = x + size_t(col) * size_t(N);
    // All k coefficients are computed before the column changes, since each needs the original
    // data. With R a column of three ones and P three entries of 1/3, (1, 2, 6) has coefficient 3
    // and becomes (-2, -1, 3).
    for (int j = 0; j < k; j++) {
      float sum = 0.0f;
      for (int i = 0; i < N; i++) sum += p[j + i * k] * xc[i];
      b[size_t(j)] = sum;
    }
    for (int j = 0; j < k; j++)
      for (int i = 0; i < N; i++) xc[i] -= r[i + j * N] * b[size_t(j)];
  }
  EXRETURN;
}
