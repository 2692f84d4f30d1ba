/*
 * Copies a dataset while zeroing the voxels outside a byte mask. The input and the kind of every
 * sub-brick are checked before anything is created; then an empty copy is filled one sub-brick at
 * a time through copy_masked, and its statistics are refreshed last. A storage failure midway
 * frees the partial copy, so the caller does not receive a half-filled dataset.
 */
#include "dataset/volume/masked_copy.h"

#include <cstdlib>
#include <cstring>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/notes.h"
#include "dataset/statistics.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Any nonzero mask byte keeps the voxel: values 5, -3, 7 with mask 1, 0, 2 give 5, 0, 7. The mask
// must hold n bytes.
template <typename T>
void copy_masked(const T *in, T *out, int64_t n, const uint8_t *mask) {
  for (int64_t q = 0; q < n; ++q) out[q] = mask[q] ? in[q] : T(0);
}

}  // namespace

THD_3DIM_DATASET *THD_masked_copy_dataset(THD_3DIM_DATASET *dset, const uint8_t *mask, const char *prefix) {
  ENTRY("THD_masked_copy_dataset");
  // Each null result below comes with a message (the routine's refusals are otherwise silent), so a
  // caller's failure says why; the missing, unloaded and unstored cases are added guards.
  if (!ISVALID_DSET(dset) || mask == nullptr) {
    ERROR_message("THD_masked_copy_dataset: missing dataset or mask");
    RETURN(nullptr);
  }
  if (!DSET_LOADED(dset)) {
    ERROR_message("THD_masked_copy_dataset: dataset is not loaded");
    RETURN(nullptr);
  }
  const int nvals = DSET_NVALS(dset);
  for (int k = 0; k < nvals; ++k) {
    const int kind = DSET_BRICK_TYPE(dset, k);
    if (kind != MRI_byte && kind != MRI_short && kind != MRI_float) {
      ERROR_message("THD_masked_copy_dataset: sub-brick %d is of kind %s (byte, short or float only)", k,
                    mri_kind_name(kind));
      RETURN(nullptr);
    }
  }
  THD_3DIM_DATASET *e = EDIT_empty_copy(dset);
  THD_copy_history_note(dset, e);
  // Names the first sub-brick's kind for all of them; the loop below then passes each sub-brick's
  // own kind with its array.
  EDIT_dset_items(e, EKV_malloc_type, 2, EKV_prefix, prefix, EKV_label1, prefix, EKV_datum_all,
                  DSET_BRICK_TYPE(dset, 0), EKV_none);
  const int64_t n = DSET_NVOX(dset);
  for (int k = 0; k < nvals; ++k) {
    MRI_IMAGE *b = DSET_BRICK(dset, k);
    const int kind = b->kind;
    void *arr = calloc(static_cast<size_t>(b->nvox), static_cast<size_t>(b->pixel_size));
    if (arr == nullptr) {
      ERROR_message("THD_masked_copy_dataset: out of memory");
      THD_free_dataset(e);
      RETURN(nullptr);
    }
    const void *in = mri_data_pointer(b);
    if (kind == MRI_byte)
      copy_masked(static_cast<const uint8_t *>(in), static_cast<uint8_t *>(arr), n, mask);
    else if (kind == MRI_short)
      copy_masked(static_cast<const int16_t *>(in), static_cast<int16_t *>(arr), n, mask);
    else
      copy_masked(static_cast<const float *>(in), static_cast<float *>(arr), n, mask);
    EDIT_substitute_brick(e, k, kind, arr);
    // A stored array belongs to the new dataset and is freed with it. If the pointer did not
    // arrive there, the array has to be freed separately.
    if (DSET_ARRAY(e, k) != arr) {
      ERROR_message("THD_masked_copy_dataset: cannot store sub-brick %d", k);
      free(arr);
      THD_free_dataset(e);
      RETURN(nullptr);
    }
    // Values are copied unscaled, so the factor must go with them: a stored 200 with factor 0.5
    // stands for 100.
    EDIT_dset_items(e, EKV_brick_fac_one + k, static_cast<double>(DSET_BRICK_FACTOR(dset, k)), EKV_none);
  }
  // Zeroing voxels can change a sub-brick's range, so this waits until all the arrays are in
  // place.
  THD_refresh_brick_stats(e);
  RETURN(e);
}
