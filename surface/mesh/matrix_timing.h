// Timing demonstration of the typed-array matrix routines: builds fixed
// pseudo-random matrices (srand(123)), runs transposes and products of
// PLIV_MX_VEC records and one product through the `matrix` package, and
// prints the results and elapsed times on standard error.  Compares and
// decides nothing; a step whose routine fails is reported and skipped.
#pragma once

void PLIV_TestMxVecMatOps(void);
