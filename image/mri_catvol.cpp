// Concatenation of the images of an array along one axis.
#include "image/mri_catvol.h"

#include <cstring>

#include "image/mri_copy.h"
#include "runtime/trace.h"

namespace {

inline size_t bytes_of(const MRI_IMAGE *im, int64_t count) {
  return static_cast<size_t>(im->pixel_size) * static_cast<size_t>(count);
}

// Joins along x. Null entries are skipped, so the reference for ny, nz, kind and pixel size is the
// first image present; nx may differ between images.
MRI_IMAGE *cat_xx(MRI_IMARR *arr, int ibot, int itop) {
  ENTRY("mri_catvol_1D_xx");
  MRI_IMAGE *ref = nullptr;
  for (int i = ibot; i <= itop && ref == nullptr; ++i) ref = arr->imarr[i];
  if (ref == nullptr) RETURN(nullptr);
  int64_t nxout = 0;
  for (int i = ibot; i <= itop; ++i) {
    MRI_IMAGE *im = arr->imarr[i];
    if (im == nullptr) continue;
    // Calling mri_data_pointer here also reads in delayed pixels, which is why the copy loop below
    // can use im->data directly.
    if (im->ny != ref->ny || im->nz != ref->nz || im->kind != ref->kind ||
        im->pixel_size != ref->pixel_size || mri_data_pointer(im) == nullptr)
      RETURN(nullptr);
    nxout += im->nx;
  }
  // The sum is kept in 64 bits so that the limit is tested before the width is narrowed to int.
  if (nxout > MRI_MAX_NVOX) RETURN(nullptr);
  MRI_IMAGE *out = mri_new_3D(static_cast<int>(nxout), ref->ny, ref->nz, ref->kind);
  auto *q = static_cast<uint8_t *>(out->data);
  // The output is written strictly front to back: for each row of each plane, that row of every
  // image in turn. Images of nx 2 and 3 give rows of 5 values, the first 2 from the first image.
  for (int k = 0; k < ref->nz; ++k)
    for (int j = 0; j < ref->ny; ++j)
      for (int i = ibot; i <= itop; ++i) {
        MRI_IMAGE *im = arr->imarr[i];
        if (im == nullptr) continue;
        const auto *p = static_cast<const uint8_t *>(im->data);
        const size_t row = bytes_of(im, im->nx);
        std::memcpy(q, p + row * (static_cast<size_t>(j) + static_cast<size_t>(im->ny) * k), row);
        q += row;
      }
  RETURN(out);
}

// Joins along y (axis 1) or z (axis 2); null entries make the join fail.
MRI_IMAGE *cat_yz(MRI_IMARR *arr, int ibot, int itop, bool along_z) {
  ENTRY(along_z ? "mri_catvol_1D_zz" : "mri_catvol_1D_yy");
  MRI_IMAGE *ref = arr->imarr[ibot];
  if (ref == nullptr) RETURN(nullptr);
  int64_t nout = 0;
  for (int i = ibot; i <= itop; ++i) {
    MRI_IMAGE *im = arr->imarr[i];
    // nx must agree for both axes, and so must the remaining dimension that is not being joined:
    // ny for a z join, nz for a y join.
    if (im == nullptr || im->nx != ref->nx || im->kind != ref->kind ||
        im->pixel_size != ref->pixel_size || (along_z ? im->ny != ref->ny : im->nz != ref->nz) ||
        mri_data_pointer(im) == nullptr)
      RETURN(nullptr);
    nout += along_z ? im->nz : im->ny;
  }
  if (nout > MRI_MAX_NVOX) RETURN(nullptr);
  MRI_IMAGE *out = along_z ? mri_new_3D(ref->nx, ref->ny, static_cast<int>(nout), ref->kind)
                           : mri_new_3D(ref->nx, static_cast<int>(nout), ref->nz, ref->kind);
  auto *q = static_cast<uint8_t *>(out->data);
  // z varies slowest in memory, so whole volumes can simply follow one another.
  if (along_z) {
    for (int i = ibot; i <= itop; ++i) {
      MRI_IMAGE *im = arr->imarr[i];
      const size_t nb = bytes_of(im, im->nxyz);
      std::memcpy(q, im->data, nb);
      q += nb;
    }
  } else {
    // Along y the images interleave plane by plane: plane k of the output is plane k of each image
    // in turn. Images of ny 4 and 6 give planes of 10 rows.
    for (int k = 0; k < ref->nz; ++k)
      for (int i = ibot; i <= itop; ++i) {
        MRI_IMAGE *im = arr->imarr[i];
        const size_t slab = bytes_of(im, static_cast<int64_t>(im->nx) * im->ny);
        std::memcpy(q, static_cast<const uint8_t *>(im->data) + slab * static_cast<size_t>(k), slab);
        q += slab;
      }
  }
  RETURN(out);
}

}  // namespace

MRI_IMAGE *mri_catvol_1D_ab(MRI_IMARR *arr, int dir, int ibot, int itop) {
  ENTRY("mri_catvol_1D_ab");
  if (arr == nullptr || arr->num <= 0) RETURN(nullptr);
  if (ibot < 0) ibot = 0;
  if (itop >= arr->num) itop = arr->num - 1;
  // A range that is still reversed after clamping is replaced by the whole array: 3..1 in an array
  // of five images becomes 0..4.
  if (ibot > itop) { ibot = 0; itop = arr->num - 1; }
  // A single image goes through mri_copy and so keeps its auxiliary data and all its dimensions;
  // the joins below copy no auxiliary data.
  if (ibot == itop) RETURN(mri_copy(arr->imarr[ibot]));
  if (dir <= 1) RETURN(cat_xx(arr, ibot, itop));
  RETURN(cat_yz(arr, ibot, itop, dir >= 3));
}

MRI_IMAGE *mri_catvol_1D(MRI_IMARR *arr, int dir) {
  ENTRY("mri_catvol_1D");
  if (arr == nullptr || arr->num <= 0) RETURN(nullptr);
  RETURN(mri_catvol_1D_ab(arr, dir, 0, arr->num - 1));
}
