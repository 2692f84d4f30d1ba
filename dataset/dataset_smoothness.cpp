/*
 * Estimates the spatial smoothness of datasets and image arrays, either as FWHM values per axis or
 * as an autocorrelation (ACF) curve over a list of offsets. Dataset calls go through
 * prepare_dataset, which loads the bricks and fills a normaliser; prepared_brick then makes a
 * scaled, normalised float copy of one sub-brick at a time for the estimator. The ACF routines sum
 * the curves of the separate images in one cluster's mag fields and divide by the number that
 * succeeded. The FWHM estimator used for datasets is a file-wide setting, changed by
 * mri_fwhm_set_estimator.
 */
#include "dataset/dataset_smoothness.h"

#include <cmath>
#include <cstring>

#include "dataset/volume/brick_stats.h"
#include "dataset/file_system.h"
#include "dataset/image_acf.h"
#include "dataset/load.h"
#include "image/mri_allzero.h"
#include "image/mri_to_float.h"
#include "numeric/acf_model.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Read by THD_estimate_FWHM_all alone; mriarr_estimate_FWHM_diff1 calls its estimator directly,
// whatever is set here.
mri_fwhm_estimator the_estimator = mri_estimate_FWHM_diff1;

// Voxelwise median (and inverted MAD) of a dataset or image array.
struct normaliser {
  MRI_IMARR *medmad = nullptr;  // median, MAD (inverted in place)
  MRI_IMAGE *median = nullptr;  // the demed-only median
  // The images are released here, which covers the early returns of the callers as well.
  ~normaliser() {
    if (medmad != nullptr) mri_imarr_destroy(medmad);
    if (median != nullptr) mri_free(median);
  }
  const float *med() const {
    if (medmad != nullptr) return MRI_FLOAT_PTR(IMARR_SUBIM(medmad, 0));
    return median != nullptr ? MRI_FLOAT_PTR(median) : nullptr;
  }
  const float *inv_mad() const { return medmad != nullptr ? MRI_FLOAT_PTR(IMARR_SUBIM(medmad, 1)) : nullptr; }
  // Replaces each MAD by its reciprocal, so that apply can multiply: 4 becomes 0.25. A zero stays
  // zero, and a voxel that does not vary therefore ends up as 0 instead of being divided by zero.
  // Call it once, since a second call would undo the first.
  void invert(bool nonzero_only) {
    MRI_IMAGE *mad = IMARR_SUBIM(medmad, 1);
    float *m = MRI_FLOAT_PTR(mad);
    for (int64_t v = 0; v < mad->nvox; v++)
      if (nonzero_only ? m[v] != 0.0f : m[v] > 0.0f) m[v] = 1.0f / m[v];
  }
  void apply(float *f, int64_t n) const {
    const float *md = med(), *im = inv_mad();
    // No median means that no normalisation was asked for or possible, and the data pass through
    // unchanged.
    if (md == nullptr) return;
    for (int64_t v = 0; v < n; v++) {
      f[v] -= md[v];
      if (im != nullptr) f[v] *= im[v];
    }
  }
};

// Loads and prepares a dataset; false when it cannot be used.
bool prepare_dataset(THD_3DIM_DATASET *dset, int demed, int unif, normaliser *nm) {
  if (!ISVALID_DSET(dset)) return false;
  THD_load_datablock(dset->dblk);
  // Every sub-brick must be in memory, because the callers read them all without further tests.
  if (THD_count_databricks(dset->dblk) != DSET_NVALS(dset)) return false;
  if (unif) {
    nm->medmad = THD_medmad_bricks(dset);  // null for one sub-brick: no normalisation
    if (nm->medmad != nullptr) nm->invert(false);
  } else if (demed) {
    nm->median = THD_median_brick(dset);
  }
  return true;
}

MRI_IMAGE *prepared_brick(THD_3DIM_DATASET *dset, int i, const normaliser &nm) {
  MRI_IMAGE *f = mri_scale_to_float(DSET_BRICK_FACTOR(dset, i), DSET_BRICK(dset, i));
  nm.apply(MRI_FLOAT_PTR(f), f->nvox);
  return f;
}

KDX_CLUSTER *copy_list(const KDX_CLUSTER *cl) {
  KDX_CLUSTER *c = KDX_new_cluster();
  for (int p = 0; p < cl->num_points; p++) KDX_add_point(c, cl->i[p], cl->j[p], cl->k[p], cl->mag[p]);
  return c;
}

// Sums the estimates of one copy into the list; true when it succeeded.
bool add_estimate(MRI_IMAGE *f, const uint8_t *mask, const KDX_CLUSTER *list, KDX_CLUSTER *acc) {
  // The estimator writes its result into the cluster it is given. Working on a copy lets callers
  // pass the same cluster as list and acc without losing the running sums.
  KDX_CLUSTER *c = copy_list(list);
  const bool ok = mri_estimate_ACF(f, mask, c) == 0;
  if (ok)
    for (int p = 0; p < acc->num_points; p++) acc->mag[p] += c->mag[p];
  KDX_free_cluster(c);
  return ok;
}

}  // namespace

void mri_fwhm_set_estimator(mri_fwhm_estimator est) {
  the_estimator = (est != nullptr) ? est : mri_estimate_FWHM_diff1;
}

// The result is a 3 by nvals float image in which sub-brick i holds its x, y and z widths at 3 * i
// onward.
MRI_IMAGE *THD_estimate_FWHM_all(THD_3DIM_DATASET *dset, const uint8_t *mask, int demed, int unif) {
  ENTRY("THD_estimate_FWHM_all");
  normaliser nm;
  if (!prepare_dataset(dset, demed, unif, &nm)) RETURN(nullptr);
  const int nvals = DSET_NVALS(dset);
  MRI_IMAGE *out = mri_new(3, nvals, MRI_float);
  float *o = MRI_FLOAT_PTR(out);
  for (int i = 0; i < nvals; i++) {
    // Tested on the stored data, before scaling and normalising. An all-zero sub-brick gets zeros
    // and never reaches the estimator.
    if (mri_allzero(DSET_BRICK(dset, i))) {
      o[3 * i] = o[3 * i + 1] = o[3 * i + 2] = 0.0f;
      continue;
    }
    MRI_IMAGE *f = prepared_brick(dset, i, nm);
    const float_triple r = the_estimator(f, mask);
    o[3 * i] = r.a, o[3 * i + 1] = r.b, o[3 * i + 2] = r.c;
    mri_free(f);
  }
  RETURN(out);
}

float_triple mriarr_estimate_FWHM_diff1(MRI_IMARR *imar, const uint8_t *mask, int unif) {
  float_triple none = {-1.0f, -1.0f, -1.0f};
  if (imar == nullptr || imar->num < 1) return none;
  normaliser nm;
  // With unif and at least three images, the caller's own images are converted to float and
  // normalised in place, so they come back changed.
  if (unif && imar->num >= 3) {
    // Normalising in place needs float images: other kinds are converted first.
    for (int n = 0; n < imar->num; n++)
      if (imar->imarr[n]->kind != MRI_float) {
        MRI_IMAGE *f = mri_to_float(imar->imarr[n]);
        mri_free(imar->imarr[n]);
        imar->imarr[n] = f;
      }
    nm.medmad = IMARR_medmad_bricks(imar);
    if (nm.medmad != nullptr) {
      nm.invert(true);
      for (int n = 0; n < imar->num; n++) nm.apply(MRI_FLOAT_PTR(imar->imarr[n]), imar->imarr[n]->nvox);
    }
  }
  double sum[3] = {0, 0, 0};
  int count[3] = {0, 0, 0};
  for (int n = 0; n < imar->num; n++) {
    const float_triple r = mri_estimate_FWHM_diff1(imar->imarr[n], mask);
    const float v[3] = {r.a, r.b, r.c};
    // Each axis is averaged over its positive estimates only: x widths of 4, -1 and 6 give (4 + 6)
    // / 2 = 5. An axis with none returns -1.
    for (int a = 0; a < 3; a++)
      if (v[a] > 0.0f) sum[a] += v[a], count[a]++;
  }
  float out[3];
  for (int a = 0; a < 3; a++) out[a] = count[a] > 0 ? float(sum[a] / count[a]) : -1.0f;
  return float_triple{out[0], out[1], out[2]};
}

KDX_CLUSTER *THD_estimate_ACF(THD_3DIM_DATASET *dset, const uint8_t *mask, int demed, int unif, float radius) {
  ENTRY("THD_estimate_ACF");
  normaliser nm;
  if (!prepare_dataset(dset, demed, unif, &nm)) RETURN(nullptr);
  const THD_DATAXES *ax = dset->daxes;
  // Set before the offset list is built and the estimates are made; a grid with one slice is
  // treated as 2D.
  mri_ACF_set_2D(ax->nzz == 1 ? 1 : 0);
  KDX_CLUSTER *list = mri_ACF_offset_list(std::fabs(ax->xxdel), std::fabs(ax->yydel), std::fabs(ax->zzdel), radius);
  // The mag fields serve as the running sums from here on, so they must start at zero.
  for (int p = 0; p < list->num_points; p++) list->mag[p] = 0.0f;
  int k = 0;
  for (int i = 0; i < DSET_NVALS(dset); i++) {
    MRI_IMAGE *f = prepared_brick(dset, i, nm);
    f->dx = ax->xxdel, f->dy = ax->yydel, f->dz = ax->zzdel;
    if (add_estimate(f, mask, list, list)) k++;
    mri_free(f);
  }
  if (k == 0) {
    ERROR_message("ACF estimation fails :-(");
    KDX_free_cluster(list);
    RETURN(nullptr);
  }
  // k counts successful estimates only, so a failed sub-brick does not pull the mean down. With k
  // = 1 the sum already is the mean.
  if (k > 1)
    for (int p = 0; p < list->num_points; p++) list->mag[p] /= float(k);
  RETURN(list);
}

float mriarr_estimate_FWHM_acf(MRI_IMARR *imar, const uint8_t *mask, int unif, float radius) {
  ENTRY("mriarr_estimate_FWHM_acf");
  if (imar == nullptr || imar->num < 1) RETURN(0.0f);
  const MRI_IMAGE *first = imar->imarr[0];
  normaliser nm;
  if (unif && imar->num >= 2) {
    nm.medmad = IMARR_medmad_bricks(imar);
    if (nm.medmad != nullptr) nm.invert(false);
  }
  mri_ACF_set_2D(first->nz == 1 ? 1 : 0);
  KDX_CLUSTER *list = mri_ACF_offset_list(first->dx, first->dy, first->dz, radius);
  for (int p = 0; p < list->num_points; p++) list->mag[p] = 0.0f;
  int k = 0;
  for (int n = 0; n < imar->num; n++) {
    // Here normalising acts on a float copy, so the caller's images stay as they were. Each copy
    // takes the voxel sizes of the first image, which the offset list was built from.
    MRI_IMAGE *f = mri_to_float(imar->imarr[n]);
    f->dx = first->dx, f->dy = first->dy, f->dz = first->dz;
    nm.apply(MRI_FLOAT_PTR(f), f->nvox);
    if (add_estimate(f, mask, list, list)) k++;
    mri_free(f);
  }
  float result = 0.0f;
  if (k == 0) {
    ERROR_message("ACF estimation fails :-(");
  } else {
    if (k > 1)
      for (int p = 0; p < list->num_points; p++) list->mag[p] /= float(k);
    // The averaged curve is fitted once and the fourth value of the fit is returned. Without a
    // successful estimate the result stays 0.
    const float_quad fit = ACF_cluster_to_modelE(list, first->dx, first->dy, first->dz);
    result = fit.d;
  }
  KDX_free_cluster(list);
  RETURN(result);
}
