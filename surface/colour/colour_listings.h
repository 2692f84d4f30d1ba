// Listings of the colour database, colour picks for numbered objects and
// label colour maps built from labels and keys.
//
//   char *s = PLIV_ColorMapVec_Info(db->CMv, db->N_maps, 1);  // caller frees
//   float c[4]; PLIV_a_good_col("ROI_i256", 7, c);
#pragma once

#include <cstdio>

#include "surface/colour/colour_database.h"

// A new text (caller frees) listing the named colours; "NULL Cv.\n" for a
// null vector.
char *PLIV_ColorVec_Info(const PLIV_NAMED_COLOR *Cv, int N_cols);
// Prints PLIV_ColorVec_Info to `out` (standard output when null).
void PLIV_Show_ColorVec(const PLIV_NAMED_COLOR *Cv, int N_cols, FILE *out);

// A new text (caller frees) listing the maps: a summary line each, then no
// rows (detail 0), the bottom five and the top row (1) or every row (2;
// other values warn and list every row).
char *PLIV_ColorMapVec_Info(PLIV_COLOR_MAP *const *CMv, int N_maps, int detail);
// Prints PLIV_ColorMapVec_Info to `out` (standard output when null).
void PLIV_Show_ColorMapVec(PLIV_COLOR_MAP *const *CMv, int N_maps, FILE *out, int detail);

// The colour of object `i`: row i (modulo the map's length) of the map
// `Name`, or, for a name that starts with a number v, of ROI_i32, ROI_i64,
// ROI_i128 or ROI_i256 by v; otherwise (and for a null name) a colour
// drawn from a private generator seeded with i and the process seed
// (ORNU_RANDOM_SEEDVAL), so the same index always gives the same colour.  False only for i < 0 or a null output.
bool PLIV_a_good_col(const char *Name, int i, float acol[4]);

// A new label map (caller frees) of N rows: keys (or 0..N-1), names (or
// "roi%03d" of the key), colours (rows of `ncol` values, 0..4; missing
// components 1) or, without colours, rows of ROI_i256; key hash built.
// Named `Name` or "PLIV_LabelsKeys2Cmap".  Null after a message for N < 1,
// ncol outside 0..4, duplicate keys or a missing ROI_i256.
PLIV_COLOR_MAP *PLIV_LabelsKeys2Cmap(char **labels, int N, const int *keys, float **colours, int ncol,
                                     const char *Name);
