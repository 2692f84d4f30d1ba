#include "dataset/series/centre_of_mass.h"

#include <algorithm>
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
  if (far != nullptr) {
    int64_t p = 0;
    for (int k = 0; k < nz; k++)
      for (int j = 0; j < ny; j++)
        for (int i = 0; i < nx; i++, p++) {
          double w = std::fabs(far[p]);
          s += w;
          sx += w * i;
          sy += w * j;
          sz += w * k;
        }
  }
  if (s > 0.0) {
    *xcm = (float)(sx / s);
    *ycm = (float)(sy / s);
    *zcm = (float)(sz / s);
  } else {
    *xcm = (float)((nx - 1) * 0.5);
    *ycm = (float)((ny - 1) * 0.5);
    *zcm = (float)((nz - 1) * 0.5);
  }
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

#include <cstdlib>

#include "dataset/coordinates.h"
#include "dataset/series/mask.h"

namespace {

// Origin and spacing of the grid the searches use (warp-on-demand axes when
// selected).
const THD_DATAXES *search_axes(THD_3DIM_DATASET *dset) {
  return (dset->ondemand_active && dset->ondemand_axes != nullptr) ? dset->ondemand_axes : dset->daxes;
}

THD_fvec3 convert_result(THD_3DIM_DATASET *dset, THD_fvec3 m, int result_mode) {
  if (result_mode == 1) {
    const THD_ivec3 ij = THD_3dmm_to_3dind(dset, m);
    return THD_fvec3{{(float)ij.ijk[0], (float)ij.ijk[1], (float)ij.ijk[2]}};
  }
  return THD_3dmm_to_dicomm(dset, m);
}

// Float copy of sub-brick ival, zeroed outside the mask; null on failure.
MRI_IMAGE *masked_copy(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask) {
  if (!THD_mask_brick_ok(dset, ival)) return nullptr;
  MRI_IMAGE *fim = mri_to_float(DSET_BRICK(dset, ival));
  if (fim == nullptr) return nullptr;
  float *far = mri_float_ptr(fim);
  if (far == nullptr) {
    mri_free(fim);
    return nullptr;
  }
  if (mask != nullptr) {
    const int64_t n = std::min<int64_t>(DSET_NVOX(dset), fim->nvox);
    for (int64_t i = 0; i < n; i++)
      if (!mask[i]) far[i] = 0.0f;
  }
  return fim;
}

}  // namespace

THD_fvec3 THD_dataset_center(THD_3DIM_DATASET *dset) {
  ENTRY("THD_dataset_center");
  THD_fvec3 c{{0, 0, 0}};
  if (!THD_mask_dset_ok(dset) || dset->daxes == nullptr) RETURN(c);
  const THD_DATAXES *ax = dset->daxes;
  const THD_fvec3 a{{ax->xxorg, ax->yyorg, ax->zzorg}};
  const THD_fvec3 b{{ax->xxorg + (ax->nxx - 1) * ax->xxdel, ax->yyorg + (ax->nyy - 1) * ax->yydel,
                     ax->zzorg + (ax->nzz - 1) * ax->zzdel}};
  const THD_fvec3 da = THD_3dmm_to_dicomm(dset, a), db = THD_3dmm_to_dicomm(dset, b);
  for (int k = 0; k < 3; k++) c.xyz[k] = 0.5f * (da.xyz[k] + db.xyz[k]);
  RETURN(c);
}

THD_fvec3 THD_roi_cmass_brick(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int result_mode) {
  THD_fvec3 z{{0, 0, 0}};
  MRI_IMAGE *fim = masked_copy(dset, ival, mask);
  if (fim == nullptr) return z;
  THD_fvec3 xi;
  mri_get_cmass_3D(fim, &xi.xyz[0], &xi.xyz[1], &xi.xyz[2]);
  mri_free(fim);
  return convert_result(dset, THD_3dfind_to_3dmm(dset, xi), result_mode);
}

float *THD_roi_cmass(THD_3DIM_DATASET *dset, int ival, const int *rois, int N, int result_mode) {
  ENTRY("THD_roi_cmass");
  if (rois == nullptr || dset == nullptr || N <= 0) RETURN(nullptr);
  if (!THD_mask_brick_ok(dset, ival)) RETURN(nullptr);  // never index past the sub-bricks
  float *out = static_cast<float *>(calloc((size_t)N * 3, sizeof(float)));
  if (out == nullptr) RETURN(nullptr);
  for (int i = 0; i < N; i++) {
    uint8_t *mm = THD_makemask(dset, ival, (float)rois[i], (float)rois[i]);
    const THD_fvec3 c = THD_roi_cmass_brick(dset, ival, mm, result_mode);
    free(mm);
    for (int k = 0; k < 3; k++) out[3 * i + k] = c.xyz[k];
  }
  RETURN(out);
}

THD_fvec3 THD_roi_voxel_nearest_point(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int result_mode,
                                      THD_fvec3 point) {
  THD_fvec3 z{{0, 0, 0}};
  if (!THD_mask_brick_ok(dset, ival)) return z;
  const THD_fvec3 p = THD_dicomm_to_3dmm(dset, point);
  MRI_IMAGE *fim = masked_copy(dset, ival, mask);
  if (fim == nullptr) return z;
  const THD_DATAXES *ax = search_axes(dset);
  const float *far = mri_float_ptr(fim);
  THD_fvec3 best{{0, 0, 0}};
  double bd = (double)1.e37f;
  int64_t q = 0;
  for (int k = 0; k < fim->nz; k++)
    for (int j = 0; j < fim->ny; j++)
      for (int i = 0; i < fim->nx; i++, q++) {
        if (far[q] == 0.0f) continue;
        const float c[3] = {ax->xxorg + i * ax->xxdel, ax->yyorg + j * ax->yydel, ax->zzorg + k * ax->zzdel};
        double d = 0.0;
        for (int t = 0; t < 3; t++) d += (double)(c[t] - p.xyz[t]) * (c[t] - p.xyz[t]);
        if (d < bd) {
          bd = d;
          best = THD_fvec3{{c[0], c[1], c[2]}};
        }
      }
  mri_free(fim);
  return convert_result(dset, best, result_mode);
}

double mri_mean_sqdist_to_nonzero(THD_3DIM_DATASET *dset, MRI_IMAGE *im, double x, double y, double z) {
  if (im == nullptr || dset == nullptr || dset->daxes == nullptr || im->kind != MRI_float) return (double)1.e37f;
  const float *far = mri_float_ptr(im);
  if (far == nullptr || im->nx < 1 || im->ny < 1 || im->nz < 1) return (double)1.e37f;
  const THD_DATAXES *ax = search_axes(dset);
  double s = 0.0;
  int64_t n = 0, q = 0;
  for (int k = 0; k < im->nz; k++)
    for (int j = 0; j < im->ny; j++)
      for (int i = 0; i < im->nx; i++, q++) {
        if (far[q] == 0.0f) continue;
        const double dx = ax->xxorg + i * ax->xxdel - x, dy = ax->yyorg + j * ax->yydel - y,
                     dz = ax->zzorg + k * ax->zzdel - z;
        s += dx * dx + dy * dy + dz * dz;
        n++;
      }
  return (n > 0) ? s / n : (double)1.e37f;
}

THD_fvec3 THD_roi_most_central_voxel(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int result_mode) {
  THD_fvec3 z{{0, 0, 0}};
  MRI_IMAGE *fim = masked_copy(dset, ival, mask);
  if (fim == nullptr) return z;
  const THD_DATAXES *ax = search_axes(dset);
  const float *far = mri_float_ptr(fim);
  THD_fvec3 best{{0, 0, 0}};
  double bd = (double)1.e37f;
  int64_t q = 0;
  for (int k = 0; k < fim->nz; k++)
    for (int j = 0; j < fim->ny; j++)
      for (int i = 0; i < fim->nx; i++, q++) {
        if (far[q] == 0.0f) continue;
        const float c[3] = {ax->xxorg + i * ax->xxdel, ax->yyorg + j * ax->yydel, ax->zzorg + k * ax->zzdel};
        const double d = mri_mean_sqdist_to_nonzero(dset, fim, c[0], c[1], c[2]);
        if (d < bd) {
          bd = d;
          best = THD_fvec3{{c[0], c[1], c[2]}};
        }
      }
  mri_free(fim);
  return convert_result(dset, best, result_mode);
}
