// Maps with panes of unequal size (frac set) resampled into equal rows, as
// the value-to-colour mapping and the map writers need.
//
//   if (PLIV_NeedsLinearizing(cm)) lin = PLIV_Linearize_Color_Map(cm, -1);
#pragma once

#include "surface/colour/colour_map_record.h"

// True when the map has pane fractions whose steps differ by more than
// 0.0001; false without frac or with two rows or fewer.
bool PLIV_NeedsLinearizing(const PLIV_COLOR_MAP *SM);

// A new map (caller owns) "NAME_lin" of `N_lin` equal rows (2048 when
// negative) covering the panes; the source is not changed.  Null after a
// message for a null map, a map without frac, a label map (idvec or
// chd), N_lin 0 or a top fraction of 0.
PLIV_COLOR_MAP *PLIV_Linearize_Color_Map(const PLIV_COLOR_MAP *SM, int N_lin);
