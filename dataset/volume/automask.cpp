// The automatic mask pipeline, its entry points and the module settings.
#include "dataset/volume/automask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dataset/volume/brick_stats.h"
#include "image/mri_to_float.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// The one settings record, created on first use and shared by the setters and the pipeline. The
// pipeline also writes to it, changing one_pass and clust_growth.
THD_automask_settings &THD_automask_settings_record() {
  static THD_automask_settings st;
  return st;
}

void THD_automask_set_verbosity(int v) { THD_automask_settings_record().verbose = v; }
void THD_automask_set_clip_fraction(float f) {
  // A value outside 0.1 to 0.9 is replaced by 0.5, not clamped to the nearer end; NaN fails both
  // comparisons and also gives 0.5.
  THD_automask_settings_record().clip_fraction = (f >= 0.1f && f <= 0.9f) ? f : 0.5f;
}
void THD_automask_set_peel_params(int peels, int nbhrs) {
  THD_automask_settings &st = THD_automask_settings_record();
  // Out-of-range values get defaults here as well: (0, 30) is stored as 1 peel and 17 neighbours.
  st.peels = (peels < 2) ? 1 : peels;
  st.nbhrs = (nbhrs >= 6 && nbhrs <= 26) ? nbhrs : 17;
}
void THD_automask_set_gradual_clip(int v) { THD_automask_settings_record().gradual = v; }
void THD_automask_set_exterior_clip(int v) { THD_automask_settings_record().exterior = v; }
void THD_automask_set_one_pass(int v) { THD_automask_settings_record().one_pass = v; }
void THD_automask_set_positive_only(int v) { THD_automask_settings_record().positive_only = v; }

// Grows the mask in place into face neighbours whose value lies outside [lo, hi], and returns how
// many voxels were added. Sweeps repeat until one adds nothing. A voxel set during a sweep can
// already draw in later ones. The outermost layer is read but not changed, so the six neighbours
// always exist; a grid thinner than 3 on an axis returns 0.
int THD_mask_grow_exterior(int nx, int ny, int nz, uint8_t *mask, const float *values, float lo, float hi) {
  if (mask == nullptr || values == nullptr || nx < 3 || ny < 3 || nz < 3) return 0;
  const int64_t nxy = (int64_t)nx * ny;
  int total = 0;
  for (;;) {
    int added = 0;
    for (int k = 1; k < nz - 1; k++)
      for (int j = 1; j < ny - 1; j++)
        for (int i = 1; i < nx - 1; i++) {
          const int64_t p = i + nx * j + nxy * k;
          if (mask[p]) continue;
          const float v = values[p];
          if (v >= lo && v <= hi) continue;  // NaN fails both tests and grows
          if (mask[p - 1] || mask[p + 1] || mask[p - nx] || mask[p + nx] || mask[p - nxy] || mask[p + nxy]) {
            mask[p] = 1;
            added++;
          }
        }
    total += added;
    if (added == 0) break;
  }
  return total;
}

namespace {

int count_set(int64_t n, const uint8_t *m) {
  int c = 0;
  for (int64_t i = 0; i < n; i++) c += (m[i] != 0);
  return c;
}

}  // namespace

// Thresholds the image, then clusters, peels, fills holes and cleans up the outside. The result
// has one byte per voxel and belongs to the caller, who releases it with free. Null means a null
// image or a failure, while an image with nothing above the clip level gives an all-zero mask.
uint8_t *mri_automask_image(MRI_IMAGE *im) {
  ENTRY("mri_automask_image");
  if (im == nullptr) RETURN(nullptr);
  if (im->nz == 1) RETURN(mri_automask_image2D(im));

  THD_automask_settings &st = THD_automask_settings_record();
  MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
  if (fim == nullptr) RETURN(nullptr);
  // Releases the float copy (never the caller's image).
  auto release = [&]() {
    // Clearing fim makes a second call harmless, so each exit can release without knowing whether
    // it was done before. It also means fim cannot be used afterwards.
    if (fim != im && fim != nullptr) mri_free(fim);
    fim = nullptr;
  };
  const int nx = im->nx, ny = im->ny, nz = im->nz;
  const int64_t nvox = (int64_t)nx * ny * nz;
  // This counts the points of all dimensions, while nvox is one 3-D volume. Thresholding covers
  // the former, the later steps the latter.
  const int64_t ntot = fim->nvox;
  const float *far = mri_float_ptr(fim);

  // The fixed level is needed even when the gradual one makes the mask, because the exterior step
  // uses it as its lower bound.
  const float clip = THD_cliplevel(fim, st.clip_fraction);
  if (st.verbose) ININFO_message("Fixed clip level = %f\n", clip);

  uint8_t *mmm = static_cast<uint8_t *>(calloc((size_t)std::max<int64_t>(ntot, 1), 1));
  if (mmm == nullptr) {
    release();
    RETURN(nullptr);
  }
  int nmm = 0;
  if (st.gradual) {
    MRI_IMAGE *cim = THD_cliplevel_gradual(fim, st.clip_fraction);
    const float *car = mri_float_ptr(cim);
    const int64_t nc = std::min<int64_t>(ntot, cim->nvox);
    float cmin = car[0], cmax = car[0];
    for (int64_t i = 0; i < nc; i++) {
      // The comparison is false for NaN, so such voxels stay out of the mask.
      if (far[i] >= car[i]) mmm[i] = 1, nmm++;
      cmin = std::min(cmin, car[i]);
      cmax = std::max(cmax, car[i]);
    }
    if (st.verbose) ININFO_message("Used gradual clip level = %f .. %f", cmin, cmax);
    mri_free(cim);
  } else {
    for (int64_t i = 0; i < ntot; i++)
      if (far[i] >= clip) mmm[i] = 1, nmm++;
  }
  if (st.verbose) ININFO_message("Number voxels above clip level = %d\n", nmm);

  // Past this point the float values serve only the exterior step. Otherwise the copy is freed
  // early, and far must not be read again.
  const bool keep_fim = st.exterior && nmm > 0;
  if (!keep_fim) release();

  if (nmm == 0) {
    // The one-pass request holds for one run, so it is cleared here as well as at its regular
    // exit.
    st.one_pass = 0;
    release();
    RETURN(mmm);
  }
  // A grid one voxel thick on some axis gets the plain threshold mask, without clustering or
  // peeling.
  if (nx < 2 || ny < 2 || nz < 2) {
    release();
    RETURN(mmm);
  }

  // Set from the grid size before the first clustering: 64 x 64 x 32 voxels give 131072 / 128 =
  // 1024.
  st.clust_growth = (int)(nvox / 128);
  THD_mask_clust(nx, ny, nz, mmm);
  // Peeling can break thin links between regions, so the mask is clustered again afterwards.
  THD_mask_erodemany(nx, ny, nz, mmm, st.peels);
  THD_mask_clust(nx, ny, nz, mmm);

  int nfill = 0;
  // A filled voxel can make its neighbours fillable, hence up to three passes, ending early when
  // one fills nothing.
  for (int pass = 0; pass < 3; pass++) {
    const int f = THD_mask_fillin_once(nx, ny, nz, mmm, 1);
    nfill += f;
    if (f == 0) break;
  }
  if (st.one_pass) {
    release();
    st.one_pass = 0;
    RETURN(mmm);
  }
  if (st.verbose && nfill > 0)
    ININFO_message("Filled %5d voxels in small holes; now have %d voxels\n", nfill, count_set(nvox, mmm));

  // The hole width is 1.6% of each side, rounded. Sides of 256 give 4, so widths 2 and 3 are
  // filled once and width 4 completely; sides of 64 give 1, and only the complete fill runs.
  const int a = (int)std::rint(0.016 * nx), b = (int)std::rint(0.016 * ny), c = (int)std::rint(0.016 * nz);
  const int w = std::max(a, std::max(b, c));
  // With fewer than 32 slices c is 0, and filling then needs a width of at least 2 from x or y: 64
  // columns give 1 and skip it, 128 give 2.
  if (c >= 1 || w >= 2) {
    int nbig = 0;
    for (int width = 2; width < w; width++) nbig += THD_mask_fillin_once(nx, ny, nz, mmm, width);
    nbig += THD_mask_fillin_completely(nx, ny, nz, mmm, std::max(w, 1));
    if (nbig > 0 && st.verbose)
      ININFO_message("Filled %5d voxels in large holes; now have %d voxels\n", nbig, count_set(nvox, mmm));
  }

  THD_mask_erodemany(nx, ny, nz, mmm, 1);
  THD_mask_clust(nx, ny, nz, mmm);

  // From here to the second inversion the mask marks the outside. Any outside pocket that
  // clustering drops becomes part of the final mask when it is flipped back.
  for (int64_t i = 0; i < nvox; i++) mmm[i] = !mmm[i];
  if (st.verbose) ININFO_message("Clustering non-brain voxels ...\n");
  THD_mask_clust(nx, ny, nz, mmm);

  int nrem = 0;
  if (st.exterior) {
    // Growing the outside eats into the mask where values are below the clip level or more than
    // about ten thousand times above it. The float image is still held here, since exterior is set
    // and some voxels passed the threshold.
    const float hi = (float)(clip * 9999.9);
    nrem = THD_mask_grow_exterior(nx, ny, nz, mmm, mri_float_ptr(fim), clip, hi);
    release();
    if (st.verbose && nrem > 0) ININFO_message("Removed  %d exterior voxels below clip level\n", nrem);
  }

  for (int64_t i = 0; i < nvox; i++) mmm[i] = !mmm[i];
  if (st.verbose) ININFO_message("Mask now has %d voxels\n", count_set(nvox, mmm));

  // Removing voxels can leave thin remains, so the erosion and clustering are repeated, but only
  // if something was removed.
  if (st.exterior && nrem > 0) {
    THD_mask_erodemany(nx, ny, nz, mmm, 1);
    THD_mask_clust(nx, ny, nz, mmm);
  }
  release();
  RETURN(mmm);
}

// Reduces the dataset to one averaged volume, with positive_only choosing which average, and masks
// that. The average is temporary; the mask belongs to the caller.
uint8_t *THD_automask(THD_3DIM_DATASET *dset) {
  ENTRY("THD_automask");
  MRI_IMAGE *medim = THD_automask_settings_record().positive_only ? THD_avepos_brick(dset) : THD_aveabs_brick(dset);
  if (medim == nullptr) RETURN(nullptr);
  uint8_t *mmm = mri_automask_image(medim);
  mri_free(medim);
  RETURN(mmm);
}

// Masks the voxelwise mean of the images. A single image is used directly, without averaging. The
// first image sets the grid, and one with fewer voxels, or a null one, makes the result null;
// extra voxels in a larger image are ignored.
uint8_t *mri_automask_imarr(MRI_IMARR *imar) {
  ENTRY("mri_automask_imarr");
  if (imar == nullptr || imar->num < 1 || imar->imarr[0] == nullptr) RETURN(nullptr);
  if (imar->num == 1) RETURN(mri_automask_image(imar->imarr[0]));
  MRI_IMAGE *first = imar->imarr[0];
  for (int k = 0; k < imar->num; k++)
    if (imar->imarr[k] == nullptr || imar->imarr[k]->nvox < first->nvox) RETURN(nullptr);
  MRI_IMAGE *avim =
      mri_new_7D_generic(first->nx, first->ny, first->nz, first->nt, first->nu, first->nv, first->nw, MRI_float, 1);
  float *avar = mri_float_ptr(avim);
  const int64_t nvox = first->nvox;
  for (int k = 0; k < imar->num; k++) {
    MRI_IMAGE *im = imar->imarr[k];
    MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
    // A failed conversion gives up the whole mean, so the partial sum is freed before returning.
    if (fim == nullptr) {
      mri_free(avim);
      RETURN(nullptr);
    }
    const float *far = mri_float_ptr(fim);
    for (int64_t i = 0; i < nvox; i++) avar[i] += far[i];
    if (fim != im) mri_free(fim);
  }
  const float r = 1.0f / (float)imar->num;
  for (int64_t i = 0; i < nvox; i++) avar[i] *= r;
  uint8_t *mmm = mri_automask_image(avim);
  mri_free(avim);
  RETURN(mmm);
}

// Reports the mask size for clip fractions 0.10 to 0.55 in steps of 0.05. It works through the
// shared settings, so afterwards verbosity is 0 and the clip fraction is the last one tried.
void THD_cliplevel_search(MRI_IMAGE *im) {
  THD_automask_set_verbosity(0);
  INFO_message("\nTHD_cliplevel_search:");
  if (im == nullptr) return;
  for (int i = 0; i < 10; i++) {
    const float g = 0.1f + 0.05f * (float)i;
    THD_automask_set_clip_fraction(g);
    // The request is renewed on each turn because mri_automask_image clears it when it stops after
    // the small holes.
    THD_automask_set_one_pass(1);
    uint8_t *mmm = mri_automask_image(im);
    const int n = THD_count_mask_voxels((int)im->nvox, mmm);
    free(mmm);
    ININFO_message("  clfrac=%.2f nmask=%d (%.1f%%)", g, n, 100.0f * (float)n / (float)im->nvox);
  }
  THD_automask_set_one_pass(0);
}
