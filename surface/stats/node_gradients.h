// Local average gradients of node data and the local extrema they help
// find: per node the mean signed difference quotient towards its first
// neighbours (optionally as a percentage of the local or global mean), the
// same for every numeric column of a surface dataset, ranked local maxima,
// minima or absolute extrema with geodesic suppression, and the growing of
// one cluster from a seed through geodesic neighbourhoods.
//
//   float **d = PLIV_CalcNeighbDist(SO);
//   float *g = PLIV_AvgGradient(SO, d, values, nullptr, 0, 0);   // free(g)
//   PLIV_DSET *ext = PLIV_DsetExtrema(SO, d, dset, nullptr, nullptr, 0, 10.0f, 0, 0, 1, "ext.1D");
//   PLIV_free2D(d, SO->FN->N_Node); PLIV_FreeDset(ext);
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/objects/surface_object.h"

// Gradient of values (one float per node) at every node: the mean of
// (v[i] - v[m]) / dists[i][k] over the first neighbours m in the mask (0
// for a node outside the mask or with none).  mask (byte per node, or null)
// loses its zero-valued nodes when mask_zeros is set.  Mode 0 plain; 1 x
// 100 / local mean (a local mean of 0 gives the division's infinite or
// NaN result); 2 / (global mean / 100); other modes
// print "Bad normalization option" and stay plain.  New array of N_Node
// floats (caller frees), or null after "NULL input", "Failed to allocate"
// or a neighbour row that describes another node.
float *PLIV_AvgGradient(const PLIV_SurfaceObject *SO, float **dists, const float *values, unsigned char *mask,
                        unsigned char mask_zeros, int normalize);

// A new "Node_Bucket" dataset "AvgGradient" (caller owns) with the input's
// node indices and one "Generic_Float" column "D[label]" of gradients per
// numeric column of din, written on the rows of nodes in the effective
// mask (the caller's mask, which loses the nodes without a row, or the
// nodes with a row).  dists null: computed here.  Null after a message.
PLIV_DSET *PLIV_DsetAvgGradient(PLIV_SurfaceObject *SO, float **dists, PLIV_DSET *din, unsigned char *mask,
                                unsigned char mask_zeros, int normalize);

// Ranked local extrema of every numeric column of din: nodes visited from
// the largest value (dir 1 "max", -1 "min") or absolute value (dir 0
// "ext") down; one passing the value and gradient thresholds (gradients of
// gdset's same column, or percent-of-local-mean gradients computed here)
// gets the next rank and suppresses every node within geodesic distance r.
// gdset's first column forms the effective mask as din's does.
// A new "Node_Bucket" dataset "Extrema" (caller owns) of "Generic_Int"
// rank columns "max[label]" etc.  With report (a path) writes the comma
// separated report there; an existing file is replaced only when
// overwriting is allowed.  Null after a message (also "Bad news for dir
// %d\n" and, when a node is accepted, "Not ready to deal with negative r"
// for r <= 0).
PLIV_DSET *PLIV_DsetExtrema(PLIV_SurfaceObject *SO, float **dists, PLIV_DSET *din, PLIV_DSET *gdset,
                            unsigned char *mask, unsigned char mask_zeros, float r, float thresh, float gthresh,
                            int dir, const char *report);

// The cluster grown breadth first from node dothisnode through geodesic
// neighbourhoods of radius opt->MinDistance (or -MinDistance rings) over
// the non-zero entries of ToBeAssigned (joined nodes are set to 0 and
// *N_TobeAssigned counted down).  A new record (PLIV_FreeClustDatum), or
// null after a message.  Progress dots on standard error while
// opt->Update != 0 (a negative step is made positive in opt).
PLIV_CLUST_DATUM *PLIV_Build_Cluster_From_Node_Extrema(int dothisnode, float *ToBeAssigned, int *N_TobeAssigned,
                                                       const float *NodeArea, const PLIV_SurfaceObject *SO,
                                                       PLIV_Brenlow_Opt *opt);
