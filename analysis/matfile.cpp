/*
 * Moves square matrices between 1D text files and row-major THD_rdm records, using a column-major
 * MRI_IMAGE as the go-between in both directions. The reader checks shape first, then that
 * off-diagonal entries are finite and symmetric, and on failure frees what it holds and returns
 * null. The reason stays in one file-wide string until the next read; the writer reports through a
 * warning instead.
 */
#include "analysis/matfile.h"

#include <cmath>

#include "analysis/failure_text.h"
#include "image/mri_image.h"
#include "image/files/mri_read_1D.h"
#include "image/files/mri_write.h"
#include "runtime/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string last_error;

// Keeps the failure text for THD_rdm_read_error; always null.
std::nullptr_t fail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::nullptr_t fail(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  failure_text_set(last_error, fmt, ap);
  va_end(ap);
  return nullptr;
}

}  // namespace

// The pointer refers to the shared string, so copy the text before another read changes it. It is
// empty after a successful read.
const char *THD_rdm_read_error(void) { return last_error.c_str(); }

// An expected_n of 0 or less accepts any size. The caller owns the returned matrix and releases it
// with THD_rdm_free.
THD_rdm *THD_rdm_read_1D(const char *path, int expected_n) {
  last_error.clear();
  const char *name = path ? path : "(null)";
  MRI_IMAGE *im = (path != nullptr) ? mri_read_1D(path) : nullptr;
  if (im == nullptr) return fail("can't read matrix file '%s'", name);
  const int rows = im->nx, cols = im->ny;
  if (rows != cols) {
    mri_free(im);
    return fail("matrix file '%s' is %d x %d, but must be square", name, rows, cols);
  }
  if (expected_n > 0 && expected_n != rows) {
    mri_free(im);
    return fail("matrix file '%s' is %d x %d, but %d x %d is needed here", name, rows, cols,
               expected_n, expected_n);
  }
  THD_rdm *r = THD_rdm_new(rows);
  if (r == nullptr) {
    mri_free(im);
    return fail("cannot allocate matrix read from '%s'", name);
  }
  const int n = rows;
  const float *v = static_cast<const float *>(mri_data_pointer(im));
  // The image holds row i, column j at i + j*n, whereas mat holds it at i*n + j.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) r->mat[(size_t)i * n + j] = v[i + (size_t)j * n];
  mri_free(im);

  float mag = 0.0f, asym = 0.0f;
  int ai = -1, aj = -1;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      const float a = r->mat[(size_t)i * n + j], b = r->mat[(size_t)j * n + i];
      if (!std::isfinite(a) || !std::isfinite(b)) {
        THD_rdm_free(r);
        return fail(
            "matrix file '%s' has a non-finite entry at (%d,%d); RSA\n"
            "       needs finite similarities/distances",
            name, i + 1, j + 1);
      }
      if (std::fabs(a) > mag) mag = std::fabs(a);
      if (std::fabs(b) > mag) mag = std::fabs(b);
      const float d = std::fabs(a - b);
      if (d > asym) {
        asym = d;
        ai = i;
        aj = j;
      }
    }
  // The tolerance grows with the largest off-diagonal magnitude: 2e-5 when that is 1, 1e-3 when it
  // is 99. The added 1 keeps it above zero for tiny matrices. Smaller differences are accepted and
  // left unaveraged.
  if (ai >= 0 && asym > (mag + 1.0f) * 1e-5f) {
    // Copied out before the free because the message still prints them.
    const double a = r->mat[(size_t)ai * n + aj], b = r->mat[(size_t)aj * n + ai];
    THD_rdm_free(r);
    return fail(
        "matrix file '%s' is not symmetric: (%d,%d)=%.8g but (%d,%d)=%.8g\n"
        "       (differ by %.3g).  RSA relabels rows AND columns together, so an\n"
        "       asymmetric matrix gives a wrong permutation null.  Symmetrize it\n"
        "       (e.g. 0.5*(M+M')) before use.",
        name, ai + 1, aj + 1, a, aj + 1, ai + 1, b, (double)asym);
  }
  return r;
}

// Returns 1 on success and 0 on failure; a null matrix gives 0 without a warning.
int THD_rdm_write_1D(const char *path, const THD_rdm *rdm) {
  if (rdm == nullptr || rdm->mat == nullptr) return 0;
  const int n = rdm->n;
  MRI_IMAGE *im = mri_new(n, n, MRI_float);
  int ok = 0;
  if (im != nullptr) {
    float *v = static_cast<float *>(mri_data_pointer(im));
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) v[i + (size_t)j * n] = rdm->mat[(size_t)i * n + j];
    ok = mri_write_1D(path, im);
    mri_free(im);
  }
  // ok is still 0 if the image could not be allocated, so that case warns here too.
  if (!ok) {
    WARNING_message("can't write matrix file %s", path ? path : "(null)");
    return 0;
  }
  return 1;
}
