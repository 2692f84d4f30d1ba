// Counting sub-bricks that have data.
#include "dataset/file_system.h"

#include "image/mri_image.h"

int THD_count_databricks(THD_DATABLOCK *dblk) {
  if (!ISVALID_DATABLOCK(dblk) || dblk->brick == nullptr) return -1;
  int n = 0;
  for (int i = 0; i < dblk->nvals && i < dblk->brick->num; i++) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, i);
    if (im != nullptr && mri_data_pointer(im) != nullptr) n++;
  }
  return n;
}

int THD_count_potential_databricks(THD_DATABLOCK *dblk) {
  if (!ISVALID_DATABLOCK(dblk) || dblk->brick == nullptr) return -1;
  if (dblk->nvals <= 0) return 0;
  int n = 0;
  for (int i = 0; i < dblk->nvals && i < dblk->brick->num; i++) {
    MRI_IMAGE *im = DBLK_BRICK(dblk, i);
    if (im == nullptr) continue;
    if (im->data != nullptr || (im->fondisk == MRI_PURGED && im->fname != nullptr)) n++;
  }
  return n;
}

int THD_subset_loaded(THD_3DIM_DATASET *dset, int nlist, const int *list) {
  if (!ISVALID_DSET(dset) || list == nullptr || nlist <= 0) return 0;
  THD_DATABLOCK *db = dset->dblk;
  if (db->brick == nullptr) return 0;
  for (int i = 0; i < nlist; i++) {
    int k = list[i];
    if (k < 0 || k >= db->nvals) return 0;
    if (mri_data_pointer(DBLK_BRICK(db, k)) == nullptr) return 0;
  }
  return 1;
}
