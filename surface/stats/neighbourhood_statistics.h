// Statistics of surface-dataset values over each node's neighbourhood: the
// mean, mode and number of values within a geodesic radius, and a local
// FWHM estimate over that neighbourhood.  One new "Node_Bucket" dataset
// "LocalStat" holds one column per (statistic, numeric input column).
//
//   int codes[] = {NSTAT_MEAN, NSTAT_FWHM_GEODESIC};
//   PLIV_DSET *out = PLIV_CalculateLocalStats(SO, din, nullptr, 1, 8.0f, nullptr, 2, codes,
//                                             nullptr, -1, nullptr);
//   PLIV_FreeDset(out);
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/objects/neighbour_offsets.h"
#include "surface/objects/surface_object.h"

// Statistic codes.
enum PLIV_NSTAT_CODE {
  NSTAT_MEAN = 0,             // "mean_" column: mean of the node and its counted neighbours
  NSTAT_MODE = 9,             // "mean_": most frequent of those values (smallest on ties)
  NSTAT_NUM = 18,             // "mean_": how many values entered the mean
  NSTAT_FWHM_SPHERE = 63,     // "fwhm_": FWHM within a Euclidean ball on the sphere (-1: under 7 nodes)
  NSTAT_FWHM_GEODESIC = -666  // "fwhm_": FWHM over the geodesic neighbourhood
};

// For every node in the effective mask (nmask reduced in place to nodes
// with a row; or the nodes with a row; or every node), the statistics of
// code[0 .. ncode-1] of each numeric column of din over the neighbours
// within rhood (> 0) along the surface (OffS_in, or a table built here).
// strict_mask: neighbours outside the mask do not count.  Rows: the input
// rows of nodes in nmask (all rows without it).  A geodesic FWHM is -1
// when the neighbourhood's area is below the minimum FWHM data area (when
// that is positive).  UseThisDout (or null): a dataset to refill, with the
// input's rows and one column per (code, numeric column); values replace
// its columns in order; one that does not fit is released and the call
// fails.  dnode (a node index, or -1): writes the neighbourhood debug file
// PLIV_Ostrell_node<n>dbg_Col_<label>.1D.dset in the working directory
// (label reduced to letters, digits, '_', '-', '.'; an existing file is
// replaced only when overwriting is allowed) and prints notices.  The
// sphere FWHM needs SOsph, or SO itself when it is a sphere, with SO's node
// count.  With the slice-wise FWHM switch set, the geodesic FWHM uses the
// slice-wise estimator over cuts through SO's Center.  Null after a message
// on failure.
PLIV_DSET *PLIV_CalculateLocalStats(PLIV_SurfaceObject *SO, PLIV_DSET *din, unsigned char *nmask,
                                    unsigned char strict_mask, float rhood, PLIV_NEIGHB_OFFSET *OffS_in, int ncode,
                                    const int *code, PLIV_DSET *UseThisDout, int dnode, PLIV_SurfaceObject *SOsph);

// Writes the debug file of node `node` for output column `label` (see
// above): its neighbours within rhood that pass the mask rule, with
// distance, input value and (with a mask) mask value; count is the number
// of values that entered the output.  Problems are reported, never fatal.
void PLIV_world_stats_node_dbg_f(const PLIV_NEIGHB_OFFSET *OffS, int node, int count, const char *label,
                                 const unsigned char *mask, unsigned char strict_mask, float rhood, const float *fin,
                                 const float *fout);

// The debug file name for node and label, with only letters, digits, '_',
// '-' and '.' kept from the label (new text, caller frees).
char *PLIV_local_stats_debug_name(int node, const char *label);
