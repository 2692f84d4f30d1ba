// FreeSurfer curvature files: one value per surface node, read from the
// text form, a 1-D table of five columns (node index, x, y, z, value).
#pragma once

// Reads `f_name` into a new zero-filled float array (the caller frees it)
// of *nrows rows and *ncols columns: 5 (node index, x, y, z, value) or,
// with `SkipCoords`, 2 (node index, value).  By rows element K*i + k is
// column k of row i; by columns element k*rows + i.  *ncols is set before
// the file is read, *nrows once the table is found valid.  Null after a
// message naming the problem: a missing file, "Failed to read 1D file",
// "Empty file" or "Must have 5 columns in data file.".
float *PLIV_readFScurv(const char *f_name, int *nrows, int *ncols, bool rowmajor, bool SkipCoords);
