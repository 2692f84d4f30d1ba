// Extents, value ranges and obliquity.
#include "dataset/extents.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dataset/disk.h"
#include "image/mri_max.h"
#include "runtime/messages.h"

// Works out where a dataset lies in DICOM coordinates, the range of its values, how oblique its
// grid is, and its prefix without extension. The whole-dataset ranges and extremes are built on
// THD_subbrick_value_range, which prefers stored statistics and reads voxels only when there are
// none. THD_subbrick_span_range goes to the voxels directly. The obliquity functions compare
// angles taken from the real index-to-DICOM matrices.
float THD_dset_extent(THD_3DIM_DATASET *dset, char cc, float *ext) {
  if (!ISVALID_DSET(dset) || dset->daxes == nullptr) return 0.0f;
  const THD_DATAXES *ax = dset->daxes;
  // a and b are the centres of the first and last voxels, not the outer edges. With 64 voxels of 3
  // mm from -94.5, the far end is -94.5 + 63*3 = 94.5.
  THD_fvec3 a{{ax->xxorg, ax->yyorg, ax->zzorg}};
  THD_fvec3 b{{ax->xxorg + (float)(ax->nxx - 1) * ax->xxdel, ax->yyorg + (float)(ax->nyy - 1) * ax->yydel,
               ax->zzorg + (float)(ax->nzz - 1) * ax->zzdel}};
  THD_fvec3 c1 = THD_3dmm_to_dicomm(dset, a);
  THD_fvec3 c2 = THD_3dmm_to_dicomm(dset, b);
  float e[6];
  for (int d = 0; d < 3; d++) {
    // A negative step or a flipped axis can put either corner first, so each pair is ordered into
    // minimum, then maximum.
    e[2 * d] = (c1.xyz[d] < c2.xyz[d]) ? c1.xyz[d] : c2.xyz[d];
    e[2 * d + 1] = (c1.xyz[d] < c2.xyz[d]) ? c2.xyz[d] : c1.xyz[d];
  }
  if (ext != nullptr) memcpy(ext, e, sizeof(e));
  switch (cc) {
    case 'R': return e[0];
    case 'L': return e[1];
    case 'A': return e[2];
    case 'P': return e[3];
    case 'I': return e[4];
    case 'S': return e[5];
    default:
      // Another letter is fine when ext takes the six values; the message appears when the call
      // yields nothing at all.
      if (ext == nullptr) ERROR_message("Nothing being returned");
      return 0.0f;
  }
}

float THD_dset_extent_rlpais(THD_3DIM_DATASET *dset, char cc, float *ext) {
  float tmp[6] = {0, 0, 0, 0, 0, 0};
  // Passing a buffer in every case keeps the inner call from reporting that nothing is returned.
  float *use = (ext != nullptr) ? ext : tmp;
  float v = THD_dset_extent(dset, cc, use);
  // Swapping entries 2 and 3 turns the order R L A P I S into R L P A I S. v was picked by its
  // letter and isn't affected.
  float t = use[2];
  use[2] = use[3];
  use[3] = t;
  return v;
}

// A stored factor of 0 means unscaled. Turning it into 1 lets callers both multiply and divide by
// the result.
static float fac_of(THD_3DIM_DATASET *dset, int k) {
  float f = DSET_BRICK_FACTOR(dset, k);
  return (f == 0.0f) ? 1.0f : f;
}

int THD_subbrick_value_range(THD_3DIM_DATASET *dset, int isb, int scl, float *min, float *max) {
  if (min != nullptr) *min = 0.0f;
  if (max != nullptr) *max = 0.0f;
  if (dset == nullptr || min == nullptr || max == nullptr) return 0;
  if (!ISVALID_DSET(dset) || isb < 0 || isb >= dset->dblk->nvals) return 0;
  THD_STATISTICS *st = dset->statistics;
  // Statistics are refreshed when they are missing or when sub-brick 1 has its minimum above its
  // maximum, the sign of an unfilled entry.
  if (!ISVALID_STATISTIC(st) ||
      (dset->dblk->nvals >= 2 && st->nbstat >= 2 && st->bstat != nullptr && st->bstat[1].min > st->bstat[1].max))
    THD_refresh_brick_stats(dset);
  // Fetched again because the refresh may have put another statistics record in place.
  st = dset->statistics;
  const float fac = fac_of(dset, isb);
  if (ISVALID_STATISTIC(st) && st->bstat != nullptr && isb < st->nbstat) {
    *min = st->bstat[isb].min;
    *max = st->bstat[isb].max;
  } else {
    THD_load_datablock(dset->dblk);
    MRI_IMAGE *im = DSET_BRICK(dset, isb);
    if (im == nullptr || mri_data_pointer(im) == nullptr) return 0;
    *min = (float)mri_min(im) * fac;
    *max = (float)mri_max(im) * fac;
  }
  // Both branches above give scaled values, so the factor is taken out again if stored values are
  // wanted: a scaled maximum of 5 with factor 0.5 becomes 10.
  if (!scl) {
    *min /= fac;
    *max /= fac;
  }
  return 1;
}

int THD_dset_value_range(THD_3DIM_DATASET *dset, int scl, float *min, float *max) {
  if (min != nullptr) *min = 0.0f;
  if (max != nullptr) *max = 0.0f;
  if (dset == nullptr || min == nullptr || max == nullptr || !ISVALID_DSET(dset)) return 0;
  // A dataset without sub-bricks counts as a success with the range 0 to 0.
  if (dset->dblk->nvals <= 0) return 1;
  float lo, hi;
  if (!THD_subbrick_value_range(dset, 0, scl, &lo, &hi)) return 0;
  *min = lo;
  *max = hi;
  for (int k = 1; k < dset->dblk->nvals; k++) {
    // On this exit *min and *max hold the range of the sub-bricks before k, so the return value
    // decides whether they cover the dataset.
    if (!THD_subbrick_value_range(dset, k, scl, &lo, &hi)) return 0;
    if (lo < *min) *min = lo;
    if (hi > *max) *max = hi;
  }
  return 1;
}

static float dset_extreme(THD_3DIM_DATASET *dset, int scl, bool want_max) {
  if (dset == nullptr || !ISVALID_DSET(dset)) {
    ERROR_message("Could not get dset min max");
    return 0.0f;
  }
  if (dset->dblk->nvals <= 0) return 0.0f;
  float best = 0.0f;
  for (int k = 0; k < dset->dblk->nvals; k++) {
    float lo, hi;
    if (!THD_subbrick_value_range(dset, k, scl, &lo, &hi)) {
      ERROR_message("Could not get dset min max");
      return (k == 0) ? 0.0f : best;
    }
    float v = want_max ? hi : lo;
    // The first sub-brick sets best without a comparison; otherwise the starting 0 would win as
    // the maximum of all-negative data.
    if (k == 0 || (want_max ? v > best : v < best)) best = v;
  }
  return best;
}

float THD_dset_value_max(THD_3DIM_DATASET *dset, int scl) { return dset_extreme(dset, scl, true); }
float THD_dset_value_min(THD_3DIM_DATASET *dset, int scl) { return dset_extreme(dset, scl, false); }

float THD_subbrick_value_max(THD_3DIM_DATASET *dset, int isb, int scl) {
  float lo, hi;
  if (!THD_subbrick_value_range(dset, isb, scl, &lo, &hi)) {
    ERROR_message("Could not get min max");
    return 0.0f;
  }
  return hi;
}

float THD_subbrick_value_min(THD_3DIM_DATASET *dset, int isb, int scl) {
  float lo, hi;
  if (!THD_subbrick_value_range(dset, isb, scl, &lo, &hi)) {
    ERROR_message("Could not get min max");
    return 0.0f;
  }
  return lo;
}

// Every path returns 0, so the outcome is read from the outputs: a minimum of 1 above a maximum of
// 0 means that no sub-brick was used. The values are always scaled.
int THD_subbrick_span_range(THD_3DIM_DATASET *dset, float *min, float *max, int first, int last) {
  if (min == nullptr || max == nullptr) return 0;
  if (ISVALID_DSET(dset)) THD_load_datablock(dset->dblk);
  if (first > last || !ISVALID_DSET(dset)) {
    *min = 1.0f;
    *max = 0.0f;
    return 0;
  }
  float lo = 1.0f, hi = 0.0f;
  for (int k = first; k <= last; k++) {
    // Indices outside the dataset are skipped, so a span may stick out at either end.
    if (k < 0 || k >= dset->dblk->nvals) continue;
    MRI_IMAGE *im = DSET_BRICK(dset, k);
    if (im == nullptr || mri_data_pointer(im) == nullptr) continue;
    float fac = fac_of(dset, k);
    float mn = (float)mri_min(im) * fac, mx = (float)mri_max(im) * fac;
    // lo above hi marks that nothing has been taken yet, so the first usable sub-brick replaces
    // both values.
    if (lo > hi) {
      lo = mn;
      hi = mx;
    } else {
      if (mn < lo) lo = mn;
      if (mx > hi) hi = mx;
    }
  }
  *min = lo;
  *max = hi;
  return 0;
}

int THD_dset_obliquity_state(THD_3DIM_DATASET *dset, float *angle) {
  float a = 0.0f;
  int rv = -1;
  // Element [3][3] is 0 when no real matrix is set. The state is then -1 and the angle 0, as
  // opposed to 0 for a plumb grid and 1 for an oblique one.
  if (ISVALID_DSET(dset) && dset->daxes != nullptr && dset->daxes->ijk_to_dicom_real.m[3][3] != 0.0f) {
    a = THD_mat44_plumb_angle(0, dset->daxes->ijk_to_dicom_real);
    rv = (a > 0.0f) ? 1 : 0;
  }
  if (angle != nullptr) *angle = a;
  return rv;
}

double THD_daxes_obliquity_diff(THD_DATAXES *a1, THD_DATAXES *a2, double tol) {
  if (a1 == nullptr || a2 == nullptr) return 0.0;
  // Only the sizes of the angles are compared, so grids tilted equally about different axes give
  // 0. Angles of 10 and 10.5 give 0.5 with tol 0.1, and 0 with tol 1.
  double d = std::fabs((double)THD_mat44_plumb_angle(0, a1->ijk_to_dicom_real) -
                       (double)THD_mat44_plumb_angle(0, a2->ijk_to_dicom_real));
  return (d < tol) ? 0.0 : d;
}

double THD_dset_obliquity_diff(THD_3DIM_DATASET *d1, THD_3DIM_DATASET *d2, double tol) {
  if (d1 == nullptr || d2 == nullptr || d1->daxes == nullptr || d2->daxes == nullptr) return 0.0;
  // Both matrices must be in place before the angles are taken from them.
  THD_ensure_ijk_to_dicom_real(d1);
  THD_ensure_ijk_to_dicom_real(d2);
  return THD_daxes_obliquity_diff(d1->daxes, d2->daxes, tol);
}

char *THD_dset_prefix_noext(THD_3DIM_DATASET *dset) {
  if (dset == nullptr) return nullptr;
  // Without a disk record the result is an empty string; null is kept for a null dataset or a
  // failed allocation. The caller frees the result.
  const char *pre = (dset->dblk != nullptr && dset->dblk->diskptr != nullptr) ? dset->dblk->diskptr->prefix : "";
  const char *ext = find_filename_extension(pre);
  // ext points into pre, so the difference is the length of the stem: 4 for "anat.nii" with the
  // extension ".nii".
  size_t n = (ext != nullptr) ? (size_t)(ext - pre) : strlen(pre);
  char *out = static_cast<char *>(malloc(n + 1));
  if (out == nullptr) return nullptr;
  memcpy(out, pre, n);
  out[n] = '\0';
  return out;
}
