// FWHM of node data on a triangulated surface, as the width at half maximum
// of a Gaussian spatial autocorrelation estimated from the differences of
// the values at the two ends of every mesh edge (first-difference
// estimator) or of values interpolated at consecutive crossings of three
// axis-parallel slicings of the surface (slice-wise estimator), for one
// field or for columns of a surface dataset; and the two process-wide
// switches of the estimators.
//
//   float fwhm = PLIV_estimate_FWHM_1dif(SO, values, mask, 1);
//   if (fwhm < 0) ... no estimate
//
// Messages go to standard error under the heads "--     Error", "oo
// Warning" and "++     Notice" with the module name PLIV_GeomComp.
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// The slice-wise switch: with it set, PLIV_estimate_dset_FWHM_1dif uses
// the slice-wise estimator.
void PLIV_FWHM_set_slicewise(int v);
int PLIV_FWHM_get_slicewise(void);
// The debug switch: the estimators write their pairs and summaries to the
// file of their own name ("PLIV_estimate_FWHM_1dif",
// "PLIV_estimate_slice_FWHM_1dif") in the working directory (an existing file is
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

// Slice-wise FWHM of fim over mask (null: every node): the surface is cut
// by planes perpendicular to x, y and z, AvgLe apart, through its Center
// (PLIV_SliceAlongPlane), unless the caller gives the three strip lists in
// strips (left as they were).  Along every strip, consecutive crossings
// (the last with the first on a closed strip) whose four edge nodes are in
// the mask give one difference of the linearly interpolated values, a
// distance |P2 - P1| apart.  Returns the mean of the three estimates and
// copies them into fwhm_xyz (or null), or -1 (fwhm_xyz untouched) when any
// cut gives -1, after a message on failure, and silently for too few data
// as the first-difference estimator.  The int argument is ignored.
float PLIV_estimate_slice_FWHM_1dif(PLIV_SurfaceObject *SO, const float *fim, const unsigned char *mask, int unused,
                                    float *fwhm_xyz, DList **strips);

// One estimate per listed column (icols, N_icols) of dset, in a new array
// the caller frees; a column without estimate holds -1 (or 0).  mask (or
// null) is the caller's node mask; nodes without a row in the dataset are
// cleared in it, in place.  Null after a message on failure, for an empty
// mask ("Empty mask, nothing to do").  With the slice-wise switch set the
// slice-wise estimator is used (nodup is then not read).
float *PLIV_estimate_dset_FWHM_1dif(PLIV_SurfaceObject *SO, PLIV_DSET *dset, const int *icols, int N_icols,
                                    unsigned char *mask, int nodup);
