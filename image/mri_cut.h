// Cutting rectangles and boxes out of images. Results are new images owned
// by the caller, with the source's spacings, origins, name and comments.
#pragma once

#include "image/mri_image.h"

// Columns xa..xb and rows ya..yb (inclusive) of the first plane; null unless
// 0 <= xa <= xb < nx and 0 <= ya <= yb < ny (no clamping) and pixels exist.
MRI_IMAGE *mri_cut_2D(MRI_IMAGE *im, int xa, int xb, int ya, int yb);

// Replaces every image of the array by its cut (mri_cut_2D); images that
// cannot be cut stay. -1 for bad arguments, else the number of failures.
int mri_cut_many_2D(MRI_IMARR *arr, int xa, int xb, int ya, int yb);

// The box xa..xb, ya..yb, za..zb of the first volume, each bound clamped
// to the grid; null when the clamped box is empty or there are no pixels.
MRI_IMAGE *mri_cut_3D(MRI_IMAGE *im, int xa, int xb, int ya, int yb, int za, int zb);
