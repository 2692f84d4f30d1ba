// Value selections on loaded sub-bricks, zero fill, and grid-spacing patch.
#include "dataset/load.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Both selection steps return early unless this holds. A datablock read without a sub-brick
// selection keeps its values even if limits or a value list are set.
bool has_selection(const THD_DATABLOCK *blk) {
  return blk->master_count > 0 && blk->master_index != nullptr && blk->master_bytes != nullptr;
}

// Clamps a bound converted to a narrow integer kind.
int clamp_bound(float v, float lo, float hi, bool up) {
  // With up set, the bound is rounded up for use as a lower limit, and without it down for an
  // upper limit, so comparing stored integers matches comparing real numbers. Limits 3 and 7.2
  // with factor 0.5 become 6 and 14.4, hence 6 and 14. A NaN gives the top of the range as lower
  // limit and the bottom as upper limit, so no value passes.
  if (std::isnan(v)) return up ? static_cast<int>(hi) : static_cast<int>(lo);
  if (v < lo) return static_cast<int>(lo);
  if (v > hi) return static_cast<int>(hi);
  return static_cast<int>(up ? std::ceil(v) : std::floor(v));
}

}  // namespace

// Keeps a voxel only if its scaled value equals a list entry exactly, with no tolerance, and
// zeroes the rest in place. With factor 0.5 a stored 6 counts as 3 and stays if 3 is listed. The
// list is converted to float first so that both sides of the comparison have the same precision.
void THD_apply_master_value_list(THD_DATABLOCK *blk) {
  ENTRY("THD_apply_master_value_list");
  if (!ISVALID_DATABLOCK(blk) || !has_selection(blk)) EXRETURN;
  if (blk->master_value_count <= 0 || blk->master_values == nullptr) EXRETURN;
  std::vector<float> vals(static_cast<size_t>(blk->master_value_count));
  for (size_t i = 0; i < vals.size(); i++) vals[i] = static_cast<float>(blk->master_values[i]);
  auto in_list = [&](float v) {
    for (float w : vals)
      if (v == w) return true;
    return false;
  };
  const THD_DISKPTR *dk = blk->diskptr;
  // The first dimension is widened before multiplying, so the product is formed in 64 bits and a
  // grid beyond 2^31 voxels does not overflow.
  const int64_t nvox = static_cast<int64_t>(dk->dimsizes[0]) * dk->dimsizes[1] * dk->dimsizes[2];
  for (int iv = 0; iv < dk->nvals; iv++) {
    MRI_IMAGE *im = DBLK_BRICK(blk, iv);
    float f = DBLK_BRICK_FACTOR(blk, iv);
    // A factor of 0 marks unscaled data. Used as it stands it would turn every product into 0
    // here, and cause a division by zero in THD_apply_master_limits.
    if (f == 0.0f) f = 1.0f;
    void *d = mri_data_pointer(im);
    // A sub-brick that has no data is passed over, not treated as an error.
    if (d == nullptr) continue;
    switch (im->kind) {
      case MRI_byte: {
        auto *p = static_cast<uint8_t *>(d);
        for (int64_t i = 0; i < nvox; i++) if (!in_list(p[i] * f)) p[i] = 0;
        break;
      }
      case MRI_short: {
        auto *p = static_cast<int16_t *>(d);
        for (int64_t i = 0; i < nvox; i++) if (!in_list(p[i] * f)) p[i] = 0;
        break;
      }
      case MRI_int: {
        auto *p = static_cast<int32_t *>(d);
        // Float holds integers exactly only up to 2^24, so a stored 16777217 is compared as
        // 16777216.
        for (int64_t i = 0; i < nvox; i++) if (!in_list(static_cast<float>(p[i]) * f)) p[i] = 0;
        break;
      }
      case MRI_float: {
        auto *p = static_cast<float *>(d);
        // A NaN equals no list entry and is therefore zeroed, unlike in the range test of
        // THD_apply_master_limits.
        for (int64_t i = 0; i < nvox; i++) if (!in_list(p[i] * f)) p[i] = 0.0f;
        break;
      }
      case MRI_complex: {
        auto *p = static_cast<complex *>(d);
        for (int64_t i = 0; i < nvox; i++)
          if (!in_list(complex_abs(p[i]))) p[i].r = p[i].i = 0.0f;
        break;
      }
      // An unsupported type ends the whole pass: sub-bricks before this one are already changed,
      // later ones stay as loaded.
      default:
        fprintf(stderr, "** TAMSL: cannot sub-range datum type %s\n", mri_kind_name(im->kind));
        EXRETURN;
    }
  }
  EXRETURN;
}

// Zeroes values outside the range from master_bot to master_top. The limits are divided by the
// sub-brick's factor once, so the voxel loops compare stored values without scaling them.
void THD_apply_master_limits(THD_DATABLOCK *blk) {
  ENTRY("THD_apply_master_limits");
  if (!ISVALID_DATABLOCK(blk) || !has_selection(blk)) EXRETURN;
  // A value list replaces the range; the two are never combined.
  if (blk->master_value_count > 0 && blk->master_values != nullptr) {
    THD_apply_master_value_list(blk);
    EXRETURN;
  }
  const float L = blk->master_bot, U = blk->master_top;
  // Written as a negation so that a NaN limit also leaves the data alone, as an upper limit below
  // the lower one does.
  if (!(U >= L)) EXRETURN;
  const THD_DISKPTR *dk = blk->diskptr;
  const int64_t nvox = static_cast<int64_t>(dk->dimsizes[0]) * dk->dimsizes[1] * dk->dimsizes[2];
  for (int iv = 0; iv < dk->nvals; iv++) {
    MRI_IMAGE *im = DBLK_BRICK(blk, iv);
    float f = DBLK_BRICK_FACTOR(blk, iv);
    if (f == 0.0f) f = 1.0f;
    void *d = mri_data_pointer(im);
    if (d == nullptr) continue;
    switch (im->kind) {
      case MRI_byte: {
        int lo = clamp_bound(L / f, 0.0f, 255.0f, true), hi = clamp_bound(U / f, 0.0f, 255.0f, false);
        auto *p = static_cast<uint8_t *>(d);
        for (int64_t i = 0; i < nvox; i++) if (p[i] < lo || p[i] > hi) p[i] = 0;
        break;
      }
      case MRI_short: {
        int lo = clamp_bound(L / f, -32767.0f, 32767.0f, true), hi = clamp_bound(U / f, -32767.0f, 32767.0f, false);
        auto *p = static_cast<int16_t *>(d);
        for (int64_t i = 0; i < nvox; i++) if (p[i] < lo || p[i] > hi) p[i] = 0;
        break;
      }
      // The limits stay in double, which holds 32-bit integers exactly. Float would round
      // 2147483647 up to 2147483648, which no longer fits an int.
      case MRI_int: {
        // bounds beyond the 32-bit range are clamped to it
        double lo = std::ceil(static_cast<double>(L) / f), hi = std::floor(static_cast<double>(U) / f);
        if (lo < -2147483648.0) lo = -2147483648.0;
        if (hi > 2147483647.0) hi = 2147483647.0;
        auto *p = static_cast<int32_t *>(d);
        for (int64_t i = 0; i < nvox; i++) if (p[i] < lo || p[i] > hi) p[i] = 0;
        break;
      }
      case MRI_float: {
        float lo = L / f, hi = U / f;
        auto *p = static_cast<float *>(d);
        // Both comparisons are false for a NaN voxel, so it is kept.
        for (int64_t i = 0; i < nvox; i++) if (lo > p[i] || hi < p[i]) p[i] = 0.0f;
        break;
      }
      case MRI_complex: {
        float lo = L / f, hi = U / f;
        auto *p = static_cast<complex *>(d);
        for (int64_t i = 0; i < nvox; i++) {
          float a = complex_abs(p[i]);
          if (lo > a || a > hi) p[i].r = p[i].i = 0.0f;
        }
        break;
      }
      default:
        fprintf(stderr, "** Can't sub-range datum type %s!\n", mri_kind_name(im->kind));
        EXRETURN;
    }
  }
  EXRETURN;
}

// Gives zeroed memory to sub-bricks without data and leaves loaded ones untouched, so it can be
// called again without harm.
void THD_zerofill_dataset(THD_3DIM_DATASET *dset) {
  ENTRY("THD_zerofill_dataset");
  if (!ISVALID_DSET(dset) || dset->dblk->brick == nullptr) EXRETURN;
  for (int i = 0; i < DSET_NVALS(dset); i++) {
    MRI_IMAGE *im = DSET_BRICK(dset, i);
    if (mri_data_pointer(im) != nullptr) continue;
    // At least one byte is requested, because calloc may return null for size zero and the
    // sub-brick would then still count as having no data.
    void *p = calloc(1, static_cast<size_t>(DSET_BRICK_BYTES(dset, i) > 0 ? DSET_BRICK_BYTES(dset, i) : 1));
    if (p != nullptr) mri_set_data_pointer(p, im);
  }
  EXRETURN;
}

void THD_patch_brickim(THD_3DIM_DATASET *dset) {
  ENTRY("THD_patch_brickim");
  static std::vector<std::string> reported;
  if (!ISVALID_DSET(dset) || dset->daxes == nullptr) EXRETURN;
  THD_DATAXES *ax = dset->daxes;
  float s = std::fabs(ax->xxdel) + std::fabs(ax->yydel) + std::fabs(ax->zzdel);
  // Half the sum of the three sizes is the mean of the other two when one is zero: 3, 3, 0 gives
  // 3. With 4, 0, 0 both gaps become 2, and with no size at all 1 is used. It is computed before
  // any axis changes, so the patches do not influence one another.
  float h = (s == 0.0f) ? 1.0f : 0.5f * s;
  int mask = 0;
  if (ax->xxdel == 0.0f) { ax->xxdel = h; mask |= 1; }
  if (ax->yydel == 0.0f) { ax->yydel = h; mask |= 2; }
  if (ax->zzdel == 0.0f) { ax->zzdel = h; mask |= 4; }
  // The mask bits index the table of axis names: x and z missing gives 1 + 4 = 5, "x- & z-axes".
  // The reported list lasts between calls, so a dataset is warned about once per idcode.
  if (mask != 0) {
    std::string id = dset->idcode.str;
    bool seen = false;
    for (auto &r : reported) seen = seen || r == id;
    if (!seen) {
      static const char *const axes[8] = {"", "x-axis", "y-axis", "x- & y-axes", "z-axis",
                                          "x- & z-axes", "y- & z-axes", "x- & y- & z-axes"};
      if (reported.empty()) fprintf(stderr, "\n");
      const char *nm = dset->tcat_list != nullptr ? dset->tcat_list
                       : ISVALID_DISKPTR(dset->dblk->diskptr) ? dset->dblk->diskptr->header_name : "";
      WARNING_message("Dataset %s : patched zero grid spacing along %s to %g", THD_trailname(nm, 0), axes[mask],
                      static_cast<double>(h));
      reported.push_back(id);
    }
  }
  // Runs even when nothing was patched, so the images agree with the axes. An axis spacing may be
  // negative to show direction; the images get its size only.
  if (dset->dblk->brick != nullptr) {
    for (int i = 0; i < DSET_NVALS(dset); i++) {
      MRI_IMAGE *im = DSET_BRICK(dset, i);
      if (im == nullptr) continue;
      im->dx = std::fabs(ax->xxdel);
      im->dy = std::fabs(ax->yydel);
      im->dz = std::fabs(ax->zzdel);
    }
  }
  EXRETURN;
}
