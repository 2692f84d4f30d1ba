// Pictures (JPEG, PNG, HEIC) as one-slice datasets held in memory.
#pragma once

#include "dataset/records.h"

// Reads the picture and wraps it; null when it cannot be read.
THD_3DIM_DATASET *THD_open_image(const char *fname);
// A new dataset holding a copy of the image as its one sub-brick (grid
// centred on 0, orientation L-R A-P I-S, never purged); null for null.
THD_3DIM_DATASET *THD_image_to_dset(MRI_IMAGE *im, const char *prefix);
