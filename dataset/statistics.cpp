// Sub-brick minima and maxima, and statistic conversions by sub-brick.
#include "dataset/statistics.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dataset/brick_minmax.h"
#include "dataset/file_system.h"
#include "numeric/expression_statistic_conversions.h"
#include "runtime/trace.h"

namespace {

// The record is made on first use and registered in the kill list, so the dataset owns it. Null
// comes back only when allocation fails. Zeroed memory gives nbstat 0 and a null bstat, the state
// resize_entries starts from.
THD_STATISTICS *ensure_record(THD_3DIM_DATASET *dset) {
  if (dset->statistics == nullptr) {
    auto *st = static_cast<THD_STATISTICS *>(calloc(1, sizeof(THD_STATISTICS)));
    if (st == nullptr) return nullptr;
    st->kind = STATISTICS_TYPE;
    st->parent = dset;
    dset->statistics = st;
    THD_kill_add(&dset->kill_list, st);
  }
  return dset->statistics;
}

// Resizes the entry array to n, marking new entries unknown; returns the old count.
int resize_entries(THD_3DIM_DATASET *dset, THD_STATISTICS *st, int n) {
  // Shrinking drops entries from the end, and growing keeps the old values.
  int old = st->nbstat;
  if (old == n && st->bstat != nullptr) return old;
  // At least one entry is requested, since realloc with size zero may free the block.
  auto *nb = static_cast<THD_BRICK_STATS *>(realloc(st->bstat, sizeof(THD_BRICK_STATS) * static_cast<size_t>(n > 0 ? n : 1)));
  // On failure the old array and count stay in place, so callers must check nbstat before they
  // write n entries.
  if (nb == nullptr) return old;
  // The kill list holds the array by address, so a block that realloc moved has to be exchanged
  // there too.
  if (nb != st->bstat) THD_kill_replace(&dset->kill_list, st->bstat, nb);
  st->bstat = nb;
  for (int i = old; i < n; i++) {
    // A minimum above the maximum is the mark for "unknown" that valid_entry tests.
    nb[i].min = 1.0f;
    nb[i].max = -1.0f;
  }
  st->nbstat = n;
  return old;
}

THD_BRICK_STATS scaled_minmax(THD_3DIM_DATASET *dset, int i) {
  THD_BRICK_STATS b = THD_brick_minmax(DSET_BRICK(dset, i));
  // A factor of 0 means the stored values are unscaled. A stored range of -10..200 with factor 0.5
  // gives -5..100.
  float f = DSET_BRICK_FACTOR(dset, i);
  if (f > 0.0f) {
    b.min *= f;
    b.max *= f;
  }
  return b;
}

// A constant sub-brick has min equal to max and still counts as known.
bool valid_entry(const THD_BRICK_STATS &b) { return b.max >= b.min; }

// Statistic code and parameters of sub-brick ival (code 0 when none).
int brick_stat(THD_3DIM_DATASET *dset, int ival, const float **par) {
  *par = nullptr;
  THD_DATABLOCK *db = dset->dblk;
  // When per-brick codes exist they decide alone: a code of 0 there does not fall through to the
  // dataset-wide type.
  if (db->brick_statcode != nullptr && ival >= 0) {
    *par = db->brick_stataux != nullptr ? db->brick_stataux[ival] : nullptr;
    return db->brick_statcode[ival];
  }
  // Otherwise only the threshold sub-brick of a functional dataset carries a statistic, and the
  // function type itself serves as its code.
  if (ISFUNCTYPE(dset->type) && ival >= 0 && ival == THD_func_threshold_subbrick(dset->func_type)) {
    *par = dset->stat_aux;
    return dset->func_type;
  }
  return 0;
}

}  // namespace

// Works on stored values, before any brick factor. A null image, one without data or voxels, and a
// kind not handled below all give 0..0.
THD_BRICK_STATS THD_brick_minmax(MRI_IMAGE *im) {
  THD_BRICK_STATS b{0.0f, 0.0f};
  if (im == nullptr) return b;
  void *d = mri_data_pointer(im);
  if (d == nullptr || im->nvox < 1) return b;
  const int64_t n = im->nvox;
  switch (im->kind) {
    case MRI_byte: THD_byte_minmax(static_cast<const uint8_t *>(d), n, &b.min, &b.max); break;
    case MRI_short: THD_short_minmax(static_cast<const int16_t *>(d), n, &b.min, &b.max); break;
    case MRI_float: THD_float_minmax(static_cast<const float *>(d), n, &b.min, &b.max); break;
    case MRI_complex: {
      auto *p = static_cast<complex *>(d);
      // Complex values are ranked by magnitude, so 3+4i counts as 5.
      float lo = complex_abs(p[0]), hi = lo;
      for (int64_t i = 1; i < n; i++) { float a = complex_abs(p[i]); if (a < lo) lo = a; if (a > hi) hi = a; }
      b = {lo, hi};
      break;
    }
    case MRI_rgb: {
      auto *p = static_cast<uint8_t *>(d);
      float lo = 0.0f, hi = 0.0f;
      for (int64_t i = 0; i < n; i++) {
        // A pixel counts as the weighted sum of its three bytes: (255, 0, 0) gives about 76.2.
        float v = 0.299f * p[3 * i] + 0.587f * p[3 * i + 1] + 0.114f * p[3 * i + 2];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
      }
      b = {lo, hi};
      break;
    }
    default: break;
  }
  return b;
}

// With data loaded, every entry is recomputed; otherwise the entries are copied from the warp
// parent. With neither, an existing record stays as it was.
void THD_refresh_brick_stats(THD_3DIM_DATASET *dset) {
  ENTRY("THD_refresh_brick_stats");
  if (!ISVALID_DSET(dset)) EXRETURN;
  const int nv = DSET_NVALS(dset);
  if (THD_count_databricks(dset->dblk) > 0) {
    THD_STATISTICS *st = ensure_record(dset);
    if (st == nullptr) EXRETURN;
    resize_entries(dset, st, nv);
    // A failed resize leaves fewer than nv entries, and the loop below would write past them.
    if (st->nbstat < nv) EXRETURN;
    for (int i = 0; i < nv; i++) st->bstat[i] = scaled_minmax(dset, i);
    EXRETURN;
  }
  THD_3DIM_DATASET *wp = dset->warp_parent;
  // A dataset that is its own warp parent would otherwise recurse without end.
  if (ISVALID_DSET(wp) && wp != dset) {
    THD_STATISTICS *ps = wp->statistics;
    if (!ISVALID_STATISTIC(ps) ||
        (DSET_NVALS(wp) > 1 && ps->nbstat > 1 && !valid_entry(ps->bstat[1])))
      THD_refresh_brick_stats(wp);
    // Read again, because the recursive call may have created the parent's record.
    ps = wp->statistics;
    if (ISVALID_STATISTIC(ps)) {
      THD_STATISTICS *st = ensure_record(dset);
      if (st == nullptr) EXRETURN;
      resize_entries(dset, st, nv);
      // Entries beyond the parent's count become unknown: with 2 in the parent and 3 here, entry 2
      // gets 1, -1.
      for (int i = 0; i < st->nbstat; i++)
        st->bstat[i] = (i < ps->nbstat) ? ps->bstat[i] : THD_BRICK_STATS{1.0f, -1.0f};
    }
  }
  EXRETURN;
}

// Scans only new or unknown entries. Growing from 2 to 5 computes entries 2, 3 and 4, while known
// ranges stay even if their data changed; THD_refresh_brick_stats recomputes those.
void THD_grow_brick_stats(THD_3DIM_DATASET *dset) {
  ENTRY("THD_grow_brick_stats");
  if (!ISVALID_DSET(dset) || THD_count_databricks(dset->dblk) <= 0) EXRETURN;
  const int nv = DSET_NVALS(dset);
  THD_STATISTICS *st = ensure_record(dset);
  if (st == nullptr) EXRETURN;
  int old = st->nbstat;
  if (old < nv) resize_entries(dset, st, nv);
  // Both bounds matter: nbstat can exceed nv, as nothing shrinks here, or fall short after a
  // failed resize.
  for (int i = 0; i < st->nbstat && i < nv; i++)
    if (i >= old || !valid_entry(st->bstat[i])) st->bstat[i] = scaled_minmax(dset, i);
  EXRETURN;
}

void THD_update_one_brick_stats(THD_3DIM_DATASET *dset, int iv) {
  ENTRY("THD_update_one_brick_stats");
  if (!ISVALID_DSET(dset) || iv < 0 || iv >= DSET_NVALS(dset)) EXRETURN;
  THD_STATISTICS *st = ensure_record(dset);
  if (st == nullptr) EXRETURN;
  int old = st->nbstat;
  if (old < DSET_NVALS(dset)) resize_entries(dset, st, DSET_NVALS(dset));
  // Compared with the count before growth; a known entry is returned without a new scan.
  if (iv < old && valid_entry(st->bstat[iv])) EXRETURN;
  if (iv < st->nbstat) st->bstat[iv] = scaled_minmax(dset, iv);
  EXRETURN;
}

// The statistic codes 2..10 are the numeric layer's codes: one set of
// rules serves the dataset statistics and the expression language.
float THD_pval_to_stat(float pval, int statcode, const float *p) { return NUM_rule_pval_to_stat(pval, statcode, p); }

float THD_stat_to_pval(float thr, int statcode, const float *p) { return NUM_rule_stat_to_pval(thr, statcode, p); }

float THD_stat_to_zscore(float thr, int statcode, const float *p) { return NUM_rule_stat_to_zscore(thr, statcode, p); }

float THD_pval_to_stat_brick(THD_3DIM_DATASET *dset, int ival, int one_sided, float pval) {
  // Writing the range test as a negation also rejects a NaN pval.
  if (!ISVALID_DSET(dset) || !(pval > 0.0f && pval < 1.0f) || ival < 0 || ival >= DSET_NVALS(dset)) return -1.0f;
  const float *par;
  int c = brick_stat(dset, ival, &par);
  if (c <= 0) return -1.0f;
  // For codes 2, 3 and 5 the conversion takes a two-sided p, so a one-sided 0.01 is looked up as
  // 0.02.
  if (one_sided && (c == 2 || c == 3 || c == 5)) pval *= 2.0f;
  float t = THD_pval_to_stat(pval, c, par);
  return t < 0.0f ? -1.0f : t;
}

float THD_stat_to_pval_brick(THD_3DIM_DATASET *dset, int ival, int one_sided, float thr) {
  if (!ISVALID_DSET(dset) || ival < 0 || ival >= DSET_NVALS(dset)) return -1.0f;
  const float *par;
  int c = brick_stat(dset, ival, &par);
  if (c <= 0) return -1.0f;
  float p = THD_stat_to_pval(thr, c, par);
  // The sign test keeps a negative failure value from being halved, so -1 does not turn into -0.5.
  if (p >= 0.0f && one_sided && (c == 2 || c == 3 || c == 5)) p *= 0.5f;
  return p;
}

// Gives -1 outside 2..10, 0 for 6..10 and 1 for 4. Codes 2, 3 and 5 follow the flag: code 3 gives
// 1 with flag 0, else 0.
int THD_statcode_sidedness(int code, int flag) {
  if (code > 10 || code < 2) return -1;
  if (code >= 6) return 0;
  if (code == 4) return 1;
  return flag == 0 ? 1 : 0;
}
