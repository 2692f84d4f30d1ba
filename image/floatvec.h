#pragma once
// floatvec: a function of one variable sampled on a regular grid (the
// record, its allocation and release; the lookups are in numeric/floatvec.h).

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
