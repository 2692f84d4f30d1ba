/*
 * Blurs float, byte and rgb images with a Gaussian, working on float copies so that the input
 * keeps its pixels. Each public routine checks its arguments and runs blur_float_image in place on
 * a converted image; byte and rgb results are then converted back and given the input's auxiliary
 * data. Temporary images are released whether or not the blur succeeds.
 */
#include "dataset/volume/image_blur.h"

#include "dataset/volume/gaussian_blur_fir.h"
#include "image/mri_rgb.h"
#include "image/mri_to_float.h"
#include "image/mri_to_mri.h"
#include "runtime/trace.h"

namespace {

// Blurs the first slice (three_d false) or the whole float image in place.
bool blur_float_image(MRI_IMAGE *im, float sigma, bool three_d) {
  // With three_d false, a depth of 1 and a z sigma of 0 confine the blur to the first nx * ny
  // pixels.
  return FIR_blur_volume_3d(im->nx, im->ny, three_d ? im->nz : 1, 1.0f, 1.0f, 1.0f, mri_float_ptr(im), sigma, sigma,
                            three_d ? sigma : 0.0f) != 0;
}

MRI_IMAGE *float_blur(float sigma, MRI_IMAGE *im, bool three_d) {
  // The negated comparison also refuses a NaN sigma.
  if (im == nullptr || !(sigma > 0.0f) || im->kind != MRI_float) return nullptr;
  MRI_IMAGE *out = mri_to_float(im);
  if (out == nullptr) return nullptr;
  if (!blur_float_image(out, sigma, three_d)) {
    mri_free(out);
    return nullptr;
  }
  return out;
}

}  // namespace

MRI_IMAGE *mri_float_blur2D(float sigma, MRI_IMAGE *im) {
  ENTRY("mri_float_blur2D");
  return float_blur(sigma, im, false);
}

MRI_IMAGE *mri_float_blur3D(float sigma, MRI_IMAGE *im) {
  ENTRY("mri_float_blur3D");
  return float_blur(sigma, im, true);
}

MRI_IMAGE *mri_byte_blur2D(float sigma, MRI_IMAGE *im) {
  ENTRY("mri_byte_blur2D");
  if (im == nullptr || !(sigma > 0.0f) || im->kind != MRI_byte) return nullptr;
  MRI_IMAGE *fim = mri_to_mri(MRI_float, im);
  if (fim == nullptr) return nullptr;
  MRI_IMAGE *out = nullptr;
  if (blur_float_image(fim, sigma, false)) out = mri_to_mri(MRI_byte, fim);
  mri_free(fim);
  if (out != nullptr) mri_copy_aux(out, im);
  return out;
}

MRI_IMAGE *mri_rgb_blur2D(float sigma, MRI_IMAGE *im) {
  ENTRY("mri_rgb_blur2D");
  if (im == nullptr || !(sigma > 0.0f) || im->kind != MRI_rgb) return nullptr;
  MRI_IMARR *chans = mri_rgb_to_3float(im);
  if (chans == nullptr) return nullptr;
  MRI_IMAGE *out = nullptr;
  bool ok = chans->num == 3;
  // Stops at the first channel that fails, so no rgb image is built from a partly blurred set.
  for (int c = 0; ok && c < 3; c++) ok = blur_float_image(IMARR_SUBIM(chans, c), sigma, false);
  if (ok) out = mri_3to_rgb(IMARR_SUBIM(chans, 0), IMARR_SUBIM(chans, 1), IMARR_SUBIM(chans, 2));
  // Must follow mri_3to_rgb, which reads these channels.
  DESTROY_IMARR(chans);
  if (out != nullptr) mri_copy_aux(out, im);
  return out;
}
