// Heat-kernel smoothing of a surface dataset towards a target FWHM, the
// record of the FWHM reached pass by pass, and the repair of runs of equal
// values on neighbouring nodes that nearest-neighbour oversampling leaves.
//
//   double **w = PLIV_Chung_Smooth_Weights_07(SO, sigma);
//   int n = -1; double fwhm = 6.0; float *hist = nullptr;
//   if (PLIV_Chung_Smooth_07_toFWHM_dset(SO, w, &n, &fwhm, dset, nullptr, 1, "geom", &hist))
//     PLIV_WriteSmoothingRecord(SO, hist, n, &sigma, 1, "run");   // run.1D.smrec
//   free(hist); PLIV_free2D(w, SO->N_Node);
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/surface_object.h"

// Most passes of the FWHM mode and most rounds of the tie repair.
#define PLIV_TO_FWHM_MAX_PASSES 3001

// Smooths all numeric columns of dset together, one heat-kernel pass (wgt
// of PLIV_Chung_Smooth_Weights_07) per step, in place.  Count mode
// (*N_iter >= 0): *N_iter passes.  FWHM mode (*N_iter < 0): passes until the
// FWHM mixed over the columns (FWHM_mixmode containing "geom": geometric
// mean, else "arit": arithmetic mean; any case) exceeds *FWHM, at most
// PLIV_TO_FWHM_MAX_PASSES (then a warning, and success).  The caller's mask
// is copied; nodes without a row leave the copy.  On success *N_iter holds
// the passes made and *hist (when hist is given) a new array, owned by the
// caller, of the mixed FWHM before each pass (index = passes made).  False
// after a message: a count and a target both given, null input, no
// neighbours, no numeric column, a mask that leaves no node ("Empty mask,
// nothing to do"), a failed estimate or mix, a failed write.  Columns
// smoothed before a failure stay smoothed.
bool PLIV_Chung_Smooth_07_toFWHM_dset(PLIV_SurfaceObject *SO, double **wgt, int *N_iter, double *FWHM, PLIV_DSET *dset,
                                      const unsigned char *nmask, unsigned char strict, const char *FWHM_mixmode,
                                      float **hist);

// Writes PREFIX.1D.smrec (prefix null: "anonyme"): a comment header with the
// surface label, its average edge length and hist[0], then rows "%d   %f
// %f" of pass number, hist[i] and sigma[0] (constant_sigma) or sigma[i],
// for i = 0 .. Niter.  An existing file is replaced only when overwriting
// is allowed.  False after a message for null input, a surface without
// edge list, an existing file, a name too long or a file that cannot be
// written.
bool PLIV_WriteSmoothingRecord(PLIV_SurfaceObject *SO, const float *hist, int Niter, const double *sigma,
                               int constant_sigma, const char *prefix);

// Breaks up ties (equal values on neighbouring nodes) in column icol of
// dset: each round marks the tied nodes and a ring of neighbours around
// them and smooths every numeric column once on those nodes only, until
// ties number at most 1% of the masked nodes, with a kernel width for a
// target FWHM of twice the average edge length (the kernel fit is not
// scale invariant: on meshes whose edges are much longer than one length
// unit that kernel barely mixes neighbours).  skip_zeros keeps exact zeros
// out of ties and rings.  False after a message when the edge list cannot
// be made, no kernel width can be chosen ("Failed to select sigma\n"), the
// column cannot be read, smoothing fails, or ties are still above 1% after
// PLIV_TO_FWHM_MAX_PASSES rounds (a plateau smoothing cannot break; the
// values smoothed so far stay).
bool PLIV_FixNN_Oversampling(PLIV_SurfaceObject *SO, PLIV_DSET *dset, const unsigned char *mask, int icol,
                             unsigned char skip_zeros);
