// Intensities along a node normal, inward ("under" the node) and outward
// ("over" it): the minimum and maximum with their distances, the mean of
// the leading run of samples brighter than the threshold `t`, the value at
// the node, and optionally the samples (the "shish") with their voxels.
// Points and directions are DICOM-order millimetres; values come from the
// prepared volume of the options record (`fvec` on the grid of `anat_vol`).
#pragma once

#include "dataset/records.h"
#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

// Samples k = 0 .. ceil(depth / trav_step) at P + s k trav_step D (s = -1
// inward, +1 outward), each at its nearest voxel clamped into the grid; a
// sample outside the grid is used at its clamped voxel and ends the pass.
// Inward (depth `in_depth`): MinMax = {minimum from tm, raised to t2;
// maximum from t over the first half depth only, capped at tm}, MinMax_dist
// their distances (0 when never beaten), Means[1] the run mean.  Outward
// (only when MinMax_over is given, depth `depth_out`): MinMax_over and
// MinMax_over_dist unclamped, Means[0] the value at P, Means[2] the run mean.
// A run mean with no sample above t is not a number.  The optional sample
// and voxel arrays hold at most ShishMax entries and end with -1.  Returns 1.
int PLIV_Find_IminImax(const float *xyz, const float *dir, const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float *MinMax,
                       float *MinMax_dist, float *MinMax_over, float *MinMax_over_dist, float *Means,
                       float *UnderSamples, float *OverSamples, int *UnderVoxels, int *OverVoxels, int ShishMax,
                       float in_depth);

// The capacity of the sample arrays of a fit: trunc(1.2 max(depth_in,
// depth_out) / trav_step); 0 when trav_step is not positive.
int PLIV_ShishMax(const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt);

// The same on `dset` with the step `delta`, depths dist_in and dist_out
// and run-mean threshold `thr` given: values from *fvecp (a slot holding
// null gets sub-brick 0 as floats, owned by the caller).  Minima start at
// 1e6 inward and 1e7 outward, maxima at 0; any sample may set the maximum,
// nothing is clamped; a sample outside the grid ends the pass unused.  The
// sample arrays must hold ceil(depth / delta) + 2 entries; the -1
// terminator is always written.  Returns 1; 0 without a slot, or after
// "Failed to extract brick".
int PLIV_Find_IminImax_2(const float *xyz, const float *dir, THD_3DIM_DATASET *dset, float **fvecp, float delta,
                         float dist_in, float dist_out, float thr, float *MinMax, float *MinMax_dist,
                         float *MinMax_over, float *MinMax_over_dist, float *Means, float *UnderSamples,
                         float *OverSamples, int *UnderVoxels, int *OverVoxels);

// PLIV_Find_IminImax at node ni of SO along its normal, with every sample
// 0 .. N taken at its voxel clamped into the grid (no stop at the edge) and
// the node's incident triangles checked first.  Returns 1; 0 after a
// message for a node out of range or without a proper ring of triangles.
int PLIV_Find_IminImax_Avg(PLIV_SurfaceObject *SO, const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, int ni, float *MinMax,
                           float *MinMax_dist, float *MinMax_over, float *MinMax_over_dist, float *Means,
                           float *UnderSamples, float *OverSamples, int *UnderVoxels, int *OverVoxels, int ShishMax);
