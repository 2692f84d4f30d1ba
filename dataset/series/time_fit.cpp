/*
 * Fits a set of reference time courses to each voxel's series and uses the result to remove or
 * restore that part of the data. THD_time_fit_dataset makes the fit, an array whose first nref
 * images are coefficients and whose image number nref is the residual scale; the other functions
 * rely on that layout. THD_detrend_dataset runs the fit and then calls THD_extract_detrended_array
 * voxel by voxel to fill a new dataset. THD_retrend_dataset reverses this in place, and needs the
 * same references, fit and scl choice as the detrending.
 */
#include "dataset/series/time_fit.h"

#include <cmath>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/series/detrend.h"
#include "dataset/series/mask.h"
#include "dataset/series/series.h"
#include "numeric/order_stats.h"
#include "runtime/trace.h"

// Returns a new array that the caller must destroy, or null if the arguments or the data do not
// allow a fit. Each reference must hold one value per time point. A null mask takes in every
// voxel.
MRI_IMARR *THD_time_fit_dataset(THD_3DIM_DATASET *dset, int nref, float **ref, int meth, const uint8_t *mask) {
  ENTRY("THD_time_fit_dataset");
  // nref = nvals - 1 is refused too: the detrending fits nothing there and
  // every coefficient would come back 0 as if it had been fitted.
  if (!THD_mask_dset_ok(dset) || nref < 1 || ref == nullptr || nref >= DSET_NVALS(dset) - 1) RETURN(nullptr);
  THD_load_datablock(dset->dblk);
  const int nv = DSET_NVALS(dset);
  // Loading can leave bricks without data, so the count is checked before any brick is read.
  if (THD_count_databricks(dset->dblk) != nv) RETURN(nullptr);
  const MRI_IMAGE *b0 = DSET_BRICK(dset, 0);
  MRI_IMARR *imar = mri_imarr_new();
  // One image more than there are references: the extra one, at index nref, takes the scale.
  // Voxels skipped below are not written, so they keep the value the images were created with.
  std::vector<float *> pix((size_t)nref + 1);
  for (int k = 0; k <= nref; k++) {
    MRI_IMAGE *im = mri_new_7D_generic(b0->nx, b0->ny, b0->nz, b0->nt, b0->nu, b0->nv, b0->nw, MRI_float, 1);
    mri_imarr_add(imar, im);
    pix[k] = mri_float_ptr(im);
  }
  const int64_t nvox = DSET_NVOX(dset);
  std::vector<float> far((size_t)nv), fit((size_t)nref);
  for (int64_t iv = 0; iv < nvox && iv < b0->nvox; iv++) {
    if (mask != nullptr && !mask[iv]) continue;
    if (THD_extract_voxel_array(iv, dset, 0, far.data()) != 0) continue;
    // far and fit are reused for all voxels. Clearing fit keeps one voxel's coefficients from
    // showing up in the next if the detrending sets none.
    std::fill(fit.begin(), fit.end(), 0.0f);
    if (meth == 1)
      THD_generic_detrend_L1(nv, far.data(), -1, nref, ref, fit.data());
    else
      THD_generic_detrend_LSQ(nv, far.data(), -1, nref, ref, fit.data());
    // The detrending works in place, so from here on far holds the residuals and not the data.
    for (int k = 0; k < nref; k++) pix[k][iv] = fit[k];
    float scale;
    if (meth == 1) {
      // The L1 scale is the median absolute residual: residuals -2, -1, 0, 1, 97 give 1. far may
      // be overwritten and reordered here because the next voxel refills it.
      for (float &v : far) v = std::fabs(v);
      scale = median_float_inplace(nv, far.data());
    } else {
      float s = 0.0f;
      for (float v : far) s += v;
      // The mean is taken off because residuals need not average 0 when no reference is constant.
      // The divisor is nv - 1 whatever nref is, so this is a plain standard deviation.
      const float mean = s / nv;
      float q = 0.0f;
      for (float v : far) q += (v - mean) * (v - mean);
      scale = std::sqrt((float)(q / (double)(nv - 1)));
    }
    pix[nref][iv] = scale;
  }
  RETURN(imar);
}

// Writes one voxel's series minus its fitted part into far, which needs room for one value per
// time point. When the arguments are rejected, far is left as it was.
void THD_extract_detrended_array(THD_3DIM_DATASET *dset, int nref, float **ref, MRI_IMARR *imar, int iv, int scl,
                                 float *far) {
  ENTRY("THD_extract_detrended_array");
  // The scale image sits at index nref, so the array must hold more than nref images.
  if (!THD_mask_dset_ok(dset) || nref < 1 || ref == nullptr || imar == nullptr || far == nullptr || imar->num <= nref ||
      iv < 0 || iv >= DSET_NVOX(dset))
    EXRETURN;
  for (int k = 0; k <= nref; k++)
    if (imar->imarr[k] == nullptr || imar->imarr[k]->nvox <= iv) EXRETURN;
  if (THD_extract_voxel_array(iv, dset, 0, far) < 0) EXRETURN;
  const int nv = DSET_NVALS(dset);
  for (int j = 0; j < nv; j++) {
    float v = far[j];
    for (int k = 0; k < nref; k++) v -= ref[k][j] * mri_float_ptr(imar->imarr[k])[iv];
    far[j] = v;
  }
  const float s = mri_float_ptr(imar->imarr[nref])[iv];
  // A scale of 0, as for a series that is fitted exactly, leaves the residuals undivided and
  // avoids dividing by 0.
  if (scl && s > 0.0f) {
    const float f = 1.0f / s;
    for (int j = 0; j < nv; j++) far[j] *= f;
  }
  EXRETURN;
}

// The result is a new float dataset and the input keeps its values. Non-zero scl also divides each
// series by its residual scale, and a null mask processes every voxel.
THD_3DIM_DATASET *THD_detrend_dataset(THD_3DIM_DATASET *dset, int nref, float **ref, int meth, int scl,
                                      const uint8_t *mask, MRI_IMARR **imar_out) {
  ENTRY("THD_detrend_dataset");
  if (!THD_mask_dset_ok(dset)) RETURN(nullptr);
  MRI_IMARR *imar = THD_time_fit_dataset(dset, nref, ref, meth, mask);
  if (imar == nullptr) RETURN(nullptr);
  const int nv = DSET_NVALS(dset);
  THD_3DIM_DATASET *nds = EDIT_empty_copy(dset);
  for (int i = 0; i < nv; i++) {
    EDIT_substitute_brick(nds, i, MRI_float, nullptr);
    // The copied header may carry scale factors meant for the input's stored values. Factor 0
    // means no scaling, so the float residuals are read back as written.
    EDIT_dset_items(nds, EKV_brick_fac_one + i, 0.0, EKV_none);
  }
  const int64_t nvox = DSET_NVOX(dset);
  std::vector<float> far((size_t)nv);
  for (int64_t iv = 0; iv < nvox; iv++) {
    // Masked-out voxels and those that cannot be read are still inserted, as zeros, so that every
    // voxel of the new dataset is written.
    std::fill(far.begin(), far.end(), 0.0f);
    if (mask == nullptr || mask[iv]) {
      if (THD_extract_voxel_array(iv, dset, 0, far.data()) == 0)
        THD_extract_detrended_array(dset, nref, ref, imar, (int)iv, scl, far.data());
      else
        std::fill(far.begin(), far.end(), 0.0f);
    }
    THD_insert_voxel_series(iv, nds, nv, MRI_float, far.data(), 0);
  }
  // Ownership of the fit passes to a caller who asks for it. Otherwise it is destroyed here, as
  // nothing else refers to it.
  if (imar_out != nullptr)
    *imar_out = imar;
  else
    mri_imarr_destroy(imar);
  RETURN(nds);
}

// Overwrites dset with residual * scale + fitted part and returns 1, or returns 0 before changing
// anything if the fit does not suit the dataset. For a residual of 0 and coefficient 5 on a
// reference of ones, the value is 0 + 5 * 1 = 5.
int THD_retrend_dataset(THD_3DIM_DATASET *dset, int nref, float **ref, int scl, const uint8_t *mask, MRI_IMARR *imar) {
  ENTRY("THD_retrend_dataset");
  if (!THD_mask_dset_ok(dset) || imar == nullptr || ref == nullptr || nref < 1 || nref >= imar->num) RETURN(0);
  const int64_t nvox = DSET_NVOX(dset);
  // The loop includes index nref, since the scale image is read per voxel as well.
  for (int k = 0; k <= nref; k++)
    if (imar->imarr[k] == nullptr || imar->imarr[k]->nvox < nvox) RETURN(0);
  const int nv = DSET_NVALS(dset);
  std::vector<float> far((size_t)nv);
  const float *S = mri_float_ptr(imar->imarr[nref]);
  for (int64_t iv = 0; iv < nvox; iv++) {
    // Masked-out voxels keep their present values, unlike in detrending, where they become 0.
    if (mask != nullptr && !mask[iv]) continue;
    if (THD_extract_voxel_array(iv, dset, 0, far.data()) < 0) continue;
    const float g = scl ? S[iv] : 1.0f;
    for (int j = 0; j < nv; j++) {
      float v = far[j] * g;
      for (int k = 0; k < nref; k++) v += ref[k][j] * mri_float_ptr(imar->imarr[k])[iv];
      far[j] = v;
    }
    THD_insert_voxel_series(iv, dset, nv, MRI_float, far.data(), 0);
  }
  RETURN(1);
}
