// FWHM of node data on a triangulated surface, as the width at half maximum
// of a Gaussian spatial autocorrelation estimated from the differences of
// the values at the two ends of every mesh edge, for one field or for
// columns of a surface dataset; and the two process-wide switches of the
// estimators.
//
//   float fwhm = PLIV_estimate_FWHM_1dif(SO, values, mask, 1);
//   if (fwhm < 0) ... no estimate
//
// Messages go to standard error under the heads "--     Error", "oo
// Warning" and "++     Notice" with the module name PLIV_GeomComp.
#pragma once

#include "surface/surface_dataset.h"
#include "surface/surface_object.h"

// The slice-wise switch.  The slice-wise estimator is not part of this
// library yet: with the switch set, PLIV_estimate_dset_FWHM_1dif refuses.
void PLIV_FWHM_set_slicewise(int v);
int PLIV_FWHM_get_slicewise(void);
// The debug switch: the estimator writes its pairs and summary to the file
// "PLIV_estimate_FWHM_1dif" in the working directory (an existing file is
// replaced only when overwriting is allowed; otherwise no file is written).
void PLIV_FWHM_set_debug(int v);
int PLIV_FWHM_get_debug(void);

// FWHM of fim (one float per node) over the nodes of mask (byte per node,
// non-zero in; null: every node), counting every edge once when nodup is
// non-zero, else once from each end.  Missing edge list, neighbours, member
// face sets or triangle areas are computed and kept on the surface.
// Returns the FWHM in the surface's length unit, 0 when the data look like
// unsmoothed noise, -1 on failure or when no estimate is possible (fewer
// than 9 masked nodes, constant data, fewer than 36 differences; data with
// NaN or infinite values, after an error).
float PLIV_estimate_FWHM_1dif(PLIV_SurfaceObject *SO, const float *fim, const unsigned char *mask, int nodup);

// One estimate per listed column (icols, N_icols) of dset, in a new array
// the caller frees; a column without estimate holds -1 (or 0).  mask (or
// null) is the caller's node mask; nodes without a row in the dataset are
// cleared in it, in place.  Null after a message on failure, for an empty
// mask ("Empty mask, nothing to do") and with the slice-wise switch set.
float *PLIV_estimate_dset_FWHM_1dif(PLIV_SurfaceObject *SO, const PLIV_DSET *dset, const int *icols, int N_icols,
                                    unsigned char *mask, int nodup);

