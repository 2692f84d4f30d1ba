// Subject-bootstrap draws that each hold at least three distinct subjects,
// as the paired (centred) bootstrap tests of a model contrast need: fewer
// leave no pair structure to compare.
#pragma once

#include <cstdint>

#include "analysis/resample_sets.h"

// The first N, in candidate order, of 2N candidate draws of
// THD_boot_set_build (strata null) or THD_boot_set_build_strata with the
// seed that hold at least three distinct subjects.  Null when n < 3, N < 1,
// N is too large for 2N candidates, fewer than N candidates qualify, or
// memory runs out.  Free with THD_boot_set_free.
THD_boot_set *THD_boot_set_build_valid(int n, int N, uint64_t seed, const int *strata);
