#pragma once
// The derivative-free minimiser family: shared settings, the cost wrapper
// through which the trust-region core evaluates every point, and the
// unconstrained, box-constrained and multi-start drivers.
//
// State is process-wide (settings, the objective, mapping, bounds and the
// drivers' reusable buffers): the drivers are not re-entrant, and an
// objective must not start another minimisation of this family.

// Objective: cost of the n-vector x.
typedef double (*powell_objective)(int n, double* x);

void powell_set_verbosity(int level);
// Sets both when factor >= 1; otherwise factor 2 and addend 3.
void powell_set_npt_factors(float factor, float addend);
void powell_use_box_mapping(void);
void powell_use_ball_mapping(void);
void powell_set_mapping(int code);
int powell_get_mapping(void);

// The core's evaluation callback: maps x into the box under the active
// mapping (replacing coordinates that are not finite or beyond +-9.9 by 0.5,
// with a message), calls the objective and writes the cost (1e38 for a
// non-finite value) to *f.  Returns 0.
int calfun(const int* n, double* x, double* f);

// Minimises ufunc from x (replaced by the best point).  Returns the number
// of evaluations, -1 when a trust-region step failed to reduce the model,
// or -2 (ndim <= 0), -3 (null x), -4 (bad radii), -5 (null ufunc).
int powell_newuoa(int ndim, double* x, double rstart, double rend, int maxcall, powell_objective ufunc);

// One minimisation over the box [xbot, xtop], optionally from the best of
// nrand random vectors; radii in unit coordinates of the box.  Returns as
// powell_newuoa, plus -6 for a null bound.
int powell_newuoa_box(int ndim, double* x, const double* xbot, const double* xtop, int nrand,
                      double rstart, double rend, int maxcall, powell_objective ufunc);

// Multi-start minimisation over the box: nrand random starts, the best nkeep
// refined briefly, near-duplicates dropped, the best ntry refined again, a
// final run on the winner.  cost (may be null) gets the final cost.  Returns
// the total number of evaluations, or -2, -3, -5, -6 for bad input.
int powell_newuoa_constrained(int ndim, double* x, double* cost, const double* xbot,
                              const double* xtop, int nrand, int nkeep, int ntry, double rstart,
                              double rend, int maxcall, powell_objective ufunc);
