// Releasing sub-brick data and zeroing non-finite values.
#include "dataset/purge.h"

#include <sys/mman.h>

int THD_purge_datablock(THD_DATABLOCK *blk, int mem_type) {
  if (!ISVALID_DATABLOCK(blk) || blk->brick == nullptr) return 0;
  // mem_type is a bit mask: DATABLOCK_MEM_ANY (6) accepts heap (2) and mapped (4) data but not
  // shared (8).
  if ((blk->malloc_type & mem_type) == 0 || blk->locked != 0) return 0;
  switch (blk->malloc_type) {
    case DATABLOCK_MEM_MALLOC:
      for (int k = 0; k < blk->brick->num; k++) mri_clear_data(DBLK_BRICK(blk, k));
      return 1;
    case DATABLOCK_MEM_MMAP: {
      // The mapping is released once, through sub-brick 0, with the length of the whole block. The
      // other images point into the same mapping, so their pointers are cleared afterwards.
      MRI_IMAGE *im0 = (blk->brick->num > 0) ? DBLK_BRICK(blk, 0) : nullptr;
      if (im0 != nullptr && im0->data != nullptr && blk->total_bytes > 0)
        munmap(im0->data, (size_t)blk->total_bytes);
      for (int k = 0; k < blk->brick->num; k++) {
        MRI_IMAGE *im = DBLK_BRICK(blk, k);
        if (im != nullptr) mri_set_data_pointer(nullptr, im);
      }
      return 1;
    }
    default:
      return 0;
  }
}

int THD_purge_one_brick(THD_DATABLOCK *blk, int k) {
  if (!ISVALID_DATABLOCK(blk) || blk->brick == nullptr || blk->locked != 0) return 0;
  if (k < 0 || k >= blk->nvals || k >= blk->brick->num) return 0;
  // Mapped sub-bricks are refused here because their mapping is released as a whole in
  // THD_purge_datablock.
  if (blk->malloc_type != DATABLOCK_MEM_MALLOC) return 0;
  mri_clear_data(DBLK_BRICK(blk, k));
  return 1;
}

int64_t THD_zero_nonfinite_imarr(MRI_IMARR *imar) {
  if (imar == nullptr || imar->num <= 0) return 0;
  int64_t nf = 0;
  for (int i = 0; i < imar->num; i++) nf += mri_zero_nonfinite(IMARR_SUBIM(imar, i));
  return nf;
}

int64_t THD_zero_nonfinite_datablock(THD_DATABLOCK *blk) {
  if (!ISVALID_DATABLOCK(blk) || blk->brick == nullptr) return 0;
  return THD_zero_nonfinite_imarr(blk->brick);
}

int64_t THD_zero_nonfinite_dataset(THD_3DIM_DATASET *dset) {
  if (!ISVALID_DSET(dset)) return 0;
  // ISVALID_DSET has already established that dblk is not null; a null brick array is handled by
  // the callee and counts as 0.
  return THD_zero_nonfinite_imarr(dset->dblk->brick);
}
