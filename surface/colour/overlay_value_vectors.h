// Cached value columns of a colour plane and the percentile routines.
//
// A plane keeps a float copy of its intensity column (V) and threshold
// column (T), each under the key "<letter>_<column>_<dataset id code>", and
// on request a 1001-entry percentile table of each (zeros left out).
//
//   PLIV_SetOverlay_Vecs(Sover, 'V', Sover->OptScl->find, "update", 1);
//   float p95 = PLIV_OverlayPercentile(Sover, 'V', 95.0f);
#pragma once

#include "surface/colour/overlay_record.h"

// Manages the cache of letter 'T' or 'V' ('A' both, for "clear" only).
// task "clear" empties it; "update" (also for a null task) loads column
// `icol` unless the key is unchanged, building the percentile table when
// `perc` is non-zero; "reset" clears then updates.  A dataset whose data
// element carries "ResetOverlay_Vecs" = "yes" first has the caches of its
// planes emptied and the mark set to "nope".  A plane without a dataset:
// true, nothing done.  False after a message for null input, a bad letter
// or task, or a column that cannot be read (the cache is then empty).
bool PLIV_SetOverlay_Vecs(PLIV_OVERLAYS *Sover, char vec, int icol, const char *task, int perc);

// Empties both caches of every plane that shows `dset`: the plane given to
// PLIV_SetOverlay_Vecs directly, and those of all displayable objects
// through PLIV_colour_upcalls().overlay_visit when the viewer has installed it.  True,
// or false for a null dataset.
bool PLIV_DSET_ClearOverlay_Vecs(PLIV_DSET *dset);

// The value at percentile p (0..100, floored to tenths) of the plane's
// intensity ('V', column find) or threshold ('T', column tind) column,
// zeros left out; 0 after a message on failure.
float PLIV_OverlayPercentile(PLIV_OVERLAYS *Sover, char vec, float p);

// New array of 10^p10 + 1 values (p10 1..6) at percentiles i*100/10^p10 of
// V (zeros left out when exclude_zeros); its length in *N_p when given.
// The caller frees it.  Null, *N_p -1, on failure.
float *PLIV_PercFullRangeVol(const float *V, int N_V, int p10, int exclude_zeros, int *N_p);

// Values at the K percentiles P (0..100) of V[0..N-1] restricted to the
// mask bytes that are non-zero (mask null: every value), zeros left out
// when exclude_zeros (the mask's bytes of zero values are then cleared in
// the caller's mask).  Fills PercVal and, when given, PercIndex (positions
// in the sorted kept values); the number kept in *N_Vmsort when given.
// Returns the sorted kept values (caller frees), null on failure or when
// no value is kept.
float *PLIV_PercRangeVol(const float *V, unsigned char *mask, int N_V, const float *PercRange, int N_PercRange,
                         float *PercRangeVal, int *iPercRangeVal, int exclude_zeros, int *N_Vmsort);

// The values at two percentiles P[0], P[1] of V (zeros count).  With Vsort
// given it is used as the sorted copy (it is freed on failure!); otherwise
// a new sorted copy is made.  P and PercVal may be the same array.  Returns
// the sorted copy (caller owns it), or null.
float *PLIV_PercRange(const float *V, float *Vsort, int N_V, float *PercRange, float *PercRangeVal, int *iPercRangeVal);
// The same in double precision.
double *PLIV_dPercRange(const double *V, double *Vsort, int N_V, double *PercRange, double *PercRangeVal,
                        int *iPercRangeVal);
