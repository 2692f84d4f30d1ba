/*
 * Reorders the axes of a volume, and converts float images to integer kinds with a scale factor
 * that keeps the peak in range. Both routines build a new image and leave the input's voxels
 * alone; mri_scalize also writes the factor it used back through sfac, and the caller needs it to
 * recover the original values.
 */
#include "dataset/volume/flip_scale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dataset/editing/edit_coerce.h"
#include "image/mri_copy.h"
#include "runtime/trace.h"

// Each code names the input axis, 1 to 3, that feeds an output axis, and a minus sign reverses it.
// With codes -2, 1, 3 and a 4 by 3 slice, input voxel (1, 0, 0) goes to (2, 1, 0) in a 3 by 4
// slice, which is offset 2 + 3 * 1 = 5.
MRI_IMAGE *mri_flip3D(int outx, int outy, int outz, MRI_IMAGE *inim) {
  ENTRY("mri_flip3D");
  if (inim == nullptr || outx == 0 || outy == 0 || outz == 0) RETURN(nullptr);
  const int ax = std::abs(outx), ay = std::abs(outy), az = std::abs(outz);
  if (ax > 3 || ay > 3 || az > 3) RETURN(nullptr);
  if (ax == ay || ax == az || ay == az) RETURN(nullptr);
  if (ax + ay + az != 6) RETURN(nullptr);
  if (outx == 1 && outy == 2 && outz == 3) RETURN(mri_copy(inim));
  const int nin[3] = {inim->nx, inim->ny, inim->nz};
  const float din[3] = {inim->dx, inim->dy, inim->dz};
  const int code[3] = {outx, outy, outz};
  MRI_IMAGE *out = mri_new_3D(nin[ax - 1], nin[ay - 1], nin[az - 1], inim->kind);
  out->dx = din[ax - 1];
  out->dy = din[ay - 1];
  out->dz = din[az - 1];
  const uint8_t *src = static_cast<const uint8_t *>(mri_data_pointer(inim));
  // An input without voxel data yields an image that keeps the permuted lengths and spacings but
  // has no data either.
  if (src == nullptr) {
    free(out->data);
    mri_set_data_pointer(nullptr, out);
    RETURN(out);
  }
  uint8_t *dst = static_cast<uint8_t *>(mri_data_pointer(out));
  const int ps = inim->pixel_size;
  const int onx = out->nx, ony = out->ny;
  int64_t p = 0;
  for (int k = 0; k < nin[2]; k++)
    for (int j = 0; j < nin[1]; j++)
      for (int i = 0; i < nin[0]; i++, p++) {
        const int idx[3] = {i, j, k};
        int o[3];
        for (int a = 0; a < 3; a++) {
          const int c = std::abs(code[a]) - 1;
          o[a] = (code[a] > 0) ? idx[c] : nin[c] - 1 - idx[c];
        }
        // Copying pixel_size bytes makes the move independent of the voxel kind.
        memcpy(dst + (o[0] + (int64_t)onx * (o[1] + (int64_t)ony * o[2])) * ps, src + p * ps, ps);
      }
  RETURN(out);
}

MRI_IMAGE *mri_scalize(MRI_IMAGE *inim, int kind, float *sfac) {
  ENTRY("mri_scalize");
  if (inim == nullptr || (kind != MRI_byte && kind != MRI_short && kind != MRI_int) || sfac == nullptr ||
      inim->kind != MRI_float)
    RETURN(nullptr);
  // A factor of zero or less asks for an automatic choice.
  float s = (*sfac > 0.0f) ? *sfac : 0.0f;
  float *far = mri_float_ptr(inim);
  const float a = KDX_vol_amax((int)inim->nvox, 1, 1, MRI_float, far);
  const float top = (kind == MRI_byte) ? 255.0f : (kind == MRI_short) ? 32767.0f : 2147483647.0f;
  if (a != 0.0f) {
    // t is the smallest factor that fits the peak. A peak of 1000 in bytes needs about 3.92, so a
    // request of 0.1 is raised to that; for shorts t is about 0.031 and 0.1 stands.
    const float t = a / top;
    if (!(s > t)) s = t;
  }
  MRI_IMAGE *out = mri_new_7D_generic(inim->nx, inim->ny, inim->nz, inim->nt, inim->nu, inim->nv, inim->nw, kind, 1);
  // s is still 0 when the image is all zero and no positive factor was given; this test avoids
  // dividing by it, and the caller gets 0 back.
  if (s > 0.0f) {
    const float f = 1.0f / s;
    // Ints are rounded here: the scaled coercion has no int output and would leave them all zero.
    if (kind == MRI_int) {
      int32_t *iar = mri_int_ptr(out);
      for (int64_t i = 0; i < inim->nvox; i++) {
        const double v = std::rint((double)(far[i] * f));
        // As a float, 2147483647 rounds up to 2147483648, so the scaled peak can land just past
        // the int range. Clamping in double before the cast prevents that overflow.
        iar[i] = (v >= 2147483647.0) ? 2147483647 : (v <= -2147483647.0) ? -2147483647 : (int32_t)v;
      }
    } else {
      EDIT_coerce_scale_type((int)inim->nvox, f, MRI_float, far, kind, mri_data_pointer(out));
    }
  }
  *sfac = s;
  RETURN(out);
}
