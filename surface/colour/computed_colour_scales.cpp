/*
 * Checks scale count and length at compile time, and forwards name lookups.
 */
#include "surface/colour/computed_colour_scales.h"

#include "plot/colour_scales.h"

static_assert(PLIV_N_COMPUTED_SCALES == DC_BIGMAP_COUNT && DC_BIGMAP_SIZE == 256);

const char *PLIV_ComputedScaleName(int k) { return DC_bigmap_name(k); }
