// MPEG movies opened as read-only datasets: the frames become the slices
// of one volume (ORNU_MPEG_DATASETS unset or beginning with S) or the time
// points of a series of 2-D images (any other value). The grid is centred
// on 0 with spacings (-1, 1, 1); the movie is decoded (mri_read_mpeg) once
// at opening to learn its shape and again at every load.
#pragma once

#include "dataset/records.h"

// A new dataset (header only; storage mode MPEG, brick_name = the name) or
// null when the movie decodes to nothing or its frames are smaller than
// 2 x 2 or differ in size or kind (reported).
THD_3DIM_DATASET *THD_open_mpeg(const char *fname);

// Fills every sub-brick of an MPEG datablock with its frames (frames the
// movie no longer has stay zero, with a warning); on failure the datablock
// is left without data.
void THD_load_mpeg(THD_DATABLOCK *dblk);
