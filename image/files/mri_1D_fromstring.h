// 1-D tables written inline: the text after a "1D:" prefix becomes a float
// image, and an image becomes such a text.
//
// Tokens are separated by commas and white space; a token "|" or "\" ends
// a column.  Plain grammar: N@V (also NxV, NXV, N*V) repeats V N times,
// N%S%D gives S, S+D, ..., N values.  The result has nx = values of the
// longest column and ny = columns; short columns are padded with 0 (plain)
// or the filler (ragged).
#pragma once

#include "image/mri_image.h"

// A new float image, or null after ERROR_message.
MRI_IMAGE *mri_1D_fromstring(const char *str);
// The ragged grammar (no ranges; "*" and words mean the filler); silent null.
MRI_IMAGE *mri_read_ragged_fromstring(const char *str, float filler);
// "1D: v v v | v v v" with " %g" values, one column per image row y; a new
// malloc'ed text, or null for a null image or one with nz of 2 or more.
char *mri_1D_tostring(MRI_IMAGE *im);
