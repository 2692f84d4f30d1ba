#pragma once
// Several percentiles of a byte, short, int, float or double array in one
// call, optionally restricted by a byte mask and by the sign of the values.

// kind: 0 byte, 1 short, 2 int, 3 float, 4 double.  option: 0 sorts the
// caller's array in place, 1 sorts a private copy (returned; the caller
// frees it), 2 the array is already sorted.  zero/positive/negative select
// sign classes when exactly 1 (all three on or all off: every value).  With
// a selection, options 0 and 2 compact the caller's array.  fractions are in
// [0, 1]; out gets nfrac values.  Returns the data used, or null after an
// error message.  When no value is kept, every result is 0.
void* Percentate(void* values, const unsigned char* mask, int n, int kind, const double* fractions,
                 int nfrac, int option, double* out, int zero, int positive, int negative);
