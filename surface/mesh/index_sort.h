// Sorting with index arrays: ascending in-place sorts that hand back, for
// every sorted position k, the position the element had before the sort
// (a new int array the caller frees), row sorts of two-dimensional arrays
// (the row pointers are reordered, no row is copied), and the comparison
// functions other surface code passes to qsort.  The order of equal keys is
// not defined.
#pragma once

// x (n values) is sorted in place.  Returns a new array of n input
// positions (zero-length but non-null for n = 0), or null with
// "Error <routine>: Allocation problem." (x unchanged) on failure or n < 0.
// Values that are not numbers compare equal to everything.
int *PLIV_z_qsort(float *x, int n);
int *PLIV_z_doubqsort(double *x, int n);
int *PLIV_z_dqsort(int *x, int n);
int *PLIV_z_dqsort_nsc(int *x, int n);  // same as PLIV_z_dqsort

// X: nr row pointers; rows compared lexicographically over their first nc
// columns (column 0 most significant; nc <= 0 makes every row equal).
// Returns a new array of nr input row positions, or null (rows unchanged).
int *PLIV_fqsortrow(float **X, int nr, int nc);
int *PLIV_dqsortrow(int **X, int nr, int nc);

// qsort comparisons: -1, 0 or 1.  For floats and doubles a value that is
// not a number compares greater than anything, from either side.
int PLIV_compare_float(const void *a, const void *b);
int PLIV_compare_double(const void *a, const void *b);
int PLIV_compare_int(const void *a, const void *b);
