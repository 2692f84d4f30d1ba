// Mapping the values of a colour plane onto a colour map: the options
// record (PLIV_HUEMARK_OPT) and the result record (PLIV_COLOR_SCALED_VECT),
// both declared in overlay_record.h, and the mapping itself.
//
//   PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
//   PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(n, 0);
//   if (PLIV_Huemark(v, n, vmin, vmax, cmap, opt, SV)) ... SV->cV, SV->isMasked
//   PLIV_Free_ColorScaledVect(SV); PLIV_FreeHuemarkOpt(opt);
//
// Rows of a map whose first component is below 0 are empty: a value that
// lands on one is masked.  The map is never changed by a mapping.
#pragma once

#include <cstdio>

#include "surface/colour/colour_map_record.h"
#include "surface/colour/overlay_record.h"

// New options with their defaults (interpolation, absolute threshold,
// MaskZero from PLIV_MaskZero, ThrMode from PLIV_AbsThreshold, clustering
// options "InteractiveClust").  The caller owns them (PLIV_FreeHuemarkOpt).
// Null when memory runs out.
PLIV_HUEMARK_OPT *PLIV_HuemarkOptInit(void);
// Releases the options, their clustering options and bias vector.  Null
// does nothing.
void PLIV_FreeHuemarkOpt(PLIV_HUEMARK_OPT *opt);
// A new text describing the options ("NULL Huemark options\n" for null);
// the caller frees it.
char *PLIV_HuemarkOpt_Info(const PLIV_HUEMARK_OPT *opt);
// Prints the description and a newline on out (stdout when null).  True.
bool PLIV_ShowHuemarkOpt(const PLIV_HUEMARK_OPT *opt, FILE *out);

// A new result for N values (zeroed colours and flags; VCont of N ints when
// contour is non-zero).  Null, after a message, when N < 0 or memory runs
// out.  Freed with PLIV_Free_ColorScaledVect (null accepted).
PLIV_COLOR_SCALED_VECT *PLIV_Create_ColorScaledVect(int N, int contour);
void PLIV_Free_ColorScaledVect(PLIV_COLOR_SCALED_VECT *SV);

// Maps V[0..N_V-1] over [Vmin, Vmax] onto the map with the options' masking,
// clipping (values changed in place), brightness, interpolation mode and
// bias, into SV (at least N_V entries; flags already set in SV stay set).
// Direct mode with Vmin = Vmax = -1 treats the values as label keys of the
// map's key vector.  False after a message for null input, a bad mode,
// Vmax < Vmin (modes 2 and 3), N_V above SV's size, or a map it cannot use.
bool PLIV_Huemark(float *V, int N_V, float Vmin, float Vmax, const PLIV_COLOR_MAP *ColMap, PLIV_HUEMARK_OPT *Opt,
                  PLIV_COLOR_SCALED_VECT *SV);
// PLIV_Huemark with Vmin = Vmax = -1 (label keys in direct mode).
bool PLIV_Huemark_alaHASH(float *V, int N_V, const PLIV_COLOR_MAP *ColMap, PLIV_HUEMARK_OPT *Opt,
                          PLIV_COLOR_SCALED_VECT *SV);
// Volume-viewer style: range [-Range, Range] for a map of negative sign,
// [0, Range] otherwise, the values' own extremes for Range 0, both scaled
// by the map's top fraction when set; values clipped in place.  No contour
// rows or bias.  False for a bad mode or range, or null input.
bool PLIV_Huemark_alaORNU(float *V, int N_V, float Range, const PLIV_COLOR_MAP *ColMap, PLIV_HUEMARK_OPT *Opt,
                          PLIV_COLOR_SCALED_VECT *SV);
