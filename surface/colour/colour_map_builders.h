// Building colour maps by interpolating between fiducial colours, and the
// copy and reversal of a map.  Every builder copies the name it is given;
// the caller keeps its fiducials and name.  New maps belong to the caller
// (release with PLIV_Free_ColorMap).
//
//   float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1};
//   float *fid[2] = {red, blue};
//   PLIV_COLOR_MAP *cm = PLIV_Sorvant(fid, 2, 0, 257, 0, "rb");
#pragma once

#include "surface/colour/colour_map_record.h"

// A map of `Ncols` rows interpolated in equal segments between `N_Fid`
// fiducial colours (bottom first; 3 floats each, 4 when `alpha` is 1).
// With `SkipLast` the map ends one step before the last fiducial.  Null
// after a message when `alpha` > 1, fewer than two fiducials, a component
// outside 0..1 ("Fiducial colors must be between 0 & 1"), or an `Ncols`
// that does not split into equal segments ("Try Ncols = %d").
PLIV_COLOR_MAP *PLIV_Sorvant(float **Fiducials, int N_Fid, unsigned char alpha, int Ncols, unsigned char SkipLast,
                             const char *Name);

// A map whose fiducial colours sit at the rows `Nind` names (Nind[0] must
// be 0, the indices non-decreasing); Nind[N_Fid-1] + 1 rows, or
// Nind[N_Fid-1] with `SkipLast`.  Null after a message on bad input.
PLIV_COLOR_MAP *PLIV_Sorvant_v2(float **Fiducials, int N_Fid, unsigned char alpha, const int *Nind,
                                unsigned char SkipLast, const char *Name);

// A deep copy named `newname` (or the old name when null); the key hash and
// colour bar are not copied.  Null for a null map or on allocation failure.
PLIV_COLOR_MAP *PLIV_DuplicateColorMap(const PLIV_COLOR_MAP *ScO, const char *newname);

// Reverses the rows of M in place (frac, cname, idvec and M0 keep their
// order), rebuilds the colour bar when there is one and toggles `flipped`.
// A null map or one without M is left alone.
void PLIV_Flip_Color_Map(PLIV_COLOR_MAP *CM);

// A zero-filled map record with `N_Col` rows of `N_Comp` floats and a copy
// of `Name` (may be null); null when memory runs out.  For builders.
PLIV_COLOR_MAP *PLIV_NewColorMap(int N_Col, int N_Comp, const char *Name);

// The rule of colours read into a map (from a text map or a label table):
// red, green or blue below 0 is taken as 0, as one above 1 ends as 1 when
// planes are mixed; kept, it would colour nodes with negative intensities.
// A row of -1, -1, -1 stays: it marks a pane with no colour.
void PLIV_ColourBelowZeroAsZero(float *row);
