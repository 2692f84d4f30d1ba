#pragma once
// Private 48-bit generator states for library routines that need random
// numbers (random start vectors, tiny perturbations).  A library routine
// never reseeds the process-wide drand48 generator; each caller keeps its
// own erand48 state, seeded from the process seed ORNU_RANDOM_SEEDVAL (a
// fixed seed when that is unset or 0), so runs are reproducible.

// Fills xsubi with a fresh state derived from the process seed and `salt`
// (each routine passes its own salt so that their streams differ).
void numeric_seed_private_state(unsigned short xsubi[3], unsigned salt);
