/*
 * Lets image code read a dataset by name, as slices, as one stacked volume or as a slice count.
 * The three readers each open the dataset, take what they need and free it again.
 * THD_install_image_reader_hooks connects them, with the blurs and statistic conversions, to the
 * lower layers.
 */
#include "dataset/formats/image_file_datasets.h"

#include <cmath>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/open_dataset.h"
#include "dataset/records.h"
#include "dataset/statistics.h"
#include "dataset/volume/image_blur.h"
#include "image/mri_catvol.h"
#include "image/mri_fvect.h"
#include "image/upcalls.h"
#include "numeric/upcalls.h"

MRI_IMARR *THD_dataset_image_slices(const char *name) {
  THD_3DIM_DATASET *ds = THD_open_dataset(name);
  if (ds == nullptr) return nullptr;
  (void)THD_load_datablock(ds->dblk);
  MRI_IMARR *out = mri_imarr_new();
  for (int iv = 0; iv < DSET_NVALS(ds); ++iv) {
    MRI_IMAGE *bim = DSET_BRICK(ds, iv);
    // The load result is ignored above, so sub-bricks without data are skipped here and the array
    // may hold fewer slices than THD_dataset_image_count gives.
    if (bim == nullptr || mri_data_pointer(bim) == nullptr) continue;
    MRI_IMARR *slices = mri_to_imarr(bim);
    if (slices == nullptr) continue;
    for (int k = 0; k < slices->num; ++k) mri_imarr_add(out, slices->imarr[k]);
    // Only the container is released, because its images now belong to out.
    mri_imarr_free_container(slices);
  }
  THD_free_dataset(ds);
  return out;
}

MRI_IMAGE *THD_dataset_image_volume(const char *name) {
  THD_3DIM_DATASET *ds = THD_open_dataset(name);
  if (ds == nullptr) return nullptr;
  MRI_IMAGE *im = nullptr;
  (void)THD_load_datablock(ds->dblk);
  // Stacking needs every sub-brick present and of one type; unlike the slice reader, a partial
  // load gives null.
  if (THD_count_databricks(ds->dblk) == DSET_NVALS(ds) && THD_bricks_same_type(ds->dblk)) {
    im = mri_catvol_1D(ds->dblk->brick, 3);
    if (im != nullptr) {
      // Grid steps may be negative to show direction, so a step of -3.0 is stored as a spacing of
      // 3.0.
      im->dx = std::fabs(DSET_DX(ds));
      im->dy = std::fabs(DSET_DY(ds));
      im->dz = std::fabs(DSET_DZ(ds));
    }
  }
  THD_free_dataset(ds);
  return im;
}

int THD_dataset_image_count(const char *name) {
  THD_3DIM_DATASET *ds = THD_open_dataset(name);
  if (ds == nullptr) return -1;
  // For example 10 sub-bricks of 30 slices give 300. No data are loaded for this.
  const int n = DSET_NVALS(ds) * DSET_NZ(ds);
  THD_free_dataset(ds);
  return n;
}

void THD_install_image_reader_hooks(void) {
  // The current table is fetched, changed and put back, so entries not set here keep their values.
  MRI_Upcalls u = MRI_upcalls();
  u.dataset_slices = THD_dataset_image_slices;
  u.dataset_volume = THD_dataset_image_volume;
  u.dataset_count = THD_dataset_image_count;
  u.byte_blur2D = mri_byte_blur2D;
  u.rgb_blur2D = mri_rgb_blur2D;
  MRI_install_upcalls(u);
  // the expression language's statistic conversions are the dataset layer's
  NUM_Upcalls n = NUM_upcalls();
  n.stat_to_pval = THD_stat_to_pval;
  n.pval_to_stat = THD_pval_to_stat;
  n.stat_to_zscore = THD_stat_to_zscore;
  NUM_install_upcalls(n);
}
