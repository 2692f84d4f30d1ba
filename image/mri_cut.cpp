// Cutting rectangles and boxes out of images (raw bytes, any kind).
#include "image/mri_cut.h"

#include <cstring>

#include "image/mri_internal.h"
#include "runtime/trace.h"

MRI_IMAGE *mri_cut_2D(MRI_IMAGE *im, int xa, int xb, int ya, int yb) {
  ENTRY("mri_cut_2D");
  // The bounds are checked against this image's own size, so the copy loop needs no further tests.
  if (im == nullptr || xa < 0 || xb >= im->nx || xb < xa || ya < 0 || yb >= im->ny || yb < ya)
    RETURN(nullptr);
  auto *par = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (par == nullptr) RETURN(nullptr);

  const int nxout = xb - xa + 1, nyout = yb - ya + 1;
  MRI_IMAGE *out = mri_internal::new_like_kind(nxout, nyout, 1, 1, 1, 1, 1, im->kind, im->vdim);
  auto *qar = static_cast<uint8_t *>(mri_data_pointer(out));
  const size_t ps = static_cast<size_t>(im->pixel_size);
  const size_t rowbytes = ps * static_cast<size_t>(nxout);
  for (int y = ya; y <= yb; ++y) {
    // The source starts xa pixels into row y: with nx 10, xa 2 and y 3 that is pixel 32. The
    // output rows are packed one after another, so qar only moves forward.
    std::memcpy(qar, par + ps * (static_cast<size_t>(xa) + static_cast<size_t>(im->nx) * y), rowbytes);
    qar += rowbytes;
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

int mri_cut_many_2D(MRI_IMARR *arr, int xa, int xb, int ya, int yb) {
  ENTRY("mri_cut_many_2D");
  // Only what is wrong for every image is refused here. Whether xb and yb fit depends on each
  // image's size, so mri_cut_2D decides that and a misfit adds to nbad.
  if (arr == nullptr || xa < 0 || ya < 0 || xb < xa || yb < ya) RETURN(-1);
  int nbad = 0;
  for (int i = 0; i < arr->num; ++i) {
    MRI_IMAGE *cut = mri_cut_2D(arr->imarr[i], xa, xb, ya, yb);
    if (cut == nullptr) { ++nbad; continue; }
    // The old image is freed only once its cut exists, so a failed cut leaves the entry usable.
    // Pointers that a caller still holds to a replaced image become invalid.
    mri_free(arr->imarr[i]);
    arr->imarr[i] = cut;
  }
  RETURN(nbad);
}

MRI_IMAGE *mri_cut_3D(MRI_IMAGE *im, int xa, int xb, int ya, int yb, int za, int zb) {
  ENTRY("mri_cut_3D");
  if (im == nullptr) RETURN(nullptr);
  // Low bounds are only raised and high bounds only lowered. With nx 64, -5..70 becomes 0..63,
  // while 70..80 becomes 70..63 and is caught as empty below.
  if (xa < 0) xa = 0;
  if (ya < 0) ya = 0;
  if (za < 0) za = 0;
  if (xb >= im->nx) xb = im->nx - 1;
  if (yb >= im->ny) yb = im->ny - 1;
  if (zb >= im->nz) zb = im->nz - 1;
  if (xb < xa || yb < ya || zb < za) RETURN(nullptr);
  auto *par = static_cast<const uint8_t *>(mri_data_pointer(im));
  if (par == nullptr) RETURN(nullptr);

  const int nxout = xb - xa + 1, nyout = yb - ya + 1, nzout = zb - za + 1;
  MRI_IMAGE *out = mri_internal::new_like_kind(nxout, nyout, nzout, 1, 1, 1, 1, im->kind, im->vdim);
  auto *qar = static_cast<uint8_t *>(mri_data_pointer(out));
  const size_t ps = static_cast<size_t>(im->pixel_size);
  const size_t rowbytes = ps * static_cast<size_t>(nxout);
  const size_t nx = static_cast<size_t>(im->nx), ny = static_cast<size_t>(im->ny);
  for (int z = za; z <= zb; ++z) {
    for (int y = ya; y <= yb; ++y) {
      // Rows are the longest runs that are contiguous in the source. With nx 10 and ny 8, the row
      // at xa 2, y 3, z 1 starts at pixel 2 + 10 * (3 + 8) = 112.
      std::memcpy(qar, par + ps * (static_cast<size_t>(xa) + nx * (static_cast<size_t>(y) + ny * z)),
                  rowbytes);
      qar += rowbytes;
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}
