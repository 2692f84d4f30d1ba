// Enlarging a 2-D image by an integer factor: every input pixel becomes a
// U by U block of output pixels, the values between input samples taken
// from a line kernel (8-point Lagrange by default, or linear).
//
// Geometry of every kernel: for N input samples, output sample k*U + i
// (k = 0..N-1, phase i = 0..U-1) stands at input position k + i/U; samples
// past either end are copies of the end sample.
//
// The kernel choice and the weight tables are process-wide state: two
// enlargements may not run at the same time.
#pragma once

#include "image/mri_image.h"

// Selects the float line kernel: mode 1 the linear kernel, any other mode
// the 8-point kernel.  Mode -7 also switches off, for the following
// mri_dup2D calls, the ORNU_IMAGE_ZOOM_NN override, the byte shortcut and
// the fixed-factor colour routines (set 7 afterwards to restore them).
void mri_dup2D_mode(int mode);

// The image (first plane only) enlarged by the factor U; a new 2-D image
// owned by the caller, with the source's spacings, origins, name and
// comment.  U = 1 gives a copy.  Byte and short results are limited to the
// source's own minimum and maximum and truncated toward zero, a float result
// is limited likewise, int, double, rgba and float-vector sources give an
// unlimited float result; complex and rgb sources keep their kind.  With
// ORNU_IMAGE_ZOOM_NN set to yes (and mode not -7) rgb images are enlarged by
// pixel repetition and the 8-point kernel becomes the selected kernel for
// good.  Null for U < 1, a null image or one without pixels.  A line of one
// sample is repeated U times.
MRI_IMAGE *mri_dup2D(int U, MRI_IMAGE *im);

// The float line kernels: N inputs in `in`, U*N outputs in `out`.  Nothing
// is written when U < 1, N < 2 or a pointer is null; U = 1 copies.
void dup_line_linear(int U, int N, const float *in, float *out);
void dup_line_lagrange8(int U, int N, const float *in, float *out);

// The fixed-point linear byte kernels for factors 2, 3 and 4: N inputs,
// factor*N outputs (the last input repeated).  Nothing when N < 1 or a
// pointer is null.
void dup_bytes_by2(int N, const uint8_t *in, uint8_t *out);
void dup_bytes_by3(int N, const uint8_t *in, uint8_t *out);
void dup_bytes_by4(int N, const uint8_t *in, uint8_t *out);
