// Scaling a loaded dataset and counting its non-zero sub-bricks.
#include "dataset/statistics.h"

#include <cstdlib>

#include "dataset/editing/edit_items.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "image/mri_allzero.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

// Integer sub-bricks are scaled through their factor and float ones in their data. A zero factor
// or a failed load returns the full sub-brick count, as nothing was scaled.
int THD_dset_scale(THD_3DIM_DATASET *dset, float fac) {
  ENTRY("THD_dset_scale");
  if (!ISVALID_DSET(dset)) {
    ERROR_message("THD_dset_scale: invalid dataset input :(");
    RETURN(666);
  }
  const int nv = DSET_NVALS(dset);
  if (fac == 0.0f) {
    ERROR_message("THD_dset_scale: can't scale by 0 :(");
    RETURN(nv);
  }
  THD_load_datablock(dset->dblk);
  if (THD_count_databricks(dset->dblk) < nv) {
    ERROR_message("THD_dset_scale: can't load dataset :(");
    RETURN(nv);
  }
  int nbad = 0;
  for (int i = 0; i < nv; i++) {
    int kind = DSET_BRICK_TYPE(dset, i);
    if (kind == MRI_byte || kind == MRI_short) {
      float f = DSET_BRICK_FACTOR(dset, i);
      // A stored factor of 0 stands for 1, so scaling by 3 must give 3 and not 0.
      if (f == 0.0f) f = 1.0f;
      // The integers themselves stay as they are, which avoids rounding and overflow.
      EDIT_dset_items(dset, EKV_brick_fac_one + i, static_cast<double>(f * fac), EKV_none);
    } else if (kind == MRI_float) {
      float *p = static_cast<float *>(DSET_ARRAY(dset, i));
      if (p == nullptr) {
        ERROR_message("THD_dset_scale: bad float array at ii=%d", i);
        nbad++;
        continue;
      }
      int64_t n = static_cast<int64_t>(DSET_NX(dset)) * DSET_NY(dset) * DSET_NZ(dset);
      for (int64_t v = 0; v < n; v++) p[v] *= fac;
    } else {
      // Reported only while nbad is 0; later sub-bricks are just counted.
      if (nbad == 0)
        ERROR_message("THD_dset_scale: not ready for data type %d [%s]\n   --> Sub-bricks of such types are untouched :(",
                      kind, kind > 7 ? "unknown" : mri_kind_name(kind));
      nbad++;
    }
  }
  if (dset->statistics != nullptr) {
    THD_STATISTICS *st = dset->statistics;
    // The array goes before the record, because the record holds the only pointer used here to
    // reach it. Clearing the dataset's field makes the refresh below build a new record.
    if (st->bstat != nullptr) THD_kill_one(&dset->kill_list, st->bstat);
    st->bstat = nullptr;
    THD_kill_one(&dset->kill_list, st);
    dset->statistics = nullptr;
  }
  THD_refresh_brick_stats(dset);
  if (nbad > 0) ERROR_message("THD_dset_scale: A total of %d sub-bricks were not scaled", nbad);
  RETURN(nbad);
}

// An invalid dataset and one whose data cannot be loaded both give 0, the same as all-zero data.
int THD_nonzero_brick_count(THD_3DIM_DATASET *dset) {
  if (!ISVALID_DSET(dset)) return 0;
  THD_load_datablock(dset->dblk);
  if (THD_count_databricks(dset->dblk) <= 0) return 0;
  int n = 0;
  for (int i = 0; i < DSET_NVALS(dset); i++)
    if (DSET_ARRAY(dset, i) != nullptr && !mri_allzero(DSET_BRICK(dset, i))) n++;
  return n;
}
