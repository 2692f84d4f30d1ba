/*
 * Turns the time series of selected dataset voxels into a dense float matrix with one row per
 * voxel, then combines, searches, averages, saves, checks and writes back such matrices. A builder
 * loads the dataset, counts the chosen voxels, allocates the record, fills the voxel list and then
 * the rows, copies grid and time step into the header, and finally zeroes non-finite values. The
 * list builders make one record per dataset and join them in time. Voxel lists built from a mask
 * are ascending, which the lookup and averaging functions depend on. The write-back functions use
 * the same list to find the voxel that a row belongs to.
 */
#include "dataset/series/series_vectors.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/purge.h"
#include "dataset/series/detrend.h"
#include "dataset/series/mask.h"
#include "dataset/series/output_beside.h"
#include "dataset/series/series.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/trace.h"

namespace {

// Success means that the number of bricks in memory equals the number of values per voxel, so a
// partial load is treated as a failure and the builders return null.
bool loaded(THD_3DIM_DATASET *dset) {
  THD_load_datablock(dset->dblk);
  return THD_count_databricks(dset->dblk) == DSET_NVALS(dset);
}

// A zero-filled record with count rows of length values; null after msg.
THD_vectim *new_vectim(int count, int length, const char *msg_vox, const char *msg_val) {
  // The zero fill matters to callers: a builder that does not set ignore leaves it at 0, meaning
  // that no leading points were skipped.
  THD_vectim *mv = static_cast<THD_vectim *>(calloc(1, sizeof(THD_vectim)));
  if (mv == nullptr) return nullptr;
  mv->count = count;
  mv->length = length;
  mv->voxels = static_cast<int *>(calloc((size_t)count, sizeof(int)));
  if (mv->voxels == nullptr) {
    ERROR_message("%s", msg_vox);
    free(mv);
    return nullptr;
  }
  // The cast comes before the multiplication so that the product is formed in size_t; count *
  // length in int could overflow for large datasets.
  mv->values = static_cast<float *>(calloc((size_t)count * length, sizeof(float)));
  if (mv->values == nullptr) {
    // msg_val is itself the format string and may hold one %lld for the byte count. Callers whose
    // text has no conversion simply leave the argument unused.
    ERROR_message(msg_val, (long long)((int64_t)count * length * 4));
    free(mv->voxels);
    free(mv);
    return nullptr;
  }
  return mv;
}

// Header fields from the dataset; converts a millisecond time axis to
// seconds in place.
void set_header(THD_vectim *mv, THD_3DIM_DATASET *dset) {
  mv->nx = DSET_NX(dset);
  mv->ny = DSET_NY(dset);
  mv->nz = DSET_NZ(dset);
  // Grid steps can be negative to show axis direction; the record keeps just their size.
  mv->dx = std::fabs(DSET_DX(dset));
  mv->dy = std::fabs(DSET_DY(dset));
  mv->dz = std::fabs(DSET_DZ(dset));
  mv->dt = 1.0f;
  if (HAS_TIMEAXIS(dset)) {
    THD_TIMEAXIS *tax = dset->taxis;
    // Switching the units along with the numbers makes this a one-time conversion: a second build
    // from the same dataset sees seconds and does not scale again. A 2000 ms step becomes 2.0 in
    // the dataset, and dt is then 2.0.
    if (tax->units == UNITS_MSEC_TYPE) {
      tax->units = UNITS_SEC_TYPE;
      tax->ttdel *= 0.001f;
      tax->ttorg *= 0.001f;
      tax->ttdur *= 0.001f;
      if (tax->toff_sl != nullptr)
        for (int i = 0; i < tax->nsl; i++) tax->toff_sl[i] *= 0.001f;
    }
    // A zero or negative step leaves dt at its default of 1.
    if (tax->ttdel > 0.0f) mv->dt = tax->ttdel;
  }
}

// Replaces bad values in the record's matrix, not in the dataset, so it has to run after the rows
// are filled. Builders call it as their last step.
void scan_nonfinite(THD_vectim *mv) {
  STATUS("VECTIM_scan()");
  const int64_t nbad = THD_zero_nonfinite_floats((int64_t)mv->count * mv->length, mv->values);
  if (nbad > 0) WARNING_message("found %lld bad values in vectim", (long long)nbad);
}

// The ascending indices of the set mask bytes (all voxels without a mask).
// A null mask is read as all ones here, so no working mask is made or freed
// (no "out of memory A/C/F/I" refusal and no "free(mmm)" status).
std::vector<int> mask_indices(int64_t nvox, const uint8_t *mask) {
  // The upward scan yields the sorted, duplicate-free order that the binary search in
  // THD_vectim_find_voxel needs. The narrowing to int relies on callers having refused grids above
  // 2147483647 voxels.
  std::vector<int> v;
  for (int64_t i = 0; i < nvox; i++)
    if (mask == nullptr || mask[i]) v.push_back((int)i);
  return v;
}

// Rows from each voxel's full series, columns cols[0..length-1].
void fill_by_voxel(THD_vectim *mv, THD_3DIM_DATASET *dset, int first) {
  const int nv = DSET_NVALS(dset);
  // One scratch buffer holds a whole series and is reused for all rows. The caller must ensure
  // first + length <= nv: with nv = 10, first = 3 and length = 7, elements 3..9 are copied.
  std::vector<float> scratch((size_t)nv + 1, 0.0f);
  for (int r = 0; r < mv->count; r++) {
    THD_extract_voxel_array(mv->voxels[r], dset, 0, scratch.data());
    memcpy(VECTIM_PTR(mv, r), scratch.data() + first, sizeof(float) * mv->length);
  }
}

}  // namespace

// Releases both arrays before the record that points to them, and accepts null. An image from
// THD_temp_subim_from_vectim shares the values array, so it must not be used after this call.
void THD_vectim_free(THD_vectim *mv) {
  if (mv == nullptr) return;
  free(mv->values);
  free(mv->voxels);
  free(mv);
}

// Builds rows from time point ignore to the end; a negative ignore counts as 0. Returns null if no
// time point or no voxel is left. The dataset's time axis may be changed to seconds on the way,
// through set_header.
THD_vectim *THD_dset_to_vectim(THD_3DIM_DATASET *dset, const uint8_t *mask, int ignore) {
  ENTRY("THD_dset_to_vectim");
  if (!THD_mask_dset_ok(dset) || !loaded(dset)) RETURN(nullptr);
  const int nv = DSET_NVALS(dset);
  const int ign = (ignore < 0) ? 0 : ignore;
  const int length = nv - ign;
  if (length < 1) RETURN(nullptr);
  const int64_t nvox = DSET_NVOX(dset);
  // Voxel indices and the row count are stored as int, so a larger grid cannot be represented.
  if (nvox > 2147483647LL) RETURN(nullptr);
  // The copy of the index list below takes count entries, so this count must agree with
  // mask_indices, which selects each nonzero mask byte.
  const int count = (mask != nullptr) ? THD_count_mask_voxels((int)nvox, mask) : (int)nvox;
  if (count < 1) RETURN(nullptr);
  THD_vectim *mv = new_vectim(count, length, "THD_dset_to_vectim: out of memory",
                              "THD_dset_to_vectim: out of memory B -- tried to get %lld bytes");
  if (mv == nullptr) RETURN(nullptr);
  mv->ignore = ign;
  // Four bytes per float: 1,000,000 voxels of 300 points need 1,200,000,000 bytes, which is above
  // the threshold and gets a message.
  const int64_t nbytes = (int64_t)count * length * 4;
  if (nbytes > 1000000000LL) INFO_message("THD_dset_to_vectim: allocated %lld bytes", (long long)nbytes);
  STATUS("create index list");
  const std::vector<int> idx = mask_indices(nvox, mask);
  memcpy(mv->voxels, idx.data(), sizeof(int) * count);
  // With nothing to skip, a row is exactly a full series, so the extraction can write straight
  // into the matrix. Otherwise the rows are shorter than the series and need the scratch copy.
  if (ignore <= 0) {
    STATUS("ignore==0 --> extracting all at once");
    THD_extract_many_arrays(count, mv->voxels, dset, mv->values);
  } else {
    STATUS("ignore > 0 --> extracting one at a time");
    fill_by_voxel(mv, dset, ign);
  }
  STATUS("setting parameters in vectim header");
  set_header(mv, dset);
  scan_nonfinite(mv);
  RETURN(mv);
}

THD_vectim *THD_dset_to_vectim_stend(THD_3DIM_DATASET *dset, const uint8_t *mask, int start, int end) {
  ENTRY("THD_dset_to_vectim_stend");
  if (!THD_mask_dset_ok(dset) || !loaded(dset)) RETURN(nullptr);
  const int nv = DSET_NVALS(dset);
  // The order of the clamps matters: end is compared with the already corrected start. For 100
  // points, start = -5 and end = -1 become 0 and 99, the whole series. With start = 120, end
  // becomes 99, the difference is negative and null is returned.
  if (start < 0) start = 0;
  if (end < start) end = nv - 1;
  if (end > nv - 1) end = nv - 1;  // never read past the last time point
  if (end - start < 0) RETURN(nullptr);
  const int length = end - start + 1;
  const int64_t nvox = DSET_NVOX(dset);
  if (nvox > 2147483647LL) RETURN(nullptr);
  const int count = (mask != nullptr) ? THD_count_mask_voxels((int)nvox, mask) : (int)nvox;
  if (count < 1) RETURN(nullptr);
  THD_vectim *mv =
      new_vectim(count, length, "THD_dset_to_vectim: out of memory G", "THD_dset_to_vectim: out of memory H");
  if (mv == nullptr) RETURN(nullptr);
  // Just the leading skip is recorded. A window that stops before the last point therefore fails
  // the length + ignore test in THD_vectim_to_dset, which returns without writing.
  mv->ignore = start;
  const std::vector<int> idx = mask_indices(nvox, mask);
  memcpy(mv->voxels, idx.data(), sizeof(int) * count);
  // A length of nv is possible only when start is 0, so the direct extraction in the other branch
  // needs no offset.
  if (length < nv)
    fill_by_voxel(mv, dset, start);
  else
    THD_extract_many_arrays(count, mv->voxels, dset, mv->values);
  set_header(mv, dset);
  scan_nonfinite(mv);
  RETURN(mv);
}

// Builds columns from a list of time indices. An empty or null list means no censoring, and the
// full series is built instead. The record's ignore stays 0, whatever the first index is.
THD_vectim *THD_dset_censored_to_vectim(THD_3DIM_DATASET *dset, const uint8_t *mask, int nkeep, const int *keep) {
  ENTRY("THD_dset_censored_to_vectim");
  if (nkeep <= 0 || keep == nullptr) RETURN(THD_dset_to_vectim(dset, mask, 0));
  if (!THD_mask_dset_ok(dset)) RETURN(nullptr);
  const int nv = DSET_NVALS(dset);
  // The whole list is checked before data are loaded or memory is taken, because the entries later
  // index the scratch series directly.
  for (int j = 0; j < nkeep; j++)
    if (keep[j] < 0 || keep[j] >= nv) {
      ERROR_message("THD_dset_censored_to_vectim: time index %d is outside 0..%d", keep[j], nv - 1);
      RETURN(nullptr);
    }
  // It is enough that the listed bricks are in memory; a full load is tried only if they are not.
  if (!THD_subset_loaded(dset, nkeep, keep) && !loaded(dset)) RETURN(nullptr);
  const int64_t nvox = DSET_NVOX(dset);
  if (nvox > 2147483647LL) RETURN(nullptr);
  const int count = (mask != nullptr) ? THD_count_mask_voxels((int)nvox, mask) : (int)nvox;
  if (count < 1) RETURN(nullptr);
  THD_vectim *mv =
      new_vectim(count, nkeep, "THD_dset_to_vectim: out of memory D", "THD_dset_to_vectim: out of memory E");
  if (mv == nullptr) RETURN(nullptr);
  const std::vector<int> idx = mask_indices(nvox, mask);
  memcpy(mv->voxels, idx.data(), sizeof(int) * count);
  std::vector<float> scratch((size_t)nv + 1, 0.0f);
  for (int r = 0; r < count; r++) {
    float *row = VECTIM_PTR(mv, r);
    // A single time point is fetched directly, which saves extracting a whole series per voxel for
    // one number.
    if (nkeep == 1) {
      row[0] = THD_get_voxel_value(mv->voxels[r], keep[0], dset);
    } else {
      THD_extract_voxel_array(mv->voxels[r], dset, 0, scratch.data());
      // List order is kept and repeats are allowed: keep = {5, 2, 2} gives a row of the values at
      // times 5, 2 and 2.
      for (int j = 0; j < nkeep; j++) row[j] = scratch[keep[j]];
    }
  }
  set_header(mv, dset);
  scan_nonfinite(mv);
  RETURN(mv);
}

// Restricts the build to slices kzbot..kztop by clearing mask bytes outside them and passing the
// result to THD_dset_to_vectim. Voxel indices still refer to the full grid, not to the slab.
THD_vectim *THD_dset_to_vectim_byslice(THD_3DIM_DATASET *dset, const uint8_t *mask, int ignore, int kzbot, int kztop) {
  ENTRY("THD_dset_to_vectim_byslice");
  if (!THD_mask_dset_ok(dset) || !loaded(dset)) RETURN(nullptr);
  if (DSET_NVALS(dset) <= 0) RETURN(nullptr);
  const int nz = DSET_NZ(dset);
  // Limits outside the grid are pulled in, but a negative kztop is kept, so it falls below kbot
  // and gives null.
  const int ktop = (kztop < nz) ? kztop : nz - 1;
  const int kbot = (kzbot > 0) ? kzbot : 0;
  if (ktop < kbot) RETURN(nullptr);
  // If the range covers all slices the caller's mask can be used as it is, without a copy.
  if (kzbot <= 0 && ktop == nz - 1) RETURN(THD_dset_to_vectim(dset, mask, ignore));
  const int64_t nvox = DSET_NVOX(dset), nxy = DSET_NXY(dset);
  // Works on a copy so that the caller's mask is not changed; a null mask starts as all ones.
  std::vector<uint8_t> mmm((size_t)nvox, 1);
  if (mask != nullptr) memcpy(mmm.data(), mask, (size_t)nvox);
  // Slices are contiguous runs of nxy bytes. With nz = 30, nxy = 4096 and slices 5..9, the first
  // 20480 bytes are cleared, then 81920 bytes from offset 40960, leaving five slices.
  if (kzbot > 0) memset(mmm.data(), 0, (size_t)(kbot * nxy));
  if (ktop < nz - 1) memset(mmm.data() + (ktop + 1) * nxy, 0, (size_t)((nz - 1 - ktop) * nxy));
  RETURN(THD_dset_to_vectim(dset, mmm.data(), ignore));
}

// Stacks the rows of two datasets with equal numbers of time points, those of dseta first. Both
// must contribute at least one voxel, or null is returned.
THD_vectim *THD_2dset_to_vectim(THD_3DIM_DATASET *dseta, const uint8_t *maska, THD_3DIM_DATASET *dsetb,
                                const uint8_t *maskb, int ignore) {
  ENTRY("THD_2dset_to_vectim");
  if (!THD_mask_dset_ok(dseta) || !THD_mask_dset_ok(dsetb) || !loaded(dseta) || !loaded(dsetb)) RETURN(nullptr);
  const int nv = DSET_NVALS(dseta);
  if (DSET_NVALS(dsetb) != nv) RETURN(nullptr);
  const int ign = (ignore < 0) ? 0 : ignore;
  if (ign >= nv) RETURN(nullptr);
  const int64_t nva = DSET_NVOX(dseta), nvb = DSET_NVOX(dsetb);
  // The sum is tested, not just the two sizes, because the second dataset's indices are shifted up
  // by nva and must still fit in an int.
  if (nva + nvb > 2147483647LL) RETURN(nullptr);
  const std::vector<int> ia = mask_indices(nva, maska), ib = mask_indices(nvb, maskb);
  if (ia.empty() || ib.empty()) RETURN(nullptr);
  const int ca = (int)ia.size(), cb = (int)ib.size();
  const int length = nv - ign;
  THD_vectim *mv =
      new_vectim(ca + cb, length, "THD_2dset_to_vectim: out of memory J", "THD_2dset_to_vectim: out of memory K");
  if (mv == nullptr) RETURN(nullptr);
  mv->ignore = ign;
  for (int r = 0; r < ca; r++) mv->voxels[r] = ia[r];
  // The shift keeps the two index ranges apart and the joined list ascending: with nva = 1000,
  // voxel 7 of dsetb is stored as 1007.
  for (int r = 0; r < cb; r++) mv->voxels[ca + r] = (int)nva + ib[r];
  if (ign == 0) {
    // Extraction uses the unshifted lists ia and ib, since the shifted indices in the record do
    // not address dsetb.
    THD_extract_many_arrays(ca, ia.data(), dseta, mv->values);
    THD_extract_many_arrays(cb, ib.data(), dsetb, mv->values + (int64_t)ca * length);
  } else {
    std::vector<float> scratch((size_t)nv + 1, 0.0f);
    for (int r = 0; r < ca + cb; r++) {
      THD_extract_voxel_array((r < ca) ? ia[r] : ib[r - ca], (r < ca) ? dseta : dsetb, 0, scratch.data());
      memcpy(VECTIM_PTR(mv, r), scratch.data() + ign, sizeof(float) * length);
    }
  }
  set_header(mv, dseta);
  // Must follow set_header, which would otherwise overwrite the combined nx with that of dseta.
  mv->nx = DSET_NX(dseta) + DSET_NX(dsetb);
  scan_nonfinite(mv);
  RETURN(mv);
}

// Estimates the bytes a full-length record would need without loading or allocating: four per
// value plus four for the voxel index. For 100 time points and 1000 voxels that is 404 * 1000 =
// 404000. An unusable dataset gives 0.
int64_t THD_vectim_size(THD_3DIM_DATASET *dset, const uint8_t *mask) {
  ENTRY("THD_vectim_size");
  if (!THD_mask_dset_ok(dset)) RETURN(0);
  const int64_t nvox = DSET_NVOX(dset);
  const int64_t m = (mask != nullptr) ? THD_count_mask_voxels((int)nvox, mask) : nvox;
  RETURN((4 * (int64_t)DSET_NVALS(dset) + 4) * m);
}

// ---------------------------------------------------------------- copies

THD_vectim *THD_vectim_copy(const THD_vectim *mv) {
  ENTRY("THD_vectim_copy");
  if (mv == nullptr) RETURN(nullptr);
  THD_vectim *nv = new_vectim(mv->count, mv->length, "THD_vectim_copy: out of memory",
                              "THD_vectim_copy: out of memory (%lld bytes)");
  if (nv == nullptr) RETURN(nullptr);
  // The new arrays are remembered because the structure assignment that follows overwrites both
  // pointers with the source's. Without restoring them, two records would share and later free the
  // same memory.
  int *vox = nv->voxels;
  float *val = nv->values;
  *nv = *mv;
  nv->voxels = vox;
  nv->values = val;
  memcpy(vox, mv->voxels, sizeof(int) * mv->count);
  memcpy(val, mv->values, sizeof(float) * mv->count * (size_t)mv->length);
  RETURN(nv);
}

// Copies just the rows that hold at least one nonzero value, in their original order, so an
// ascending voxel list stays ascending. Null is returned when no row qualifies.
THD_vectim *THD_vectim_copy_nonzero(const THD_vectim *mv) {
  ENTRY("THD_vectim_copy_nonzero");
  if (mv == nullptr || mv->count <= 0 || mv->length <= 0) RETURN(nullptr);
  std::vector<int> keep;
  for (int r = 0; r < mv->count; r++) {
    const float *row = mv->values + (int64_t)r * mv->length;
    // The negated comparison also keeps a row whose only unusual value is NaN, while negative zero
    // counts as zero. The scan of a row stops at the first value that qualifies.
    for (int j = 0; j < mv->length; j++)
      if (!(row[j] == 0.0f)) {
        keep.push_back(r);
        break;
      }
  }
  if (keep.empty()) RETURN(nullptr);
  if ((int)keep.size() == mv->count) RETURN(THD_vectim_copy(mv));
  THD_vectim *nv = new_vectim((int)keep.size(), mv->length, "THD_vectim_copy: out of memory",
                              "THD_vectim_copy: out of memory (%lld bytes)");
  if (nv == nullptr) RETURN(nullptr);
  nv->ignore = mv->ignore;
  nv->nx = mv->nx, nv->ny = mv->ny, nv->nz = mv->nz;
  nv->dx = mv->dx, nv->dy = mv->dy, nv->dz = mv->dz, nv->dt = mv->dt;
  for (size_t q = 0; q < keep.size(); q++) {
    nv->voxels[q] = mv->voxels[keep[q]];
    memcpy(VECTIM_PTR(nv, (int)q), mv->values + (int64_t)keep[q] * mv->length, sizeof(float) * mv->length);
  }
  RETURN(nv);
}

// Joins records in time: row r of the result is row r of the inputs laid end to end, so lengths
// 100 and 50 give 150. Row counts must match, but the voxel lists are not compared; the result
// takes the list, grid and time step of the first record. Its ignore is 0.
THD_vectim *THD_tcat_vectims(int nvim, THD_vectim **vim) {
  ENTRY("THD_tcat_vectims");
  if (nvim < 1 || vim == nullptr || vim[0] == nullptr) RETURN(nullptr);
  if (nvim == 1) RETURN(THD_vectim_copy(vim[0]));
  int64_t total = 0;
  for (int q = 0; q < nvim; q++) {
    if (vim[q] == nullptr || vim[q]->count != vim[0]->count) RETURN(nullptr);
    total += vim[q]->length;
  }
  if (total > 2147483647LL) RETURN(nullptr);
  THD_vectim *nv = new_vectim(vim[0]->count, (int)total, "THD_tcat_vectims: out of memory",
                              "THD_tcat_vectims: out of memory (%lld bytes)");
  if (nv == nullptr) RETURN(nullptr);
  const THD_vectim *f = vim[0];
  nv->nx = f->nx, nv->ny = f->ny, nv->nz = f->nz;
  nv->dx = f->dx, nv->dy = f->dy, nv->dz = f->dz, nv->dt = f->dt;
  memcpy(nv->voxels, f->voxels, sizeof(int) * f->count);
  for (int r = 0; r < nv->count; r++) {
    float *dst = VECTIM_PTR(nv, r);
    for (int q = 0; q < nvim; q++) {
      memcpy(dst, vim[q]->values + (int64_t)r * vim[q]->length, sizeof(float) * vim[q]->length);
      dst += vim[q]->length;
    }
  }
  RETURN(nv);
}

// Joins records in space by stacking their rows, which needs equal grid dimensions and lengths.
// Voxel indices are copied unchanged and repeats are kept, so THD_vectim_find_voxel works on the
// result only if the inputs were passed in ascending index order.
THD_vectim *THD_xyzcat_vectims(int nvim, THD_vectim **vim) {
  ENTRY("THD_xyzcat_vectims");
  if (nvim < 1 || vim == nullptr || vim[0] == nullptr) RETURN(nullptr);
  if (nvim == 1) RETURN(THD_vectim_copy(vim[0]));
  const THD_vectim *f = vim[0];
  int64_t total = 0;
  for (int q = 0; q < nvim; q++) {
    const THD_vectim *v = vim[q];
    if (v == nullptr || v->nx != f->nx || v->ny != f->ny || v->nz != f->nz || v->length != f->length) RETURN(nullptr);
    total += v->count;
  }
  if (total > 2147483647LL) RETURN(nullptr);
  THD_vectim *nv = new_vectim((int)total, f->length, "THD_xyzcat_vectims: out of memory",
                              "THD_xyzcat_vectims: out of memory (%lld bytes)");
  if (nv == nullptr) RETURN(nullptr);
  nv->nx = f->nx, nv->ny = f->ny, nv->nz = f->nz;
  nv->dx = f->dx, nv->dy = f->dy, nv->dz = f->dz, nv->dt = f->dt;
  // First free row of the result: with inputs of 3 and 5 rows, the second one starts at row 3.
  int r0 = 0;
  for (int q = 0; q < nvim; q++) {
    memcpy(nv->voxels + r0, vim[q]->voxels, sizeof(int) * vim[q]->count);
    memcpy(VECTIM_PTR(nv, r0), vim[q]->values, sizeof(float) * vim[q]->count * (size_t)f->length);
    r0 += vim[q]->count;
  }
  RETURN(nv);
}

namespace {

// Shared body of the two list builders. All datasets are checked before the first is built, and
// build must return a record that this function may free. The parts exist alongside the joined
// result until the end, so peak memory is about twice the result's size.
template <class Build>
THD_vectim *list_build(int nds, THD_3DIM_DATASET **ds, Build build, bool same_nvals) {
  for (int q = 0; q < nds; q++)
    if (!THD_mask_dset_ok(ds[q]) || (same_nvals && DSET_NVALS(ds[q]) != DSET_NVALS(ds[0]))) return nullptr;
  std::vector<THD_vectim *> parts;
  for (int q = 0; q < nds; q++) {
    THD_vectim *v = build(ds[q]);
    // One failed part abandons the whole list, and the records already built are released here.
    if (v == nullptr) {
      for (THD_vectim *p : parts) THD_vectim_free(p);
      return nullptr;
    }
    parts.push_back(v);
  }
  THD_vectim *res = THD_tcat_vectims(nds, parts.data());
  for (THD_vectim *p : parts) THD_vectim_free(p);
  return res;
}

}  // namespace

// Datasets may differ in length, so 100 and 80 points give rows of 180. The one mask is applied to
// all of them, and the join returns null if their voxel counts differ.
THD_vectim *THD_dset_list_to_vectim(int nds, THD_3DIM_DATASET **ds, const uint8_t *mask) {
  ENTRY("THD_dset_list_to_vectim");
  if (nds < 1 || ds == nullptr) RETURN(nullptr);
  if (nds == 1) RETURN(THD_dset_to_vectim(ds[0], mask, 0));
  RETURN(list_build(
      nds, ds, [&](THD_3DIM_DATASET *d) { return THD_dset_to_vectim(d, mask, 0); }, false));
}

// The same time list is applied within each dataset, so three datasets with 40 listed points give
// rows of 120. Equal numbers of time points are required once there is more than one dataset.
THD_vectim *THD_dset_list_censored_to_vectim(int nds, THD_3DIM_DATASET **ds, const uint8_t *mask, int nkeep,
                                             const int *keep) {
  ENTRY("THD_dset_list_censored_to_vectim");
  if (nds < 1 || ds == nullptr) RETURN(nullptr);
  if (nds == 1) RETURN(THD_dset_censored_to_vectim(ds[0], mask, nkeep, keep));
  RETURN(list_build(
      nds, ds, [&](THD_3DIM_DATASET *d) { return THD_dset_censored_to_vectim(d, mask, nkeep, keep); }, true));
}

// ---------------------------------------------------------------- utilities

int bsearch_int_sorted(int val, int n, const int *ar) {
  // Returns a position of val in an ascending array, or -1. If val occurs more than once, the
  // position may be that of any of the copies.
  if (n <= 0 || ar == nullptr) return -1;
  if (val < ar[0]) return -1;
  if (val == ar[0]) return 0;
  if (val > ar[n - 1]) return -1;
  if (val == ar[n - 1]) return n - 1;
  if (n <= 2) return -1;
  // The end tests above leave ar[lo] < val < ar[hi], and the loop keeps that true until the two
  // are neighbours. In {2, 5, 9, 14}, searching for 9 tries position 1, moves lo there, then finds
  // it at 2; searching for 6 ends with lo = 1 and hi = 2, hence -1.
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (ar[mid] == val) return mid;
    if (ar[mid] < val)
      lo = mid;
    else
      hi = mid;
  }
  return -1;
}

// Maps a dataset voxel index to its row, or to -1 if the record does not hold it. The voxel list
// must be ascending.
int THD_vectim_find_voxel(int vox, const THD_vectim *mv) {
  if (mv == nullptr || mv->voxels == nullptr || mv->count <= 0) return -1;
  return bsearch_int_sorted(vox, mv->count, mv->voxels);
}

// Averages the rows of the listed voxels into ar, which must have room for length floats, and
// returns how many were found. Voxels not in the record are skipped and do not count in the
// divisor; a voxel listed twice is added and counted twice.
int THD_vectim_subset_average(const THD_vectim *mv, int nind, const int *ind, float *ar) {
  ENTRY("THD_vectim_subset_average");
  if (mv == nullptr || ind == nullptr || nind <= 0 || ar == nullptr) RETURN(0);
  const int n = mv->length;
  int cnt = 0;
  // With no values to average, ar is left alone and just the matches are counted.
  if (n < 1) {
    for (int q = 0; q < nind; q++) cnt += (THD_vectim_find_voxel(ind[q], mv) >= 0);
    RETURN(cnt);
  }
  for (int j = 0; j < n; j++) ar[j] = 0.0f;
  for (int q = 0; q < nind; q++) {
    const int r = THD_vectim_find_voxel(ind[q], mv);
    if (r < 0) continue;
    const float *row = mv->values + (int64_t)r * n;
    for (int j = 0; j < n; j++) ar[j] += row[j];
    cnt++;
  }
  // Zero matches leave ar all zero, and with one match the sum is already the average, so neither
  // needs scaling.
  if (cnt > 1) {
    const float f = 1.0f / cnt;
    for (int j = 0; j < n; j++) ar[j] *= f;
  }
  RETURN(cnt);
}

MRI_IMAGE *THD_temp_subim_from_vectim(THD_vectim *mv, int start, int nrow) {
  ENTRY("THD_temp_subim_from_vectim");
  if (mv == nullptr || start < 0 || start >= mv->count) RETURN(nullptr);
  // A nrow of zero or less means all rows from start on. With count = 10 and start = 4 that is 6
  // rows, while asking for 7 gives null.
  if (nrow <= 0)
    nrow = mv->count - start;
  else if (start + nrow > mv->count)
    RETURN(nullptr);
  // The image is created without data of its own and then pointed at row start, so writing to its
  // pixels changes the record.
  MRI_IMAGE *im = mri_new_3D_nodata(mv->length, nrow, 1, MRI_float);
  mri_set_data_pointer(VECTIM_PTR(mv, start), im);
  RETURN(im);
}

// func receives the row itself, not a copy, so it can change values in place but must stay within
// the given length.
void THD_vectim_apply_each(THD_vectim *mv, void (*func)(int, float *)) {
  if (mv == nullptr || func == nullptr || mv->count <= 0) return;
  for (int r = 0; r < mv->count; r++) func(mv->length, VECTIM_PTR(mv, r));
}

void THD_vectim_unit_length(THD_vectim *mv) {
  if (mv == nullptr) return;
  for (int r = 0; r < mv->count; r++) THD_normalize_vector(mv->length, VECTIM_PTR(mv, r));
}

int THD_vectim_write_values(const THD_vectim *mv, const char *fname) {
  if (mv == nullptr || fname == nullptr) return 0;
  // Written beside the name and renamed into place; an existing file is
  // kept unless overwriting is allowed, and a short write leaves nothing.
  if (THD_path_exists(fname) && !THD_overwrite_allowed()) {
    ERROR_message("THD_vectim_write_values: %s exists, not overwritten", fname);
    return 0;
  }
  std::string tmp;
  FILE *fp = THD_open_output_beside(fname, tmp);
  if (fp == nullptr) return 0;
  // The file holds bare floats row by row in the machine's byte order, with no header or voxel
  // list. A reader has to know count and length beforehand.
  const size_t n = (size_t)mv->count * mv->length;
  const size_t nw = fwrite(mv->values, sizeof(float), n, fp);
  return THD_close_output_beside(fp, tmp, fname, nw == n) ? 1 : 0;
}

// Fills the matrix from a file of bare floats and returns how many were read. A short file gives a
// smaller number and leaves the remaining values as they were, so callers should compare the
// result with count * length.
int64_t THD_vectim_read_values(THD_vectim *mv, const char *fname) {
  if (mv == nullptr || fname == nullptr) return 0;
  FILE *fp = fopen(fname, "r");
  if (fp == nullptr) return 0;
  const size_t n = (size_t)mv->count * mv->length;
  if (mv->values == nullptr) {
    // At least one element is requested because calloc may return null for a size of zero, which
    // would look like a failure. The array then belongs to the record and is released by
    // THD_vectim_free.
    mv->values = static_cast<float *>(calloc(n > 0 ? n : 1, sizeof(float)));
    if (mv->values == nullptr) {
      fclose(fp);
      return 0;
    }
  }
  const size_t nr = fread(mv->values, sizeof(float), n, fp);
  fclose(fp);
  return (int64_t)nr;
}

void THD_vectim_read_one_vector(int n, int k, float *buf, FILE *fp) {
  if (n <= 0 || k < 0 || buf == nullptr || fp == nullptr) return;
  // Vector k starts k * n floats into the file: for n = 100 and k = 3, at byte 1200. The cast to
  // off_t comes first so that the product is not formed in int.
  if (fseeko(fp, (off_t)k * n * 4, SEEK_SET) != 0) return;
  if (fread(buf, sizeof(float), (size_t)n, fp) != (size_t)n) return;
}

void THD_vectim_report_constant(const THD_vectim *mv, const char *label) {
  if (label == nullptr) label = "vectim check";
  if (mv == nullptr) {
    WARNING_message("%s :: bad input vector", label);
    return;
  }
  // The data of the sibling projection program are reported, not warned about.
  const bool info = strcmp(label, "Projecting input data") == 0;
  // The last argument completes both noun and verb, giving "1 vector is constant" or "3 vectors
  // are constant".
  auto report = [&](const char *fmt, int n) {
    if (info)
      INFO_message(fmt, label, n, (n == 1) ? " is" : "s are");
    else
      WARNING_message(fmt, label, n, (n == 1) ? " is" : "s are");
  };
  int ncv = 0;
  // Rows of a single value are left out, since they would all count as constant.
  if (mv->count > 0 && mv->length > 1) {
    for (int r = 0; r < mv->count; r++) {
      const float *row = mv->values + (int64_t)r * mv->length;
      bool c = true;
      // Stops at the first value that differs from the row's first. A row that begins with NaN is
      // not counted, because NaN compares unequal to everything.
      for (int j = 1; j < mv->length && c; j++) c = (row[j] == row[0]);
      ncv += c;
    }
    if (ncv > 0) report("%s :: %d vector%s constant", ncv);
  }
  if ((ncv == 0 && mv->length < 1) || mv->count < 2) return;
  int nct = 0;
  for (int j = 0; j < mv->length; j++) {
    bool c = true;
    // The same test across rows: column j is one time point over all voxels, compared with its
    // value in row 0. It needs at least two rows, which the return above ensures.
    for (int r = 1; r < mv->count && c; r++) c = (mv->values[(int64_t)r * mv->length + j] == mv->values[j]);
    nct += c;
  }
  if (nct > 0) report("%s :: %d volume%s constant", nct);
}

// ---------------------------------------------------------------- writing back

void THD_vectim_to_dset(const THD_vectim *mv, THD_3DIM_DATASET *dset) {
  ENTRY("THD_vectim_to_dset");
  if (mv == nullptr || !THD_mask_dset_ok(dset)) EXRETURN;
  const int nv = DSET_NVALS(dset);
  // The record must account for the full series: 96 values with ignore = 4 fit a dataset of 100
  // points. On a mismatch nothing is written.
  if (mv->length + mv->ignore != nv) EXRETURN;
  if (mv->ignore == 0) {
    for (int r = 0; r < mv->count; r++)
      THD_insert_voxel_series(mv->voxels[r], dset, mv->length, MRI_float, mv->values + (int64_t)r * mv->length, 0);
  } else {
    std::vector<float> scratch((size_t)nv + 1, 0.0f);
    for (int r = 0; r < mv->count; r++) {
      // The voxel's current series is read first so that its leading ignore points go back with
      // their own values, and only the part after them is replaced from the record.
      THD_extract_voxel_array(mv->voxels[r], dset, 0, scratch.data());
      memcpy(scratch.data() + mv->ignore, mv->values + (int64_t)r * mv->length, sizeof(float) * mv->length);
      THD_insert_voxel_series(mv->voxels[r], dset, nv, MRI_float, scratch.data(), 0);
    }
  }
  EXRETURN;
}

// Sends column j of the record to time point tlist[j]. With tlist = {2, 0, 5}, six values are
// written per voxel: column 1, 0, column 0, 0, 0, column 2. Unlisted points up to the largest
// index thus become zero, and if an index repeats, the later column wins.
void THD_vectim_to_dset_indexed(const THD_vectim *mv, THD_3DIM_DATASET *dset, const int *tlist) {
  ENTRY("THD_vectim_to_dset_indexed");
  if (mv == nullptr || !THD_mask_dset_ok(dset) || tlist == nullptr) EXRETURN;
  int tmax = 0;
  for (int j = 0; j < mv->length; j++) {
    if (tlist[j] < 0) EXRETURN;
    if (tlist[j] > tmax) tmax = tlist[j];
  }
  // tmax also sets the scratch size and the number of values inserted, so the list is checked in
  // full before the first voxel is changed.
  if (tmax >= DSET_NVALS(dset)) EXRETURN;
  std::vector<float> scratch((size_t)tmax + 1);
  for (int r = 0; r < mv->count; r++) {
    std::fill(scratch.begin(), scratch.end(), 0.0f);
    const float *row = mv->values + (int64_t)r * mv->length;
    for (int j = 0; j < mv->length; j++) scratch[tlist[j]] = row[j];
    THD_insert_voxel_series(mv->voxels[r], dset, tmax + 1, MRI_float, scratch.data(), 0);
  }
  EXRETURN;
}

// Works the opposite way to THD_vectim_to_dset_indexed: the list picks columns of the record, and
// time point i receives column ilist[i]. With ilist = {4, 1}, points 0 and 1 get columns 4 and 1.
// Columns may repeat, and nlist may be smaller than the number of time points.
void THD_vectim_indexed_to_dset(const THD_vectim *mv, int nlist, const int *ilist, THD_3DIM_DATASET *dset) {
  ENTRY("THD_vectim_indexed_to_dset");
  if (mv == nullptr || !THD_mask_dset_ok(dset) || ilist == nullptr || nlist <= 0 || nlist > DSET_NVALS(dset)) {
    ERROR_message("THD_vectim_indexed_to_dset: illegal inputs (nlist=%d)", nlist);
    EXRETURN;
  }
  for (int i = 0; i < nlist; i++)
    if (ilist[i] < 0 || ilist[i] >= mv->length) {
      ERROR_message("THD_vectim_indexed_to_dset: illegal ilist[%d]=%d", i, ilist[i]);
      EXRETURN;
    }
  std::vector<float> scratch((size_t)nlist);
  for (int r = 0; r < mv->count; r++) {
    const float *row = mv->values + (int64_t)r * mv->length;
    for (int i = 0; i < nlist; i++) scratch[i] = row[ilist[i]];
    THD_insert_voxel_series(mv->voxels[r], dset, nlist, MRI_float, scratch.data(), 0);
  }
  EXRETURN;
}
