#pragma once
// One-dimensional grid minimiser: five passes of a uniform 26-point grid,
// each narrowing the bracket around the best point of the pass before.
// Needs neither derivatives nor unimodality; exactly 130 evaluations.

#include "numeric/powell.h"  // powell_objective

// The abscissa of the best grid point of the fifth pass, always in [a, b];
// -666 (nothing evaluated) when ufunc is null or a >= b.  ufunc is called
// as ufunc(1, &x).
double minimize_in_1D(powell_objective ufunc, double a, double b);
