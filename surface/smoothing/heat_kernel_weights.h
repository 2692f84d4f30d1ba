// Smoothing weights of node data over first neighbours, built once per
// surface and kernel width and then applied in every smoothing pass.
//
// Heat-kernel table (PLIV_Chung_Smooth_Weights_07): N_Node row pointers,
// row n a separate block of FN->N_Neighb[n] + 1 doubles; entry 0 weighs node
// n itself, entry j + 1 its neighbour FN->FirstNeighb[n][j].  Rows are
// exp(-d^2 / (2 sigma^2)) normalised to sum 1.  One pass of a consumer is
//   new(n) = row[0] * v(n) + sum_j row[j + 1] * v(FirstNeighb[n][j]).
// Release with PLIV_free2D(table, SO->N_Node).
//
//   double **w = PLIV_Chung_Smooth_Weights_07(SO, sigma);
//   ...
//   PLIV_free2D(w, SO->N_Node);
//
// Nodes whose neighbours add nothing usable to their own weight (sum of the
// kernel values below 1 + 1e-8) are warned about on standard error (first
// one in full, then a count); the table is still complete.
#pragma once

#include "surface/objects/surface_object.h"

// The double-precision heat-kernel table for kernel width sigma (surface
// length units; below 1e-5 the width 1.0 is used).  The caller owns it.
// Null after "Null SO", "Null SO->FN" (both logged errors), a neighbour
// table that does not cover the nodes, or, when memory runs out, "Failed to
// allocate for wgt &/|dist &/|kern" (critical).
double **PLIV_Chung_Smooth_Weights_07(PLIV_SurfaceObject *SO, double sigma);

// The same weights in single precision (distances, sums and quotients in
// float), as a PLIV_allocate2D matrix of N_Node rows of N_Neighb_max + 1
// zero-filled floats.  Failures as above.  Both names give the same table.
float **PLIV_Chung_Smooth_Weights_05_Pre_07(PLIV_SurfaceObject *SO, float sigma);
float **PLIV_Chung_Smooth_Weights_05_single(PLIV_SurfaceObject *SO, float sigma);

// Cotangent weights (no kernel width): a PLIV_allocate2D matrix of N_Node
// rows of N_Neighb_max floats, entry j of row n weighing neighbour
// FirstNeighb[n][j] as (cot of the two angles opposite edge n-j) / (area of
// the fan of n); no entry for the node itself, rows do not sum to 1, nodes
// without neighbours keep zeros.  Needs rings whose consecutive entries form
// triangles with the node.  Null after "Null SO", "Null SO->FN" or "Failed
// to allocate for wgt &/|coord_nbr &/|cotan".
float **PLIV_Chung_Smooth_Weights(PLIV_SurfaceObject *SO);
