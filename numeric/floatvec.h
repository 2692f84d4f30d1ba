#pragma once
// floatvec: a function of one variable sampled on a regular grid, with
// limited four-point cubic interpolation and inverse lookup.

typedef struct floatvec {
  int n;          // number of samples
  float* values;  // the samples, owned by the table (null after a failed allocation)
  float dx;       // grid step (may be negative)
  float x0;       // abscissa of sample 0
} floatvec;

// New table of n zero samples with dx = 1 and x0 = 0.  When the values cannot
// be allocated, "** ERROR: MAKE_floatvec malloc fails\n" goes to standard
// error, values stays null and the record is still returned.  Caller frees
// with free_floatvec.
floatvec* MAKE_floatvec(int n);
void free_floatvec(floatvec* fv);

// The tabulated function at x, limited to the range of the two bracketing
// samples.  0 for a null table; values[0] for fewer than 3 samples or dx = 0.
float interp_floatvec(const floatvec* fv, float x);

// An abscissa where the tabulated function equals y (best of a linear
// estimate and two secant refinements).  0 for a null table; x0 for a table
// without values, fewer than 3 samples or dx = 0.
float invert_floatvec(const floatvec* fv, float y);

// One secant step from xa toward the abscissa where the function equals y.
float secant_floatvec(const floatvec* fv, float y, float xa, float xb);
