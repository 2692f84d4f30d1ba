// The routines through which the image layer calls back into the layers
// above it, in one table.  The dataset layer installs them at start-up
// (THD_install_image_reader_hooks, called by every program's start-up); a
// member nobody installed holds the image layer's default, which does what
// the comment of the member says ("Unset"); installing a record with a null
// member puts that member's default back.
//
//   MRI_Upcalls u = MRI_upcalls();
//   u.dataset_count = THD_dataset_image_count;
//   MRI_install_upcalls(u);
//
// Tests change members for one scope through MRI_UpcallScope.
#pragma once

#include "image/mri_image.h"
#include "runtime/upcall_scope.h"

typedef struct {
  // ---- datasets read as images (files/read_by_name.h, image_count.h) ----
  // All 2-D slices of every loaded sub-brick of the dataset `name`, in
  // order (a new array the caller owns, possibly empty), or null when the
  // name does not open as a dataset.  Unset: datasets are not images.
  MRI_IMARR *(*dataset_slices)(const char *name);
  // All sub-bricks of the dataset `name` stacked along the third axis as
  // one new image with the grid's absolute spacings, or null when the
  // dataset does not open, is not fully loaded or mixes datum kinds.
  // Unset: the other readers are tried.
  MRI_IMAGE *(*dataset_volume)(const char *name);
  // Number of sub-bricks times slices of the dataset `name`, or -1 when it
  // does not open.  Unset: the other counters are tried.
  int (*dataset_count)(const char *name);

  // ---- blurs before shrinking (files/resampled_image_files.h) ----
  // Gaussian blurs of 2-D byte and rgb images (sigma in pixels) as new
  // images, or null.  Unset: such images are shrunk without a blur.
  MRI_IMAGE *(*byte_blur2D)(float sigma, MRI_IMAGE *im);
  MRI_IMAGE *(*rgb_blur2D)(float sigma, MRI_IMAGE *im);
} MRI_Upcalls;

// The table in force; the reference stays valid for the whole run.
const MRI_Upcalls &MRI_upcalls(void);

// Installs a copy of table as the table in force (every member; a null
// member: its default).
void MRI_install_upcalls(const MRI_Upcalls &table);

using MRI_UpcallScope = ORNU_UpcallScope<MRI_Upcalls, MRI_upcalls, MRI_install_upcalls>;
