// Names around the colour database: the interpolation modes, the name and
// index of a database map, and turning a map's colours round its rows.
//
//   int i = PLIV_StandardMapIndex("roi256");    // index of "ygbrp256"
//   int moved = PLIV_Rotate_Color_Map(cm, 0.25f);
#pragma once

#include "surface/colour/colour_map_record.h"

// "Undefined" (0), "Direct" (1), "NearestNeighbor" (2), "Interpolate" (3),
// else "Unexpected business".  Constant text.
const char *PLIV_CmapModeName(int mode);

// The name of the process database's map at `i` and its row count in
// *N_col (when given); null when the database has not been built or i is
// outside 0 .. N_maps - 1.  The text belongs to the map.
const char *PLIV_StandardMapName(int i, int *N_col);

// The database index of the map named `Name` (any sign; "roi64",
// "roi128" and "roi256" are read as "ygbrp64", "ygbrp128", "ygbrp256"),
// negative when absent or before the database is built; -1 for null.
int PLIV_StandardMapIndex(const char *Name);

// Moves the rows of the map round by a shift s: fraction f > 0 moves row i
// to row (i + s) mod N, f < 0 the other way, with s = round(|N f|) (at most
// N / 2, at least 1; 1 when |f| is 1); f = 0 turns the map back so that the
// row nearest its original first colour (M0) becomes row 0 again.  The
// colour bar, when present, is rebuilt.  Returns s; 0 for a null map or
// one without rows.
int PLIV_Rotate_Color_Map(PLIV_COLOR_MAP *CM, float f);
