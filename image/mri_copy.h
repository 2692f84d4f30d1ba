// Whole-image copy and integer enlargement by pixel replication.
#pragma once

#include "image/mri_image.h"

// A deep copy in memory (a delayed or purged source is read first); an
// image without pixels gives a copy without pixels. Null for null.
MRI_IMAGE *mri_copy(MRI_IMAGE *im);

// A 2-D image n times larger in x and y, each value an n x n block; n 1
// gives mri_copy. Null for n < 1, a null or 3-D image, or no pixels.
MRI_IMAGE *mri_expand(int nup, MRI_IMAGE *im);
