// 1-D numeric text tables read as doubles or as complex numbers. The
// format, logical lines, comments, "*" and N@V tokens and the zero-text
// switch are those of mri_read_1D.h; these readers take files only (no
// inline "1D:" text, standard input, pipes or TSV/CSV).
#pragma once

#include "image/mri_image.h"

// A counted list of doubles.
struct doublevec {
  int n;
  double *values;  // malloc'ed, n values
};
void free_doublevec(doublevec *dv);

// The values of one logical line (changed in place) in double precision:
// a new list the caller frees with free_doublevec, or null when the line
// gives no value, fails on text, or repeats a value past the row limit.
doublevec *mri_1D_parse_doubles(char *line);

// A file -> new double image, nx = columns, ny = rows, named by the path;
// null on failure (unreadable file, text, rows of differing length).
MRI_IMAGE *mri_read_double_ascii(const char *path);

// A file whose columns pair up as real and imaginary parts -> new complex
// image, nx = columns / 2, ny = rows; null on failure (also for an odd
// number of columns).
MRI_IMAGE *mri_read_complex_ascii(const char *path);

// A file name with optional [column] and {row} selectors and a final quote
// (transpose) -> new image in the mri_read_1D orientation (nx = rows, ny =
// columns), named by the name given; null on failure, also when a selector
// does not parse or names a column or row outside the table.
MRI_IMAGE *mri_read_double_1D(const char *name);
MRI_IMAGE *mri_read_complex_1D(const char *name);
