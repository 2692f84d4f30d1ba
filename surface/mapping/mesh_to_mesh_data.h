// Carrying values over a mesh-to-mesh mapping: each mapped mesh-1 entry
// takes the weighted sum of the values at its listed mesh-2 nodes (or the
// value at the first listed node only), for a block of values or for every
// column of a surface dataset.
//
//   float *v1 = PLIV_M2M_interpolate(M2M, v2, 1, M2M->M2_N_Nodes, 2, 0);
//   PLIV_DSET *std = PLIV_morphDsetToStd(dset_on_m2, M2M, 0);
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/mapping/mesh_to_mesh_maps.h"

// A new block of NC x M1Nn floats (the caller frees it).  order 1: values
// node-major (node k, column c at k*NC + c; output j*NC + c); order 2:
// column-major (c*R + k; output c*M1Nn + j).  Entries without neighbours
// get 0.  Null after a message for null input, a bad order, a node index
// of the mapping outside the R (order 2) or M2_N_Nodes (order 1) rows, or
// a failed allocation.
float *PLIV_M2M_interpolate(const PLIV_M2M_STRUCT *M2M, const float *far_data, int ncol, int nrow, int dtord,
                            int useClosest);
// A new dataset with M1_N_Nodes rows on mesh 1: node index column M1n, then
// every (numeric, single-typed) column of dset carried over as floats, with
// its label and column type; "TR", the label table, "COLMS_STATSYM" and
// "FDRCURVE" copied.  Null after a message.
PLIV_DSET *PLIV_morphDsetToStd(PLIV_DSET *dset, const PLIV_M2M_STRUCT *M2M, int useClosest);
