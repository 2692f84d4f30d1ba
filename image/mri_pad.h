// Padding and cutting 2-D images at their four sides.
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// Adds (positive) or removes (negative) columns/rows before the first and
// after the last column/row; new pixels hold the fill byte in every byte.
// All amounts 0 give a copy. Null for null, for cutting everything away, or
// rgba/float-vector input.
MRI_IMAGE *mri_valpad_2D(int nxbot, int nxtop, int nybot, int nytop, MRI_IMAGE *im, uint8_t fill);
MRI_IMAGE *mri_pad_zero_2D(int nxbot, int nxtop, int nybot, int nytop, MRI_IMAGE *im);
