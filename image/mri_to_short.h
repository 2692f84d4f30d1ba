// Conversion to short images. Results have the source's lengths and
// auxiliary data; rgba and float-vector sources end the program.
#pragma once

#include "image/mri_image.h"

// Every value times scl (0: automatic, largest magnitude 10000 for wide
// kinds; 1: the unscaled copies), clipped to -32767..32767. Null for null.
MRI_IMAGE *mri_to_short(double scl, MRI_IMAGE *im);

// (value - lev) * scl, clipped to [bot, top] when bot < top; scl 0 maps the
// image's range onto 0..lev+0.99. Null for null.
MRI_IMAGE *mri_to_short_sclip(double scl, double lev, int bot, int top, MRI_IMAGE *im);

// mri_to_short_sclip without a window.
MRI_IMAGE *mri_to_short_scl(double scl, double lev, MRI_IMAGE *im);
