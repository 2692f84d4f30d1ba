/*
 * Computes intensity-weighted centres in index units for volumes and for single planes. Both
 * functions read the image as floats, directly or through a temporary copy, and gather the total
 * weight and the weighted indices in one pass. They then divide, or fall back to the middle of the
 * grid when there is no usable weight.
 */
#include "dataset/thd_cmass.h"

#include <cmath>

#include "image/mri_to_float.h"
#include "runtime/trace.h"

void mri_get_cmass_3D(MRI_IMAGE *im, float *xcm, float *ycm, float *zcm) {
  ENTRY("mri_get_cmass_3D");
  if (im == nullptr || xcm == nullptr || ycm == nullptr || zcm == nullptr) EXRETURN;
  MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
  const float *far = (fim != nullptr) ? mri_float_ptr(fim) : nullptr;
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  double s = 0, sx = 0, sy = 0, sz = 0;
  // If the conversion fails the sums stay 0, so the outputs get the grid centre instead of being
  // left unset.
  if (far != nullptr) {
    int64_t p = 0;
    for (int k = 0; k < nz; k++)
      for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++, p++) {
          // Absolute values keep opposite signs from cancelling: -2 and 2 give a total weight of
          // 4, not 0.
          double w = std::fabs(far[p]);
          s += w;
          sx += w * i;
          sy += w * j;
          sz += w * k;
        }
  }
  // A NaN voxel makes the sum NaN, which fails this test too and selects the grid centre.
  if (s > 0.0) {
    *xcm = (float)(sx / s);
    *ycm = (float)(sy / s);
    *zcm = (float)(sz / s);
  } else {
    *xcm = (float)((nx - 1) * 0.5);
    *ycm = (float)((ny - 1) * 0.5);
    *zcm = (float)((nz - 1) * 0.5);
  }
  // Only the temporary copy is freed; a float image is the caller's own.
  if (fim != im) mri_free(fim);
  EXRETURN;
}

void mri_get_cmass_2D(MRI_IMAGE *im, float *xcm, float *ycm) {
  ENTRY("mri_get_cmass_2D");
  if (im == nullptr || xcm == nullptr || ycm == nullptr) EXRETURN;
  MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
  const float *far = (fim != nullptr) ? mri_float_ptr(fim) : nullptr;
  const int nx = im->nx, ny = im->ny;
  double s = 0, sx = 0, sy = 0;
  if (far != nullptr) {
    // One running index covers just the first plane, whatever nz is.
    int64_t p = 0;
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++, p++) {
        double w = std::fabs(far[p]);
        s += w;
        sx += w * i;
        sy += w * j;
      }
  }
  if (s > 0.0) {
    *xcm = (float)(sx / s);
    *ycm = (float)(sy / s);
  } else {
    *xcm = (float)((nx - 1) * 0.5);
    *ycm = (float)((ny - 1) * 0.5);
  }
  if (fim != im) mri_free(fim);
  EXRETURN;
}
