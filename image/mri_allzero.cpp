// Zero tests, non-zero counts and column subsets.
#include "image/mri_allzero.h"

#include <cstring>

#include "image/mri_to_float.h"
#include "runtime/trace.h"

// The test reads raw bytes, not values. A float image holding only -0.0 gives 0 here because its
// sign bits are set, although mri_nonzero_count finds no non-zero value in it.
int mri_allzero(MRI_IMAGE *im) {
  if (im == nullptr) return 1;
  const auto *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) return 1;
  const size_t nb = static_cast<size_t>(im->pixel_size) * static_cast<size_t>(im->nvox);
  for (size_t i = 0; i < nb; ++i)
    if (p[i] != 0) return 0;
  return 1;
}

int64_t mri_nonzero_count_inmask(MRI_IMAGE *im, const uint8_t *mask) {
  // This early return also covers a null image and one without pixels, so the lines below can use
  // im freely.
  if (mri_allzero(im)) return 0;
  // Other kinds are counted through a temporary float image, which is freed below only when it is
  // not the caller's own.
  MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
  if (fim == nullptr) return 0;
  const auto *f = static_cast<const float *>(mri_data_pointer(fim));
  int64_t count = 0;
  if (f != nullptr) {
    for (int64_t i = 0; i < fim->nvox; ++i)
      if ((mask == nullptr || mask[i] != 0) && f[i] != 0.0f) ++count;
  }
  if (fim != im) mri_free(fim);
  return count;
}

int64_t mri_nonzero_count(MRI_IMAGE *im) { return mri_nonzero_count_inmask(im, nullptr); }

MRI_IMAGE *mri_subset_x2D(int nxout, const int *ind, MRI_IMAGE *im) {
  ENTRY("mri_subset_x2D");
  if (nxout <= 0 || ind == nullptr || im == nullptr) RETURN(nullptr);
  const auto *p = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (p == nullptr) RETURN(nullptr);
  const int nx = im->nx, ny = im->ny;
  MRI_IMAGE *out = mri_new(nxout, ny, im->kind);
  // The vector length has to match the input before the output's pixels are used, since both sides
  // are copied with the input's pixel size.
  if (im->kind == MRI_fvect) mri_adjust_fvect(out, im->vdim);
  auto *q = static_cast<uint8_t *>(mri_data_pointer(out));
  const size_t ps = static_cast<size_t>(im->pixel_size);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nxout; ++i) {
      const int c = ind[i];
      // Skipped columns keep the zeros of the new image. With nx 3 and ind {2, 2, -1} the output
      // columns are input column 2 twice, then zeros.
      if (c < 0 || c >= nx) continue;
      std::memcpy(q + ps * (static_cast<size_t>(i) + static_cast<size_t>(nxout) * j),
                  p + ps * (static_cast<size_t>(c) + static_cast<size_t>(nx) * j), ps);
    }
  mri_copy_aux(out, im);
  RETURN(out);
}
