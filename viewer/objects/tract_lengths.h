// Lengths of the tracts of a tract object, cached in its auxiliary record
// for the length window of the tract drawing.
#pragma once

#include "surface/objects/tract_objects.h"

// The polyline length of network tract itrct of TDO.  itrct -1 makes sure
// the lengths are computed and returns 0; -2 or less discards and
// recomputes them and returns 0.  -1.0 for a null object, one without
// auxiliary record (after "NULL input") or without network; -2.0 for an
// index past the last tract.
float PLIV_TDO_tract_length(PLIV_TractDO *TDO, int itrct);
