/*
 * Fits data as a weighted or unweighted sum of reference arrays by forming the normal equations,
 * factoring them by Cholesky and solving two triangular systems. lsqfit does all of this in one
 * call. For many data arrays with the same references, startup_lsqfit factors once and
 * delayed_lsqfit only builds the right-hand side and solves, so startup must come first and its
 * arrays must be passed on as it left them. The image functions check sizes and kinds, gather the
 * pixel pointers and call the array versions.
 */
#include "dataset/series/least_squares.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image/mri_to_float.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

int count_zero_refs(int veclen, int nref, float **ref) {
  int nz = 0;
  for (int k = 0; k < nref; k++) {
    bool zero = true;
    // The scan of an array ends at its first nonzero sample, so usual references cost little.
    for (int j = 0; j < veclen && zero; j++) zero = (ref[k][j] == 0.0f);
    nz += zero;
  }
  return nz;
}

// An all-zero reference would put a zero row and column in the normal matrix and a zero pivot in
// the factorization, so it is reported here by cause.
bool refs_nonzero(int veclen, int nref, float **ref) {
  const int nz = count_zero_refs(veclen, nref, ref);
  if (nz > 0) ERROR_message("%s :: %d vector%s are all 0 for data fitting", "lsqfit", nz, (nz == 1) ? "" : "s");
  return nz == 0;
}

// Normal matrix A (row-major nref x nref, both triangles).
void normal_matrix(int veclen, const float *wt, int nref, float **ref, double *A) {
  // The matrix is symmetric, so only k <= i is summed and the result stored twice. The products
  // are formed in float and widened afterwards; moving the cast would change the low-order digits
  // of the coefficients.
  for (int i = 0; i < nref; i++)
    for (int k = 0; k <= i; k++) {
      double s = 0.0;
      if (wt != nullptr)
        for (int j = 0; j < veclen; j++) s += (double)(ref[k][j] * ref[i][j] * wt[j]);
      else
        for (int j = 0; j < veclen; j++) s += (double)(ref[k][j] * ref[i][j]);
      A[i * nref + k] = A[k * nref + i] = s;
    }
}

// Cholesky in place (lower triangle); returns the failing row or -1; *bad
// receives the failing pivot sum.
int cholesky(int nref, double *A, double *bad) {
  // Rows are done top down, as each uses the finished rows above it. The matrix 4 2 / 2 5 becomes
  // the factor 2 / 1 2: 2 / 2 = 1, then sqrt(5 - 1 * 1) = 2. The upper triangle keeps its old
  // entries, which solve never reads.
  for (int i = 0; i < nref; i++) {
    for (int k = 0; k < i; k++) {
      double s = A[i * nref + k];
      for (int m = 0; m < k; m++) s -= A[i * nref + m] * A[k * nref + m];
      A[i * nref + k] = s / A[k * nref + k];
    }
    double s = A[i * nref + i];
    for (int m = 0; m < i; m++) s -= A[i * nref + m] * A[i * nref + m];
    // A pivot that is not positive means the references are linearly dependent, at least to
    // rounding, and its root could not be used as a divisor.
    if (s <= 0.0) {
      if (bad) *bad = s;
      return i;
    }
    A[i * nref + i] = std::sqrt(s);
  }
  return -1;
}

float *solve(int nref, const double *L, std::vector<double> &b) {
  // Forward substitution with L, overwriting b. With the factor 2 / 1 2 and b = (8, 12), b becomes
  // (4, 4).
  for (int i = 0; i < nref; i++) {
    double s = b[i];
    for (int k = 0; k < i; k++) s -= L[i * nref + k] * b[k];
    b[i] = s / L[i * nref + i];
  }
  // Back substitution with the transpose of L, hence the swapped index L[k * nref + i]. The (4, 4)
  // above becomes (1, 2), and 4 * 1 + 2 * 2 = 8 confirms the first equation.
  for (int i = nref - 1; i >= 0; i--) {
    double s = b[i];
    for (int k = i + 1; k < nref; k++) s -= L[k * nref + i] * b[k];
    b[i] = s / L[i * nref + i];
  }
  float *c = static_cast<float *>(malloc(sizeof(float) * nref));
  if (c == nullptr) return nullptr;
  for (int i = 0; i < nref; i++) c[i] = (float)b[i];
  return c;
}

}  // namespace

// Separates unusable arguments (-1) from a count of zero arrays; a null name makes the check
// silent.
int lsqfit_check_refs(int veclen, int nref, float **ref, const char *name) {
  if (veclen < 1 || nref < 1 || ref == nullptr) {
    if (name) ERROR_message("%s :: bad inputs for data fitting", name);
    return -1;
  }
  const int nz = count_zero_refs(veclen, nref, ref);
  if (nz > 0 && name) ERROR_message("%s :: %d vector%s are all 0 for data fitting", name, nz, (nz == 1) ? "" : "s");
  return nz;
}

float *lsqfit(int veclen, const float *data, const float *wt, int nref, float **ref) {
  // Fewer samples than references could not determine the coefficients: the normal matrix would be
  // singular.
  if (nref < 1 || veclen < nref || data == nullptr || ref == nullptr) return nullptr;
  if (!refs_nonzero(veclen, nref, ref)) return nullptr;
  // The right-hand side holds weight * reference * data, matching the single weight factor per
  // product in the normal matrix.
  std::vector<double> b((size_t)nref), A((size_t)nref * nref);
  for (int i = 0; i < nref; i++) {
    double s = 0.0;
    if (wt != nullptr)
      for (int j = 0; j < veclen; j++) s += (double)(ref[i][j] * wt[j] * data[j]);
    else
      for (int j = 0; j < veclen; j++) s += (double)(ref[i][j] * data[j]);
    b[i] = s;
  }
  normal_matrix(veclen, wt, nref, ref, A.data());
  // The result is a row number, so 0 is a failure too and success is -1.
  if (cholesky(nref, A.data(), nullptr) >= 0) return nullptr;
  return solve(nref, A.data(), b);
}

double *startup_lsqfit(int veclen, const float *wt, int nref, float **ref) {
  if (nref < 1 || veclen < nref || ref == nullptr) {
    ERROR_message("startup_lsqfit: nref=%d veclen=%d ref=%p", nref, veclen, (void *)ref);
    return nullptr;
  }
  if (!refs_nonzero(veclen, nref, ref)) return nullptr;
  double *cc = static_cast<double *>(malloc(sizeof(double) * nref * nref));
  if (cc == nullptr) {
    fprintf(stderr, "Can't malloc workspace in startup_lsqfit\n");
    return nullptr;
  }
  normal_matrix(veclen, wt, nref, ref, cc);
  double bad = 0.0;
  const int row = cholesky(nref, cc, &bad);
  if (row >= 0) {
    free(cc);
    ERROR_message("Choleski factorization failure in startup_lsqfit [row=%d sum=%g]", row, bad);
    return nullptr;
  }
  // Must follow normal_matrix, which applies the weights itself. Afterwards the plain product ref
  // * data in delayed_lsqfit already contains the weight. A second startup with weights on the
  // same arrays would weight them again.
  if (wt != nullptr)
    for (int k = 0; k < nref; k++)
      for (int j = 0; j < veclen; j++) ref[k][j] = wt[j] * ref[k][j];
  return cc;
}

// cc is the factor from startup_lsqfit, not the normal matrix. It is only read, so one factor
// serves any number of data arrays and stays the caller's to free.
float *delayed_lsqfit(int veclen, const float *data, int nref, float **ref, const double *cc) {
  if (nref < 1 || cc == nullptr || veclen < nref || ref == nullptr || data == nullptr) return nullptr;
  if (!refs_nonzero(veclen, nref, ref)) return nullptr;
  std::vector<double> b((size_t)nref);
  for (int i = 0; i < nref; i++) {
    double s = 0.0;
    for (int j = 0; j < veclen; j++) s += (double)(ref[i][j] * data[j]);
    b[i] = s;
  }
  return solve(nref, cc, b);
}

float *mri_lsqfit(MRI_IMAGE *fitim, MRI_IMARR *refim, MRI_IMAGE *wtim) {
  ENTRY("mri_lsqfit");
  if (fitim == nullptr) {
    ERROR_message("mri_lsqfit has NULL fitim");
    RETURN(nullptr);
  }
  std::vector<MRI_IMAGE *> copies;
  // Float images are used directly; only converted copies are recorded, so the caller's images are
  // never freed by done.
  auto as_float = [&](MRI_IMAGE *im) {
    if (im->kind == MRI_float) return im;
    MRI_IMAGE *f = mri_to_float(im);
    copies.push_back(f);
    return f;
  };
  // Each exit after this point passes through here to release the copies. The coefficients are a
  // separate allocation and outlive them.
  auto done = [&](float *r) {
    for (MRI_IMAGE *c : copies) mri_free(c);
    return r;
  };
  MRI_IMAGE *ffit = as_float(fitim);
  const int npix = (int)ffit->nvox;
  const float *wt = nullptr;
  if (wtim != nullptr) {
    MRI_IMAGE *fw = as_float(wtim);
    if (fw->nvox != npix) {
      ERROR_message("mri_lsqfit: MISMATCH wtim->nvox=%d npix=%d", (int)fw->nvox, npix);
      RETURN(done(nullptr));
    }
    wt = mri_float_ptr(fw);
  }
  if (refim == nullptr || refim->num < 1) {
    ERROR_message("mri_lsqfit: NULL refim");
    RETURN(done(nullptr));
  }
  const int nref = refim->num;
  std::vector<float *> refar((size_t)nref);
  for (int k = 0; k < nref; k++) {
    MRI_IMAGE *r = refim->imarr[k];
    if (r == nullptr) {
      ERROR_message("mri_lsqfit: NULL refim[%d]!", k);
      RETURN(done(nullptr));
    }
    if (r->nvox != npix) {
      ERROR_message("mri_lsqfit: MISMATCH refim[%d]!", k);
      RETURN(done(nullptr));
    }
    refar[k] = mri_float_ptr(as_float(r));
  }
  // The fit is evaluated before done runs, so the converted pixels are still there while lsqfit
  // reads them.
  RETURN(done(lsqfit(npix, mri_float_ptr(ffit), wt, nref, refar.data())));
}

double *mri_startup_lsqfit(MRI_IMARR *refim, MRI_IMAGE *wtim) {
  ENTRY("mri_startup_lsqfit");
  // Other kinds are refused here, not converted: startup_lsqfit writes the weights into the
  // reference pixels, and in a temporary copy they would be lost to the later delayed call.
  if (wtim != nullptr && wtim->kind != MRI_float) {
    ERROR_message("mri_startup_lsqfit: non-float wtim");
    RETURN(nullptr);
  }
  if (refim == nullptr || refim->num < 1) {
    ERROR_message("mri_startup_lsqfit: NULL refim");
    RETURN(nullptr);
  }
  const int nref = refim->num;
  if (refim->imarr[0] == nullptr) {
    ERROR_message("mri_startup_lsqfit: NULL refim[%d]", 0);
    RETURN(nullptr);
  }
  // The first reference sets the length that the others must match exactly; a longer weight image
  // is accepted and its tail ignored.
  const int veclen = (int)refim->imarr[0]->nvox;
  // Weights must cover every sample: fewer would be read past their end.
  if (wtim != nullptr && wtim->nvox < veclen) {
    ERROR_message("mri_startup_lsqfit: wtim has %d values, fewer than the %d samples", (int)wtim->nvox, veclen);
    RETURN(nullptr);
  }
  std::vector<float *> refar((size_t)nref);
  for (int k = 0; k < nref; k++) {
    MRI_IMAGE *r = refim->imarr[k];
    if (r == nullptr) {
      ERROR_message("mri_startup_lsqfit: NULL refim[%d]", k);
      RETURN(nullptr);
    }
    if (r->nvox != veclen) {
      ERROR_message("mri_startup_lsqfit: MISMATCH refim[%d]", k);
      RETURN(nullptr);
    }
    if (r->kind != MRI_float) {
      ERROR_message("mri_startup_lsqfit: non-float refim[%d]", k);
      RETURN(nullptr);
    }
    refar[k] = mri_float_ptr(r);
  }
  double *cc = startup_lsqfit(veclen, wtim ? mri_float_ptr(wtim) : nullptr, nref, refar.data());
  if (cc == nullptr) ERROR_message("mri_startup_lsqfit: bad call to startup_lsqfit!\a\n");
  RETURN(cc);
}

// Expects the same refim that went through mri_startup_lsqfit, because its pixels may now carry
// the weights. Refusals here return null without a message.
float *mri_delayed_lsqfit(MRI_IMAGE *fitim, MRI_IMARR *refim, const double *cc) {
  ENTRY("mri_delayed_lsqfit");
  if (fitim == nullptr || cc == nullptr || refim == nullptr || refim->num < 1 || refim->imarr[0] == nullptr)
    RETURN(nullptr);
  const int nref = refim->num;
  const int veclen = (int)refim->imarr[0]->nvox;
  // Data and references must be float images of one length; anything else
  // would be read past its end.
  if (fitim->kind != MRI_float || fitim->nvox < veclen) RETURN(nullptr);
  std::vector<float *> refar((size_t)nref);
  for (int k = 0; k < nref; k++) {
    MRI_IMAGE *r = refim->imarr[k];
    if (r == nullptr || r->kind != MRI_float || r->nvox < veclen) RETURN(nullptr);
    refar[k] = mri_float_ptr(r);
  }
  RETURN(delayed_lsqfit(veclen, mri_float_ptr(fitim), nref, refar.data(), cc));
}
