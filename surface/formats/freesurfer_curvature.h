// FreeSurfer curvature files: one value per surface node.  The text form
// is a 1-D table of five columns (node index, x, y, z, value); the binary
// form (three 0xFF bytes, then big-endian node count, face count, values
// per node (1) and one big-endian float per node) holds the values alone,
// node i being row i.
#pragma once

// Reads `f_name` into a new zero-filled float array (the caller frees it)
// of *nrows rows and *ncols columns: 5 (node index, x, y, z, value) or,
// with `SkipCoords`, 2 (node index, value).  By rows element K*i + k is
// column k of row i; by columns element k*rows + i.  *ncols is set before
// the file is read, *nrows once the table is found valid.  Null after a
// message naming the problem: a missing file, "Failed to read 1D file",
// "Empty file", "Must have 5 columns in data file.", or for a binary file a
// bad header, a truncated file, or coordinates asked of a file without them.
float *PLIV_readFScurv(const char *f_name, int *nrows, int *ncols, bool rowmajor, bool SkipCoords);
