// The key hash of a label map: from each row's key in `idvec` to the row,
// for constant-time look-ups of a label's colour.  The hash belongs to the
// map (released with it, or by PLIV_DestroyCmapHash) and is not kept up to
// date: rebuild it after changing idvec.
//
//   if (PLIV_CreateCmapHash(cm)) { int row = PLIV_CmapKeyRow(cm, 17); }
#pragma once

#include "surface/colour/colour_map_record.h"

// Builds (or rebuilds) the map's hash from idvec, one entry per row; with
// duplicate keys the first row of a key is the one found.  False after an
// error and the routine stack for a null map or one without idvec.
bool PLIV_CreateCmapHash(PLIV_COLOR_MAP *SM);

// The row of `key` through the map's hash, or -1 when the key is absent or
// the map has no hash.
int PLIV_CmapKeyRow(const PLIV_COLOR_MAP *SM, int key);
