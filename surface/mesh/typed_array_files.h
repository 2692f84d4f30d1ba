// Text files of PLIV_MX_VEC records: reading a numeric table into a double
// or complex record, writing any record as a commented text matrix.
#pragma once

#include "surface/mesh/typed_array.h"

// Reads the 1-D table `fname` (a file name with optional [column] and
// {row} selectors, read by PLIV_LoadDouble1D_eng or PLIV_LoadComplex1D_eng,
// whose complex tables pair their columns as real and imaginary parts)
// into a new record of type tp (PLIV_double or PLIV_complex).  With
// *N_dims > 0 the file must hold exactly dims[0] x ... x dims[*N_dims-1]
// values, which fill that shape in the file's column-after-column order;
// otherwise dims becomes {rows, columns} and *N_dims 2.  Null after a
// message on failure; dims and *N_dims are then changed only when the
// shape came from the file.
PLIV_MX_VEC *PLIV_Read1DMxVec(int tp, const char *fname, int *dims, int *N_dims);
// Writes the record as a text matrix: the title line (a "#" put in front
// when missing), a three-dimensional note for more than two dimensions,
// "#Dimensions are: [d0, d1, ]", then one line per row, values tab-ended.
// fname null: standard output.  A file is written beside its name and
// renamed into place; an existing one is replaced only when overwriting is
// allowed.  1, or 0 after a message.
int PLIV_WriteMxVec(const PLIV_MX_VEC *mxv, const char *fname, const char *title);
