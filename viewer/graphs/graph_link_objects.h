// The graph links of a graph dataset: one object-vector entry per drawing
// variant ("TheShadow", "G3D", "GMATRIX"), made when the dataset is put on
// a surface, found again by dataset and variant, and registered with the
// viewers.
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "viewer/objects/graph_links.h"
#include "viewer/surface_viewer.h"

// A new link of that variant (null: "default") to the dataset, labelled
// "<variant>_DOlink_<dataset label or id code>"; its id code is the
// dataset's own for "TheShadow", else the hash code of the label.  Null
// after "Get your parents" without a dataset or its id code.  Freed with
// PLIV_free_GraphLinkDO.
PLIV_GraphLinkDO *PLIV_Alloc_GraphLinkDO(const char *variant, PLIV_DSET *dset);
// Releases a link; null is ignored.
void PLIV_free_GraphLinkDO(PLIV_GraphLinkDO *GLDO);

// Adds the links "TheShadow", "G3D" and "GMATRIX" of a graph dataset to
// PLIVg_DOv (kind 24, world coordinates).  One variant's failure is
// reported and the others still made: true.  False after "NULL or non
// Graph input" for anything but a graph dataset with its auxiliary record.
bool PLIV_CreateGraphDOs(PLIV_DSET *dset);
// Registers the dataset's links (TheShadow, G3D, GMATRIX, GRELIEF, those
// that exist) with sv, or every viewer when null.  Failures are reported;
// true.  False as PLIV_CreateGraphDOs for a bad dataset.
bool PLIV_RegisterGraphDOs(PLIV_DSET *dset, PLIV_SurfaceViewer *sv);
