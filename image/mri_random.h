// Images of random values for tests and the "random" 1-D input.
#pragma once

#include "image/mri_image.h"

// A float image nx by ny of uniform values in [-1,1) from drand48; null for
// nx < 1 (ny < 1 counts as 1).
MRI_IMAGE *mri_random_float_image(int nx, int ny);
