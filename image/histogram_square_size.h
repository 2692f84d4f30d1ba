// Pixel histograms with equal-width bins, and zero-padding of a 2-D image
// to the next square size of 32, 64, ... 1024 pixels.
#pragma once

#include "image/mri_image.h"

// Adds the counts of im's values in [lower, upper] to hist[0..nbin-1] (set
// to 0 first when init is non-zero).  Bin k takes the values with
// k <= (v - lower) * nbin * 0.999995 / (upper - lower) < k + 1; NaN and
// values outside the bounds are not counted.  Bytes count as their exact
// values, shorts and floats as they are, other kinds through their float
// conversion (complex by magnitude, colour by brightness).  Nothing is done
// for a null image, nbin < 2 or lower >= upper.
void mri_histogram(MRI_IMAGE *im, int init, int nbin, int *hist, float lower, float upper);

// A new N x N image of im's kind (N the first of 32..1024 not below nx and
// ny) holding im centred on zeros, with im's spacings, origins, name and
// comment; null (after a message) for a null image or one larger than
// 1024, null for colour and vector kinds.  An image that is not 2-D ends
// the program.
MRI_IMAGE *mri_nsize(MRI_IMAGE *im);
