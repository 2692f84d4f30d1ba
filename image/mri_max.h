// Extrema of images. Compared quantity: the value (byte, short, int, float,
// double), the magnitude (complex), the brightness (rgb). rgba and
// float-vector images are refused with an error message. An image without
// a pixel array gives the neutral result (0, (0,0) or (-1,0)).
#pragma once

#include "image/mri_image.h"

double mri_max(MRI_IMAGE *im);
double mri_maxabs(MRI_IMAGE *im);
double mri_min(MRI_IMAGE *im);

struct double_pair {
  double a, b;
};
struct intfloat {
  int i;
  float a;
};

// (smallest, largest): byte, short and float images only.
double_pair mri_minmax(MRI_IMAGE *im);
// (smallest, largest) among non-zero values; (0,0) when there are none.
// byte, short, float, complex and rgb images.
double_pair mri_minmax_nz(MRI_IMAGE *im);
// (index, value) of the first largest / smallest non-zero value; (-1, start
// value) when none qualifies, (-1, 0) for an unaccepted kind.
intfloat mri_indmax_nz(MRI_IMAGE *im);
intfloat mri_indmin_nz(MRI_IMAGE *im);
