// Readers of plain files of numbers (separated by any white space, read
// with "%d" or "%f"), and node-colour files: 1-D tables of four columns
// (node index, red, green, blue).  The readers never end the program and
// never ask: reading stops at the end of the file or at the first text that
// is not a number (reported with that text), and the count actually stored
// is returned; the caller decides what a short read means.
#pragma once

// Up to n integers / floats of `fname` into x[0..n-1]: the count stored,
// with a warning when it is below n; -1 after a message when the file
// cannot be opened.
int PLIV_Read_dfile(int *x, const char *fname, int n);
int PLIV_Read_file(float *x, const char *fname, int n);
// A rows x columns matrix read row by row into the row table x (note the
// argument orders): the number of rows completely read (rows when all
// were), -1 when the file cannot be opened.
int PLIV_Read_2Dfile(const char *fname, float **x, int n_cols, int n_rows);
int PLIV_Read_2Ddfile(const char *fname, int **x, int n_rows, int n_cols);
// The count of numbers in the file before its end or its first text that is
// not a number; -1 when it cannot be opened.
int PLIV_float_file_size(const char *fname);
// The number of rows of the file read as a 1-D table, or -1.
int PLIV_float_file_size_1D(const char *fname);

// Colours per node; the four arrays of N entries belong to the record.
typedef struct {
  int *i;    // node indices
  float *r;  // red, green and blue values as they stand in the file
  float *g;
  float *b;
  int N;
} PLIV_IRGB;

// A record with four zero-filled arrays of n entries, or null.
PLIV_IRGB *PLIV_Create_IRGB(int n);
// Releases the record and its arrays; null does nothing.  Returns null.
PLIV_IRGB *PLIV_Free_IRGB(PLIV_IRGB *irgb);
// The node-colour file read into a new record (index truncated toward
// zero), or null after a message ("Failed to read 1D file", "Empty file",
// "File must have\n4 columns.").
PLIV_IRGB *PLIV_Read_IRGB_file(const char *fname);
