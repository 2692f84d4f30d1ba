// Header attributes that surface datasets made from volume datasets carry
// ("ORNU_atr" elements): the orientation of the grid axes and the
// false-discovery-rate curves of the columns.
#pragma once

#include "surface/datasets/surface_dataset.h"

// The three orientation letters (R L P A I S, G for general) of the
// dataset's "ORIENT_SPECIFIC" attribute, in axis order, e.g. "RAI".  The
// text lies in one of ten static buffers used in turn: do not free it or
// keep it past ten more calls.  "XXX" for a null dataset, after "No ORIENT
// SPECIFIC" when the attribute is missing, and when it holds fewer than
// three int values or a code outside 0..6.
const char *PLIV_Dset_orcode(PLIV_DSET *dset);

// The z value that the "FDRCURVE_%06d" curve of column `icol` (origin,
// step, samples) gives at threshold `thresh`: the first sample at or below
// the origin, the last at or past the end, cubic interpolation between.
// 0 when there is no such column, no curve or a curve without samples.
float PLIV_fdrcurve_zval(PLIV_DSET *dset, int icol, float thresh);
