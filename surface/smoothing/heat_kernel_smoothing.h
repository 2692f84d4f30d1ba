// Iterative smoothing of node data over first neighbours with the weight
// tables of surface/smoothing/heat_kernel_weights.h, built beforehand and only read
// here.  Passes alternate between a work buffer and the result buffer, each
// pass reading only the previous pass's values.
//
// Rule A (heat-kernel tables): new v(n) = w0 v(n) + sum w(j+1) v(j); under a
// mask, a node in the mask sums its own and its contributing neighbours'
// terms (every neighbour, or with `strict` only those in the mask) and
// divides by the weights used; nodes outside the mask keep their values.
// Rule B (cotangent tables): new v(n) = v(n) + s sum c(j) (v(j) - v(n)),
// s = FWHM^2 / (16 N_iter ln 2), then clamped to the range of the
// contributing neighbours' values.
//
// Value arrays hold N_Node x vpn floats column after column (d_order 2;
// row order 1 is refused).  Dataset forms smooth every numeric data column
// in place, reading it in node order (0 for nodes without a row, which never
// take part) and writing back only the rows of nodes in the working mask.
// A result with NaN or infinite values is written with a warning.
//
// Link settings cs (or null): while sending is on, the values of the first
// column go to the running viewer before the first pass and after every
// pass (surface/smoothing/smoothing_link.h); the 07 and 05 dataset forms
// send their last counted pass whatever the link's send-every-k-th count.
//
//   double **w = PLIV_Chung_Smooth_Weights_07(SO, sigma);
//   int n = 10; double fwhm = -1;
//   PLIV_Chung_Smooth_07_dset(SO, w, &n, &fwhm, dset, nullptr, nullptr, 0);
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/link/link_streams.h"
#include "surface/objects/surface_object.h"

// Most passes of a column in FWHM mode.
#define PLIV_SMOOTH_MAX_FWHM_PASSES 3001

// Rule A in double precision on the numeric columns of dset.  Count mode
// (*N_iter >= 0): exactly *N_iter passes per column.  FWHM mode (*N_iter <
// 0): each column is smoothed until its estimated FWHM (edges counted once)
// exceeds *FWHM, at most PLIV_SMOOTH_MAX_FWHM_PASSES passes; a column already
// above it gets none.  *N_iter receives the passes of the last column.  The
// caller's mask (or null) is copied, never changed.  False after a message:
// both a count >= 1 and a target > 0, null inputs, no neighbours, no
// numeric column, an empty working mask ("Empty mask, nothing to do"), a
// failed write ("Failed to update dset's values"), or a column that did not
// reach the target within the pass bound (its smoothed values are kept).
// Columns done before a failure stay smoothed.
bool PLIV_Chung_Smooth_07_dset(PLIV_SurfaceObject *SO, double **wgt, int *N_iter, double *FWHM, PLIV_DSET *dset,
                               PLIV_COMM_STRUCT *cs, const unsigned char *nmask, unsigned char strict);

// Rule A in single precision on an array (even N_iter >= 2).  Returns
// fout_final_user when given (it must not be fin_orig), else a new array the
// caller frees; fin_orig is never changed.  Null after a message (odd count,
// null inputs, vpn < 1, bad d_order, no memory); null silently for N_iter <
// 1.
float *PLIV_Chung_Smooth_05(PLIV_SurfaceObject *SO, float **wgt, int N_iter, const float *fin_orig, int vpn,
                            int d_order, float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask,
                            unsigned char strict);

// Rule B in single precision on an array, with cotangent weights and the
// step factor of FWHM; otherwise as PLIV_Chung_Smooth_05.
float *PLIV_Chung_Smooth(PLIV_SurfaceObject *SO, float **wgt, int N_iter, float FWHM, const float *fin_orig, int vpn,
                         int d_order, float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask,
                         unsigned char strict);

// Rule B on the numeric columns of dset (even N_iter).  Nodes without a row
// are cleared in the caller's mask in place; a mask left empty ends the call
// with a warning and true, nothing written.  False after a message as for
// the other dataset forms.
bool PLIV_Chung_Smooth_dset(PLIV_SurfaceObject *SO, float **wgt, int N_iter, float FWHM, PLIV_DSET *dset,
                            PLIV_COMM_STRUCT *cs, unsigned char *nmask, unsigned char strict);

// Rule A in single precision on the numeric columns of dset, N_iter >= 0
// passes (odd allowed).  The _signle_ form copies the caller's mask; the
// _Pre_07_ form clears nodes without a row in the caller's mask in place
// (a mask left empty: warning, true, nothing written).
bool PLIV_Chung_Smooth_05_signle_dset(PLIV_SurfaceObject *SO, float **wgt, int N_iter, PLIV_DSET *dset,
                                      PLIV_COMM_STRUCT *cs, const unsigned char *nmask, unsigned char strict);
bool PLIV_Chung_Smooth_05_Pre_07_dset(PLIV_SurfaceObject *SO, float **wgt, int N_iter, PLIV_DSET *dset,
                                      PLIV_COMM_STRUCT *cs, unsigned char *nmask, unsigned char strict);

// Retired: prints "Bad news in tennis shoes. Don't use me no more." and
// returns -1.
int PLIV_Chung_Smooth_05_N_iter(void);
