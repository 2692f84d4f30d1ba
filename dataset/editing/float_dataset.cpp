/*
 * Turns a dataset's sub-bricks into unscaled floats, one at a time through EDIT_substitute_brick,
 * and tells whether all sub-bricks share one datum kind.
 */
#include "dataset/editing/float_dataset.h"

#include "dataset/dataset.h"
#include "image/mri_to_float.h"
#include "runtime/runtime.h"

void EDIT_floatize_dataset(THD_3DIM_DATASET *dset) {
  ENTRY("EDIT_floatize_dataset");
  if (!ISVALID_DSET(dset)) EXRETURN;
  // The memory type is set before loading because EDIT_substitute_brick silently refuses
  // sub-bricks that are not in malloc memory.
  THD_set_memory_type(dset->dblk, DATABLOCK_MEM_MALLOC);
  THD_load_datablock(dset->dblk);
  if (THD_count_databricks(dset->dblk) != DSET_NVALS(dset)) {
    ERROR_message("Can't load dataset '%s' for floatize",
                  dset->dblk->diskptr != nullptr ? dset->dblk->diskptr->brick_name : "");
    EXRETURN;
  }
  for (int i = 0; i < DSET_NVALS(dset); ++i) {
    MRI_IMAGE *im = DSET_BRICK(dset, i);
    const float f = DSET_BRICK_FACTOR(dset, i);
    if (im->kind == MRI_float && (f == 0.0f || f == 1.0f)) continue;
    MRI_IMAGE *fim = mri_scale_to_float(f, im);
    if (fim == nullptr) {
      ERROR_message("EDIT_floatize_dataset: can't convert sub-brick #%d", i);
      EXRETURN;
    }
    EDIT_substitute_brick(dset, i, MRI_float, mri_data_pointer(fim));
    // The dataset now owns the float array, so it is detached first; otherwise mri_free would
    // release it along with the image.
    mri_set_data_pointer(nullptr, fim);
    mri_free(fim);
  }
  // Factors are cleared only after the loop, which reads each one for its conversion.
  EDIT_dset_items(dset, EKV_brick_fac, static_cast<float *>(nullptr), EKV_none);
  EXRETURN;
}

int DSET_pure_type(THD_3DIM_DATASET *dset) {
  ENTRY("DSET_pure_type");
  if (!ISVALID_DSET(dset) || dset->dblk->brick == nullptr || DSET_NVALS(dset) < 1) RETURN(-1);
  const int kind = DSET_BRICK_TYPE(dset, 0);
  for (int i = 1; i < DSET_NVALS(dset); ++i)
    if (DSET_BRICK_TYPE(dset, i) != kind) RETURN(-1);
  RETURN(kind);
}
