// 1-D text tables whose rows differ in length, read with a fill value for
// the entries a row does not supply: as floats, as complex numbers (words
// "re<sep>im", e.g. 3,4 or 3+4i) and as vectors of floats (words
// "v1<sep>v2<sep>...", "*" for one fill value, "**n" for n of them).
// Rows are logical lines as in mri_read_1D.h; the complex and vector forms
// split a line into words at "~" and white space.
#pragma once

#include "image/mri_image.h"

// A file or "1D:" inline text -> new float image, nx = longest row, ny =
// rows, named by the path; missing entries, "*" tokens and (with the
// zero-text switch on) text tokens take fill. The table ends before the
// first line without values. Null when nothing is read.
MRI_IMAGE *mri_read_ascii_ragged(const char *path, float fill);

// A file -> new complex image, nx = most words in a row, ny = rows; a part
// that is missing or does not convert is fill. Null when nothing is read.
MRI_IMAGE *mri_read_ascii_ragged_complex(const char *path, float fill);

// A file or "1D:" inline text -> new float-vector image (nx = most words in
// a row, ny = rows) of vector length vdim, or of the longest vector in the
// file when vdim is 0; places a word does not fill are fill. Null when
// nothing is read or the image would be too large (reported).
MRI_IMAGE *mri_read_ascii_ragged_fvect(const char *path, float fill, int vdim);

// The number of values the vector word stands for (at most n); when out is
// given its n places are set to fill and then receive the values read.
int mri_1D_parse_vector_word(const char *word, int n, float *out, float fill);
