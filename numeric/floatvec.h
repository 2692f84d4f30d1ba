#pragma once
// Lookups in a floatvec table (image/floatvec.h): limited four-point cubic
// interpolation and inverse lookup.

#include "image/floatvec.h"

// The tabulated function at x, limited to the range of the two bracketing
// samples.  0 for a null table; values[0] for fewer than 3 samples or dx = 0.
float interp_floatvec(const floatvec* fv, float x);

// An abscissa where the tabulated function equals y (best of a linear
// estimate and two secant refinements).  0 for a null table; x0 for a table
// without values, fewer than 3 samples or dx = 0.
float invert_floatvec(const floatvec* fv, float y);

// One secant step from xa toward the abscissa where the function equals y.
float secant_floatvec(const floatvec* fv, float y, float xa, float xb);
