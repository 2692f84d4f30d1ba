/*
 * Counts pixel values into equal-width bins, and pads a 2-D image with zeros to a fixed square
 * size. The histogram reduces its input to shorts or floats first, so one counting rule serves
 * every kind; the padding copies raw pixel bytes and never converts.
 */
#include "image/histogram_square_size.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "image/mri_to_float.h"
#include "image/mri_to_short.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

void mri_histogram(MRI_IMAGE *im, int init, int nbin, int *hist, float lower, float upper) {
  ENTRY("mri_histogram");
  // Written as !(lower < upper) so that a NaN bound is rejected too.
  if (im == nullptr || !(lower < upper) || nbin < 2 || hist == nullptr) EXRETURN;
  MRI_IMAGE *src = im;
  if (im->kind == MRI_byte) {
    STATUS("convert to shorts");
    src = mri_to_short(1.0, im);
  } else if (im->kind == MRI_short || im->kind == MRI_float) {
    STATUS("keep original");
  } else {
    STATUS("convert to floats");
    src = mri_to_float(im);
  }
  // The factor just under 1 keeps v == upper inside the array: with 10 bins over 0 to 100, v = 100
  // gives 9.99995 and so bin 9, not 10.
  const float scale = float(nbin) * 0.999995f / (upper - lower);
  if (DBG_trace >= 2) {
    char buf[256];
    snprintf(buf, sizeof buf, "hbot=%f htop=%f nbin=%d sbin=%f", double(lower), double(upper), nbin, double(scale));
    STATUS(buf);
  }
  // With init zero the counts add to what hist holds, so several images can share one histogram.
  if (init) memset(hist, 0, sizeof(int) * size_t(nbin));
  const int n = int(src->nvox);
  auto count = [&](float v) {
    if (v < lower || v > upper || std::isnan(v)) return;
    hist[int((v - lower) * scale)]++;
  };
  if (src->kind == MRI_float) {
    STATUS("processing floats");
    const float *f = MRI_FLOAT_PTR(src);
    for (int i = 0; i < n; i++) count(f[i]);
  } else {
    STATUS("processing shorts");
    const int16_t *s = mri_short_ptr(src);
    for (int i = 0; i < n; i++) count(float(s[i]));
  }
  // Only a converted copy is freed; the caller's image is left alone.
  if (src != im) mri_free(src);
  EXRETURN;
}

MRI_IMAGE *mri_nsize(MRI_IMAGE *im) {
  if (im == nullptr) {
    fprintf(stderr, "\n*** mri_nsize: NULL image passed as input!\n");
    return nullptr;
  }
  // a fatal stop ("** FATAL ERROR: " for "\n*** ", with the routine trace), as every fatal error is
  if (im->ny <= 1 || im->nz != 1)
    ORNU_fatal_stop(nullptr, "mri_nsize only works on 2D images!");
  // The longer side decides: 100 x 60 gives N = 128.
  const int m = im->nx > im->ny ? im->nx : im->ny;
  int N = 0;
  for (int size : {32, 64, 128, 256, 512, 1024})
    if (m <= size) {
      N = size;
      break;
    }
  if (N == 0) {
    fprintf(stderr, "\n*** mri_nsize: cannot scale up %d x %d images!\n", im->nx, im->ny);
    return nullptr;
  }
  switch (im->kind) {
    case MRI_byte: case MRI_short: case MRI_int: case MRI_float: case MRI_double: case MRI_complex: break;
    default: return nullptr;
  }
  MRI_IMAGE *out = mri_new(N, N, im->kind);
  const size_t ps = size_t(mri_kind_bytes(im->kind));
  // For 100 x 60 in 128 the offsets are 14 and 34; an odd surplus leaves the extra pixel after the
  // image. Only image rows are written below, so the zero border depends on mri_new returning
  // cleared pixels.
  const int xoff = (N - im->nx) / 2, yoff = (N - im->ny) / 2;
  const char *in = static_cast<const char *>(mri_data_pointer(im));
  char *op = static_cast<char *>(mri_data_pointer(out));
  for (int j = 0; j < im->ny; j++)
    memcpy(op + (size_t(yoff + j) * size_t(N) + size_t(xoff)) * ps, in + size_t(j) * size_t(im->nx) * ps,
           size_t(im->nx) * ps);
  mri_copy_aux(out, im);
  return out;
}
