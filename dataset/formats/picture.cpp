/*
 * Turns a picture into a dataset: THD_open_image reads the file and passes the image to
 * THD_image_to_dset, which works on a copy of the pixels, so the image that was read is freed
 * afterwards.
 */
#include "dataset/formats/picture.h"

#include <cstdlib>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/file_system.h"
#include "dataset/formats/refused_header.h"
#include "image/files/converted_pictures.h"
#include "image/mri_copy.h"

THD_3DIM_DATASET *THD_image_to_dset(MRI_IMAGE *im, const char *prefix) {
  if (im == nullptr) return nullptr;
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  const THD_ivec3 nxyz{{im->nx, im->ny, im->nz}};
  // The first voxel centre sits half the extent below 0: with unit spacing, nx = 4 gives -1.5, and
  // the centres run -1.5, -0.5, 0.5, 1.5.
  const THD_fvec3 org{{-0.5f * (im->nx - 1), -0.5f * (im->ny - 1), -0.5f * (im->nz - 1)}};
  const THD_ivec3 ori{{ORI_L2R_TYPE, ORI_A2P_TYPE, ORI_I2S_TYPE}};
  if (EDIT_dset_items(ds, EKV_nxyz, nxyz, EKV_xyzorg, org, EKV_xyzorient, ori, EKV_type, (int)HEAD_FUNC_TYPE,
                      EKV_func_type, 0, EKV_none) != 0)
    return THD_refuse_dataset_header(ds, prefix);
  if (prefix != nullptr && THD_filename_is_safe(prefix)) EDIT_dset_items(ds, EKV_prefix, prefix, EKV_none);
  if (ds->dblk->diskptr != nullptr) ds->dblk->diskptr->storage_mode = STORAGE_BY_IMAGE_FILE;
  ds->dblk->locked = 2;
  MRI_IMAGE *cp = mri_copy(im);
  EDIT_substitute_brick(ds, 0, cp->kind, mri_data_pointer(cp));
  // The sub-brick now holds the copy's array, so it is detached before mri_free, which would
  // otherwise release the pixels under the dataset.
  mri_set_data_pointer(nullptr, cp);
  mri_free(cp);
  return ds;
}

THD_3DIM_DATASET *THD_open_image(const char *fname) {
  if (fname == nullptr) return nullptr;
  MRI_IMAGE *im = mri_read_stuff(fname);
  if (im == nullptr) return nullptr;
  THD_3DIM_DATASET *ds = THD_image_to_dset(im, THD_trailname(fname, 0));
  mri_free(im);
  return ds;
}
