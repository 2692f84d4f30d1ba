// Edge enhancement (Sobel-type edge strength) and sharpening of 2-D images.
#pragma once

#include "image/mri_image.h"

// Edge strength of a 2-D image as a new float image; nsup > 0 suppresses
// non-maxima along each direction, ridge >= 1 thins ridges. A non-2-D (or null)
// image gives null after a message.
MRI_IMAGE *mri_sobel(int nsup, int ridge, MRI_IMAGE *im);
// Line suppression in place: f[m] = 0 unless it is the largest of
// f[max(0,m-V)] .. f[min(n,m+V)-1].
void nonmax_suppress_1D(int V, int n, float *f);
// The image minus phi times its 3x3 mean, over (1 - phi), clipped to the
// image's range; logify works on log(|v|+1). A new float image.
MRI_IMAGE *mri_sharpen(float phi, int logify, MRI_IMAGE *im);
