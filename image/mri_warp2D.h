// Resampling a 2-D image onto a new pixel grid: general warps through a
// coordinate function (bilinear or bicubic), resizing, rotation with shift
// and scale, and nearest-neighbour resizing.
//
// Input position (x, y) = (i, j) is the centre of input pixel (row j,
// column i); the image counts as zero outside its borders.  The
// interpolating routines copy no spacing, origin, name or comment.  Every
// result is a new image owned by the caller; the source is not changed.
// The resize steps and rotation terms are process-wide state, so two
// resizes or rotations may not run at the same time.
#pragma once

#include "image/mri_image.h"

// Maps an output (column, row) to the input (x, y) it samples.
using mri_warp_coord_func = void (*)(float col, float row, float *x, float *y);

// Method 2 is mri_warp_cubic, method 1 mri_warp_linear; any other method
// ends the program with status 1 ("mri_warp: illegal wtype %d").
MRI_IMAGE *mri_warp(MRI_IMAGE *im, int nxnew, int nynew, int method, mri_warp_coord_func func);

// Bilinear warp to a float image of nxnew by nynew (a size below 1 means the
// source size); no limiting.  Null for a null image or one without pixels.
MRI_IMAGE *mri_warp_linear(MRI_IMAGE *im, int nxnew, int nynew, mri_warp_coord_func func);

// Bicubic (4 by 4 Lagrange) warp, each value limited to the source's range.
// Byte, short, float and rgb sources keep their kind; others give float.
// Null for a null image or one without pixels.
MRI_IMAGE *mri_warp_cubic(MRI_IMAGE *im, int nxnew, int nynew, mri_warp_coord_func func);

// Bicubic resize: output (i, j) samples input (i*nx/W, j*ny/H).  A size
// below 1 keeps the aspect ratio; both below 1 end the program with status 1
// ("mri_resize: nxnew,nynew = %d %d").  Null for a null image.
MRI_IMAGE *mri_resize(MRI_IMAGE *im, int nxnew, int nynew);

// The image turned by `angle` radians about its centre, moved by (xshift,
// yshift) output pixels and, for scale > 0, enlarged by `scale` (new size
// (int)(scale*n + 0.49)).  The cubic version keeps the kind as
// mri_warp_cubic does; the linear one gives an unlimited float image.  Null
// for a null image or one without pixels.
MRI_IMAGE *mri_rotscale_cubic(MRI_IMAGE *im, float xshift, float yshift, float angle, float scale);
MRI_IMAGE *mri_rotscale_linear(MRI_IMAGE *im, float xshift, float yshift, float angle, float scale);

// Nearest-neighbour resize of the first plane to nxnew by nynew, any kind:
// output (i, j) copies input ((int)(i*nx/W), (int)(j*ny/H)).  Keeps the
// auxiliary data, with dx and dy multiplied by the steps.  Null for a null
// image, one without pixels or a size below 1.
MRI_IMAGE *mri_nearest_resize2D(MRI_IMAGE *im, int nxnew, int nynew);

// Makes dx and dy equal by repeating pixels along the axis with the coarser
// spacing.  Null for a null image, a zero spacing, square pixels, or a size
// that would not grow.
MRI_IMAGE *mri_square_pixels(MRI_IMAGE *im);
