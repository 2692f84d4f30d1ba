// Zero-padding (or cropping) a dataset's grid, and in-memory datasets made
// from plain images.
#pragma once

#include "dataset/records.h"

// Flags of THD_zeropad (combinable bits).
enum {
  ZEROPAD_HEADER_ONLY = 1,  // only the new header, no sub-brick data
  ZEROPAD_PURGE_INPUT = 2,  // free each input sub-brick once copied
  ZEROPAD_MM = 4,           // counts are millimetres (not with INDEX_AXES)
  ZEROPAD_INDEX_AXES = 8    // counts are for x (I,S), y (A,P), z (L,R)
};

// A new dataset whose grid has add_* planes of zeros added (negative:
// removed) at the inferior, superior, anterior, posterior, left and right
// faces; the data of every sub-brick are copied into place.  An unsafe or
// null prefix becomes "zeropad".  Null (after a message) on failure.
THD_3DIM_DATASET *THD_zeropad(THD_3DIM_DATASET *dset, int add_I, int add_S, int add_A, int add_P, int add_L,
                              int add_R, const char *prefix, int flags);

// One 3-D image as the single sub-brick of a dataset on the template's
// grid padded by the given counts along the index axes; the image must
// have the padded size.  Unsafe prefix: "volumized".
THD_3DIM_DATASET *THD_volume_to_dataset(THD_3DIM_DATASET *tmpl, MRI_IMAGE *im, const char *prefix, int xb, int xa,
                                        int yb, int ya, int zb, int za);

// Equal-sized images as the sub-bricks (converted to the first image's
// kind) of a new dataset on a 1 mm grid.  Unsafe prefix: "fromIMARR".
THD_3DIM_DATASET *THD_imarr_to_dataset(MRI_IMARR *imar, const char *prefix);

// One image as a one-sub-brick dataset (see THD_imarr_to_dataset).
THD_3DIM_DATASET *THD_image_to_dataset(MRI_IMAGE *im, const char *prefix);
