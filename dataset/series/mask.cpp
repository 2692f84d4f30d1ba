/*
 * Makes and applies voxel masks: values in a range become a byte mask or overwrite their sub-brick
 * as 0 and 1, and an existing mask can zero a dataset, be counted or lose its isolated voxels. For
 * the range tests, brick_bounds converts the caller's limits into stored units once, and
 * scan_brick then compares raw values and passes each verdict to a callback. Functions that change
 * bricks request malloc memory before loading. Those that write 0 and 1 also clear the scale
 * factor, after the bounds have been computed from it.
 */
#include "dataset/series/mask.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/purge.h"
#include "dataset/template_spaces.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

bool THD_mask_dset_ok(const THD_3DIM_DATASET *dset) { return ISVALID_DSET(dset); }

// Guards the direct brick accesses in the callers, with ival counted from 0.
bool THD_mask_brick_ok(const THD_3DIM_DATASET *dset, int ival) {
  return THD_mask_dset_ok(dset) && ival >= 0 && ival < dset->dblk->nvals;
}

namespace {

bool load_all(THD_3DIM_DATASET *dset) {
  THD_load_datablock(dset->dblk);
  // A partial load counts as failure: every sub-brick must be present.
  return THD_count_databricks(dset->dblk) == dset->dblk->nvals;
}

// Round to nearest (ties to even) after clamping to [a, b].
double round_clamp(double v, double a, double b) {
  if (v < a) return a;
  if (v > b) return b;
  return std::nearbyint(v);
}

// Stored-value bounds of one sub-brick; false when the result is empty
// without looking at the values.
struct Bounds {
  double lo, hi;
};

bool brick_bounds(int kind, float fac, float bot, float top, Bounds &b) {
  // A factor of 0 means unscaled. With factor 0.5, the range 10 to 20 becomes stored values 20 to
  // 40.
  const double f = (fac == 0.0f) ? 1.0 : fac;
  switch (kind) {
    case MRI_byte:
      // For bytes, a top of 0 or less counts as no range, just like top < bot, and the full 0 to
      // 255 is used.
      if (top >= bot && top > 0.0f) {
        // From 255.5 up, the lower limit is above every byte value. Without this exit the clamp
        // would pull it down to 255 and let voxels of 255 pass.
        if (bot / f >= 255.5) return false;
        b.lo = round_clamp(bot / f, 0, 255);
        b.hi = round_clamp(top / f, 0, 255);
      } else {
        b.lo = 0;
        b.hi = 255;
      }
      return true;
    case MRI_short:
      if (top >= bot) {
        // Same reason as for bytes, here at both ends of the short range.
        if (bot / f >= 32767.5 || top / f <= -32767.5) return false;
        b.lo = round_clamp(bot / f, -32767, 32767);
        b.hi = round_clamp(top / f, -32767, 32767);
      } else {
        b.lo = -32767;
        b.hi = 32767;
      }
      return true;
    // Takes whatever is not byte or short as float, so callers test mask_kind_ok first. Float
    // limits are not rounded.
    default:  // float
      if (top >= bot) {
        b.lo = bot / f;
        b.hi = top / f;
      } else {
        b.lo = -1.e10;
        b.hi = 1.e10;
      }
      return true;
  }
}

// Calls put(i, in) for every voxel with in = the voxel passes the test.
template <class Put>
void scan_brick(MRI_IMAGE *im, int64_t nvox, const Bounds &b, Put put) {
  // A stored 0 never passes, even when the range includes it. The verdict is worked out before put
  // is called, so put may overwrite voxel i of the brick being scanned.
  switch (im->kind) {
    case MRI_byte: {
      const uint8_t *ar = mri_byte_ptr(im);
      const int lo = (int)b.lo, hi = (int)b.hi;
      for (int64_t i = 0; i < nvox; i++) put(i, ar[i] != 0 && ar[i] >= lo && ar[i] <= hi);
    } break;
    case MRI_short: {
      const int16_t *ar = mri_short_ptr(im);
      const int lo = (int)b.lo, hi = (int)b.hi;
      for (int64_t i = 0; i < nvox; i++) put(i, ar[i] != 0 && ar[i] >= lo && ar[i] <= hi);
    } break;
    case MRI_float: {
      const float *ar = mri_float_ptr(im);
      for (int64_t i = 0; i < nvox; i++) {
        const double v = ar[i];
        put(i, v != 0.0 && v >= b.lo && v <= b.hi);
      }
    } break;
    default: break;
  }
}

bool mask_kind_ok(int kind) { return kind == MRI_byte || kind == MRI_short || kind == MRI_float; }

void purge_if_heap(THD_DATABLOCK *dblk) {
  // Bricks held under another memory type are left in place.
  if (dblk->malloc_type == DATABLOCK_MEM_MALLOC || dblk->malloc_type == DATABLOCK_MEM_MMAP)
    THD_purge_datablock(dblk, dblk->malloc_type);
}

}  // namespace

uint8_t *THD_makemask(THD_3DIM_DATASET *dset, int ival, float bot, float top) {
  if (!THD_mask_brick_ok(dset, ival)) return nullptr;
  if (!load_all(dset)) return nullptr;
  const int64_t nvox = DSET_NVOX(dset);
  MRI_IMAGE *im = DSET_BRICK(dset, ival);
  if (!mask_kind_ok(im->kind)) {
    WARNING_message("makemask: bad brick type %d", im->kind);
    purge_if_heap(dset->dblk);
    return nullptr;
  }
  // calloc supplies the 0 for voxels that fail, and asking for at least one byte keeps null as the
  // sign of failure.
  uint8_t *mmm = static_cast<uint8_t *>(calloc((size_t)nvox > 0 ? (size_t)nvox : 1, 1));
  if (mmm == nullptr) return nullptr;
  Bounds b{};
  // An empty range is a valid answer, so the caller gets an all-zero mask to free, not null.
  if (!brick_bounds(im->kind, DSET_BRICK_FACTOR(dset, ival), bot, top, b)) return mmm;
  // Stays within both the brick and the mask if their voxel counts differ.
  const int64_t n = (im->nvox < nvox) ? im->nvox : nvox;
  scan_brick(im, n, b, [mmm](int64_t i, bool in) {
    if (in) mmm[i] = 1;
  });
  return mmm;
}

int THD_binarize_subbrick(THD_3DIM_DATASET *dset, int ival, uint8_t *cmask, float bot, float top) {
  if (!THD_mask_brick_ok(dset, ival)) return -1;
  // Set before loading because the brick's array is overwritten in place below.
  THD_set_memory_type(dset->dblk, DATABLOCK_MEM_MALLOC);
  if (!load_all(dset)) return -1;
  MRI_IMAGE *im = DSET_BRICK(dset, ival);
  if (!mask_kind_ok(im->kind)) {
    purge_if_heap(dset->dblk);
    return -1;
  }
  const int64_t nvox = (im->nvox < DSET_NVOX(dset)) ? im->nvox : DSET_NVOX(dset);
  Bounds b{};
  int count = 0;
  void *arr = mri_data_pointer(im);
  if (!brick_bounds(im->kind, DSET_BRICK_FACTOR(dset, ival), bot, top, b)) {
    // Nothing can pass, so the brick is cleared directly and the count stays 0; all-zero bytes are
    // the value 0 in the three kinds.
    memset(arr, 0, (size_t)im->nvox * im->pixel_size);
  } else {
    scan_brick(im, nvox, b, [&](int64_t i, bool in) {
      // cmask narrows the result further, and a null cmask leaves the range test alone to decide.
      const bool one = in && (cmask == nullptr || cmask[i] != 0);
      count += one;
      switch (im->kind) {
        case MRI_byte: static_cast<uint8_t *>(arr)[i] = one; break;
        case MRI_short: static_cast<int16_t *>(arr)[i] = one; break;
        default: static_cast<float *>(arr)[i] = one ? 1.0f : 0.0f; break;
      }
    });
  }
  // The old factor was needed for the bounds above; now it must go, or the ones would be read back
  // scaled.
  EDIT_dset_items(dset, EKV_brick_fac_one + ival, 0.0, EKV_none);
  return count;
}

// Returns 0 on success and 1 on failure. Volumes are converted one by one, so a failure at volume
// 3 leaves volumes 0 to 2 already turned into masks.
int THD_dset_to_mask(THD_3DIM_DATASET *dset, float bot, float top) {
  ENTRY("THD_dset_to_mask");
  if (!THD_mask_dset_ok(dset)) {
    ERROR_message("dset_to_mask: dset not valid");
    RETURN(1);
  }
  THD_set_memory_type(dset->dblk, DATABLOCK_MEM_MALLOC);
  if (!load_all(dset)) {
    ERROR_message("dset_to_mask: dset not loaded");
    RETURN(1);
  }
  for (int iv = 0; iv < DSET_NVALS(dset); iv++) {
    uint8_t *mmm = THD_makemask(dset, iv, bot, top);
    if (mmm == nullptr) {
      ERROR_message("dset_to_mask: failed to mask vol %d", iv);
      RETURN(1);
    }
    EDIT_substitute_brick(dset, iv, MRI_byte, mmm);
    EDIT_dset_items(dset, EKV_brick_fac_one + iv, 0.0, EKV_none);
  }
  RETURN(0);
}

int THD_applydsetmask(THD_3DIM_DATASET *dset, const uint8_t *cmask) {
  ENTRY("THD_applydsetmask");
  if (dset == nullptr) RETURN(-1);
  // No mask means nothing to remove, reported as 0 voxels changed and not as an error.
  if (cmask == nullptr) RETURN(0);
  if (!THD_mask_dset_ok(dset)) RETURN(-1);
  THD_set_memory_type(dset->dblk, DATABLOCK_MEM_MALLOC);
  THD_load_datablock(dset->dblk);
  const int64_t nvox = DSET_NVOX(dset);
  // Counts voxels written in all sub-bricks together, also those that were 0 before: 100 voxels
  // outside the mask in 3 sub-bricks give 300.
  int nzero = 0;
  for (int iv = 0; iv < DSET_NVALS(dset); iv++) {
    MRI_IMAGE *im = DSET_BRICK(dset, iv);
    void *arr = mri_data_pointer(im);
    if (arr == nullptr) continue;  // not in memory: nothing to change
    const int64_t n = (im->nvox < nvox) ? im->nvox : nvox;
    switch (im->kind) {
      case MRI_byte:
        for (int64_t i = 0; i < n; i++)
          if (!cmask[i]) static_cast<uint8_t *>(arr)[i] = 0, nzero++;
        break;
      case MRI_short:
        for (int64_t i = 0; i < n; i++)
          if (!cmask[i]) static_cast<int16_t *>(arr)[i] = 0, nzero++;
        break;
      case MRI_float:
        for (int64_t i = 0; i < n; i++)
          if (!cmask[i]) static_cast<float *>(arr)[i] = 0.0f, nzero++;
        break;
      case MRI_complex:
        for (int64_t i = 0; i < n; i++)
          if (!cmask[i]) static_cast<complex *>(arr)[i] = complex{0.0f, 0.0f}, nzero++;
        break;
      // An unsupported kind is reported and left unchanged, and the loop goes on to the next
      // sub-brick.
      default: ERROR_message("THD_applydsetmask: Dset type %d for subbrick %d not supported\n", im->kind, iv); break;
    }
  }
  RETURN(nzero);
}

int THD_count_mask_voxels(int n, const uint8_t *mask) {
  if (n <= 0 || mask == nullptr) return 0;
  int c = 0;
  // Any nonzero byte counts once, so masks need not hold just 0 and 1.
  for (int i = 0; i < n; i++) c += (mask[i] != 0);
  return c;
}

int THD_mask_clear_lone_voxels(int nx, int ny, int nz, uint8_t *mask) {
  if (nx <= 0 || ny <= 0 || nz <= 0 || mask == nullptr) return 0;
  const int64_t nxy = (int64_t)nx * ny;
  int nclear = 0;
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++) {
        // x runs fastest, then y, then z: in a 4 by 3 grid, voxel (1, 2, 1) is 1 + 4 * (2 + 3 * 1)
        // = 21. The 64-bit cast keeps large grids from overflowing int.
        const int64_t p = i + nx * (j + (int64_t)ny * k);
        if (!mask[p]) continue;
        // Only the six face neighbours count; a voxel touching others at an edge or corner is
        // still lone. The index tests stop p - 1 or p + nx from reaching into another row or
        // slice.
        bool lone = true;
        if (i > 0 && mask[p - 1])
          lone = false;
        else if (i < nx - 1 && mask[p + 1])
          lone = false;
        else if (j > 0 && mask[p - nx])
          lone = false;
        else if (j < ny - 1 && mask[p + nx])
          lone = false;
        else if (k > 0 && mask[p - nxy])
          lone = false;
        else if (k < nz - 1 && mask[p + nxy])
          lone = false;
        if (lone) {
          // Clearing in place during the scan is sound: a lone voxel has no set neighbour, so
          // removing it cannot make another voxel lone, and one pass is enough.
          mask[p] = 0;
          nclear++;
        }
      }
  return nclear;
}
