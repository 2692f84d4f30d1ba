/*
 * Computes matrix square roots by the Denman-Beavers iteration, in which Y tends to the root of A
 * and Z to its inverse. Each pass averages either matrix with the inverse of the other, and the
 * mean absolute value serves both to set the tolerance and to measure the error.
 */
#include "dataset/series/matrix_sqrt.h"

#include <cmath>

#include "dataset/series/matrix.h"
#include "image/mri_copy.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

bool is_float_matrix(const MRI_IMAGE *im) { return im != nullptr && im->kind == MRI_float; }

void free_all(MRI_IMAGE *a, MRI_IMAGE *b = nullptr, MRI_IMAGE *c = nullptr) {
  if (a != nullptr) mri_free(a);
  if (b != nullptr) mri_free(b);
  if (c != nullptr) mri_free(c);
}

}  // namespace

// Returns -1 for unusable input; a real mean cannot be negative, so callers can test the sign.
float mri_matrix_mean_abs(MRI_IMAGE *A) {
  if (!is_float_matrix(A)) return -1.0f;
  const float *a = MRI_FLOAT_PTR(A);
  const long long n = (long long)A->nx * (long long)A->ny;
  if (a == nullptr || n <= 0) return -1.0f;
  float sum = 0.0f;
  for (long long i = 0; i < n; i++) sum += std::fabs(a[i]);
  return sum / float(n);
}

MRI_IMAGE *mri_matrix_sqrt(MRI_IMAGE *A) {
  ENTRY("mri_matrix_sqrt");
  if (!is_float_matrix(A) || A->nx != A->ny || A->nx < 1 || MRI_FLOAT_PTR(A) == nullptr) RETURN(nullptr);
  const int n = A->nx;
  if (n == 1) {
    const float v = MRI_FLOAT_PTR(A)[0];
    if (v < 0.0f) RETURN(nullptr);
    MRI_IMAGE *R = mri_new(1, 1, MRI_float);
    MRI_FLOAT_PTR(R)[0] = std::sqrt(v);
    RETURN(R);
  }
  MRI_IMAGE *Z = mri_new(n, n, MRI_float);
  float *z = MRI_FLOAT_PTR(Z);
  for (int i = 0; i < n * n; i++) z[i] = 0.0f;
  const float mu = mri_matrix_mean_abs(A);
  // A zero matrix is its own root, and Z is still all zeros here.
  if (mu <= 0.0f) RETURN(Z);
  MRI_IMAGE *Y = mri_copy(A);
  for (int i = 0; i < n; i++) z[i + i * n] = 1.0f;
  // The tolerance scales with A: a mean of 2 allows a mean error of 1e-4.
  const double tol = double(mu) * 5.0e-5;
  for (int k = 0; k < 50; k++) {
    MRI_IMAGE *Yi = mri_matrix_psinv(Y, nullptr, 0.0f);
    if (Yi == nullptr) {
      ERROR_message("mri_matrix_sqrt() fails at ite=%d", k);
      free_all(Y, Z);
      RETURN(nullptr);
    }
    // Z starts as the identity, its own inverse, so the first pass can copy it.
    MRI_IMAGE *Zi = (k > 0) ? mri_matrix_psinv(Z, nullptr, 0.0f) : mri_copy(Z);
    if (Zi == nullptr) {
      ERROR_message("mri_matrix_sqrt() fails at ite=%d", k);
      free_all(Y, Z, Yi);
      RETURN(nullptr);
    }
    // Both averages use the old Y and Z, which must therefore stay alive until both are done.
    MRI_IMAGE *Yn = mri_matrix_sadd(Y, Zi, 0.5f, 0.5f);
    MRI_IMAGE *Zn = mri_matrix_sadd(Z, Yi, 0.5f, 0.5f);
    free_all(Y, Z, Yi);
    mri_free(Zi);
    if (Yn == nullptr || Zn == nullptr) {
      free_all(Yn, Zn);
      RETURN(nullptr);
    }
    if (k >= 3) {
      MRI_IMAGE *YY = mri_matrix_mult(Yn, Yn);
      MRI_IMAGE *E = (YY != nullptr) ? mri_matrix_sadd(YY, A, 1.0f, -1.0f) : nullptr;
      if (YY != nullptr) mri_free(YY);
      const float err = (E != nullptr) ? mri_matrix_mean_abs(E) : -1.0f;
      if (E != nullptr) mri_free(E);
      // The sign test keeps the -1 of a failed check from passing as a tiny error.
      if (err >= 0.0f && double(err) <= tol) {
        mri_free(Zn);
        RETURN(Yn);
      }
    }
    Y = Yn;
    Z = Zn;
  }
  free_all(Y, Z);
  RETURN(nullptr);
}

// The row-by-row fill is the transpose of the image layout. That is harmless, as the root of a
// transpose is the transpose of the root, and the result is read back the same way.
mat44 mri_matrix_sqrt_affine(mat44 M) {
  MRI_IMAGE *A = mri_new(4, 4, MRI_float);
  float *a = MRI_FLOAT_PTR(A);
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) a[r * 4 + c] = M.m[r][c];
  a[12] = 0.0f;
  a[13] = 0.0f;
  a[14] = 0.0f;
  a[15] = 1.0f;
  MRI_IMAGE *R = mri_matrix_sqrt(A);
  mat44 out;
  // Without a root, the upper three rows come back as zeros.
  const float *rv = (R != nullptr) ? MRI_FLOAT_PTR(R) : nullptr;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) out.m[r][c] = (rv != nullptr) ? rv[r * 4 + c] : 0.0f;
  out.m[3][0] = out.m[3][1] = out.m[3][2] = 0.0f;
  out.m[3][3] = 1.0f;
  mri_free(A);
  if (R != nullptr) mri_free(R);
  return out;
}
