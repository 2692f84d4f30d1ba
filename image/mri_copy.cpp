// Whole-image copy and integer enlargement by pixel replication.
#include "image/mri_copy.h"

#include <cstdlib>
#include <cstring>

#include "image/mri_internal.h"
#include "runtime/trace.h"

MRI_IMAGE *mri_internal::new_like_kind(int nx, int ny, int nz, int nt, int nu, int nv, int nw,
                                       int kind, int vdim) {
  // The size of an fvect pixel depends on its vector length, so the image is created first and
  // then given vdim by mri_adjust_fvect. A vdim below 1 is taken as 1.
  if (kind == MRI_fvect) {
    MRI_IMAGE *im = mri_new_7D_generic(nx, ny, nz, nt, nu, nv, nw, kind, 0);
    mri_adjust_fvect(im, vdim > 0 ? vdim : 1);
    return im;
  }
  return mri_new_7D_generic(nx, ny, nz, nt, nu, nv, nw, kind, 1);
}

MRI_IMAGE *mri_copy(MRI_IMAGE *im) {
  ENTRY("mri_copy");
  if (im == nullptr) RETURN(nullptr);
  MRI_IMAGE *out = mri_internal::new_like_kind(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv,
                                               im->nw, im->kind, im->vdim);
  const void *src = mri_data_pointer(im);
  if (src != nullptr) {
    std::memcpy(out->data, src, static_cast<size_t>(im->pixel_size) * static_cast<size_t>(im->nvox));
  } else {
    // Dropping the new pixel block keeps a source without pixels distinguishable from one full of
    // zeros: the copy has null data too.
    std::free(out->data);
    out->data = nullptr;
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

MRI_IMAGE *mri_expand(int nup, MRI_IMAGE *im) {
  ENTRY("mri_expand");
  if (nup < 1 || im == nullptr || im->nz > 1) RETURN(nullptr);
  // This path also keeps dimensions beyond the second, while the enlargement below always produces
  // a single plane.
  if (nup == 1) RETURN(mri_copy(im));
  auto *par = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (par == nullptr) RETURN(nullptr);

  const int nx = im->nx, ny = im->ny;
  // The products are formed in 64 bits so that each side can be checked against the limit before
  // it is narrowed to int.
  const int64_t nxup64 = static_cast<int64_t>(nx) * nup, nyup64 = static_cast<int64_t>(ny) * nup;
  if (nxup64 > MRI_MAX_NVOX || nyup64 > MRI_MAX_NVOX) RETURN(nullptr);
  const int nxup = static_cast<int>(nxup64), nyup = static_cast<int>(nyup64);
  MRI_IMAGE *out = mri_internal::new_like_kind(nxup, nyup, 1, 1, 1, 1, 1, im->kind, im->vdim);
  auto *qar = static_cast<uint8_t *>(mri_data_pointer(out));
  const size_t ps = static_cast<size_t>(im->pixel_size);
  for (int j = 0; j < nyup; ++j) {
    // Integer division picks the source row and column. With nup 3, output row 7 reads input row
    // 2, and output columns 3..5 all read input column 1.
    const uint8_t *prow = par + ps * static_cast<size_t>(nx) * static_cast<size_t>(j / nup);
    uint8_t *qrow = qar + ps * static_cast<size_t>(nxup) * static_cast<size_t>(j);
    for (int i = 0; i < nxup; ++i)
      std::memcpy(qrow + ps * static_cast<size_t>(i), prow + ps * static_cast<size_t>(i / nup), ps);
  }
  mri_copy_aux(out, im);
  RETURN(out);
}
