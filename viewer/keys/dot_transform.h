// The seed-correlation ("Dot") transform that the D key attaches to the
// dataset of the focus surface's current colour plane: one output dataset
// and colour plane per parent (the dataset, and its contralateral twin when
// one is loaded) holding the correlation of every node's series with the
// selected node's, and a node-selection callback that recomputes the
// outputs for each newly selected node while the transform is active.
// Both sides of each correlation are the detrended, band-passed, unit
// length series of the dataset's preprocessed copy, made once per dataset.
//
//   if (PLIV_DotKey_Transform(sv, "interactive") == 0) ...  // first press builds, later ones toggle
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "viewer/surface_viewer.h"

// The D key's transform step for viewer sv: builds the transform on the
// first press for a dataset, switches it off and on at later presses.
// Returns 1 when done or when there is nothing to do (no selected node,
// fewer than 3 values per node: a warning), 0 after an error (no surface in
// focus, no dataset on the current plane, or a failed step; what was made
// before the failing step stays).  Messages of an interactive call are also
// logged with a pop-up.
int PLIV_DotKey_Transform(PLIV_SurfaceViewer *sv, const char *callmode);

// The seed of node (a node index) of dset: its row in the preprocessed copy
// for the options opts, as a new array of *n doubles (caller frees).  Null
// after a message when the node has no row or the copy can't be made.
double *PLIV_DotSeedSeries(PLIV_DSET *dset, int node, NI_element *opts, int *n);

// The node-selection callback of the transform (data: its PLIV_Callback).
// The seed is the "ts_vec" series handed over with the event when there is
// one, else the selected node's preprocessed series in the parent whose
// output the selection was made on; every output is recomputed, its plane
// colours marked stale, and it joins the save list as
// "seed_<node><L|R>.DOT.<series file>".  Errors are reported; nothing is
// changed after a failed check.
void PLIV_dot_product_CB(void *callback);
