/*
 * Turns a picture read by the image library into a malloc'd RGBA buffer, flipping the row order
 * and deriving alpha from the colours.
 */
#include "viewer/colour_bar/ppm_pixels.h"

#include <cstdlib>

#include "image/files/header_image_formats.h"
#include "image/mri_image.h"
#include "surface/log/report.h"

unsigned char *PLIV_read_ppm(const char *fname, int *width, int *height, int verbose) {
  static const char FuncName[] = {"PLIV_read_ppm"};
  // Zeroed before any test so that each failing return leaves both at 0; the real sizes are stored
  // only once the pixels are complete.
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (fname == nullptr) {
    if (verbose) PLIV_SL_Err("NULL fname");
    return nullptr;
  }
  MRI_IMAGE *im = mri_read_ppm(fname);
  if (im == nullptr || im->kind != MRI_rgb) {
    if (verbose) PLIV_SL_Err("Failed to read %s", fname);
    if (im != nullptr) mri_free(im);
    return nullptr;
  }
  const size_t nx = static_cast<size_t>(im->nx), ny = static_cast<size_t>(im->ny);
  auto *out = static_cast<unsigned char *>(std::malloc(nx * ny * 4));
  if (out == nullptr) {
    PLIV_SL_Crit("Failed to allocate.");
    mri_free(im);
    return nullptr;
  }
  const unsigned char *rgb = MRI_RGB_PTR(im);
  for (size_t r = 0; r < ny; ++r) {
    // With ny 3, output row 0 copies source row 2 and output row 2 copies source row 0.
    const unsigned char *src = rgb + 3 * nx * (ny - 1 - r);
    unsigned char *dst = out + 4 * nx * r;
    for (size_t i = 0; i < nx; ++i, src += 3, dst += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      // The sum is an int and cannot wrap at 255: (255, 255, 0) gives 510 / 3 = 170.
      dst[3] = static_cast<unsigned char>((src[0] + src[1] + src[2]) / 3);
    }
  }
  if (width != nullptr) *width = im->nx;
  if (height != nullptr) *height = im->ny;
  mri_free(im);
  return out;
}
