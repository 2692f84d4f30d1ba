// Depth of points below the top of their shape: nodes of a surface or the
// nonzero voxels of a volume, measured along a principal direction of the
// point set from its higher (in z) end, or below a percentile of the
// voxels' z; masks from a depth threshold or a plane; and a writer of node
// depths.  Voxel coordinates are DICOM millimetres of voxel centres.
// Output pointers that are passed must point to null and receive new
// arrays (malloc'd, the caller frees); a null output pointer means the
// output is not wanted.
#pragma once

#include "dataset/records.h"
#include "surface/geometry/coordinate_pca_projection.h"

// Depths of the N points xyz along the first principal direction (prjdir 6)
// or the one labelled 'Z' (prjdir 9): 0 at the top, growing downward.
// dpth: N floats; cmaskp: N bytes, 1 where the depth is at most maxdepth;
// dmax: depth of the bottom; pcpu: the projection record with the extreme
// nodes.  Returns the number of points in the mask, or -1 after a message
// (bad prjdir, an output pointer not pointing to null, failed projection).
int PLIV_NodeDepth(const float *xyz, int N, int prjdir, float **dpth, unsigned char **cmaskp, float *dmax,
                   float maxdepth, PLIV_PC_XYZ_PROJ **pcpu);

// PLIV_NodeDepth over the nonzero voxels of sub-brick 0; dpth and cmaskp
// are whole-grid arrays, 0 outside the nonzero voxels.  With applymask the
// nonzero voxels deeper than maxdepth are zeroed in sub-brick 0 (float,
// short and byte data; other kinds are reported and left alone).  Returns
// the number of voxels in the depth mask, or -1 after a message.
int PLIV_VoxelDepth(THD_3DIM_DATASET *dset, int prjdir, float **dpth, unsigned char **cmaskp, int applymask,
                    float maxdepth);

// Depth below the z level at `zpercentile` (0 the highest z of the voxels,
// 100 the lowest; values outside are clamped) of the voxels of cmask
// (whole-grid bytes) or, when null, the nonzero voxels of sub-brick 0.
// zmax receives the level; outputs and applymask as PLIV_VoxelDepth.
// Returns the number of voxels within maxdepth of the level, or -1 after a
// message (null dataset, output pointers, no voxel).
int PLIV_VoxelDepth_Z(THD_3DIM_DATASET *dset, const unsigned char *cmask, float **dpth, unsigned char **cmaskp,
                      int applymask, float *zmax, float maxdepth, float zpercentile);

// Keeps the nonzero voxels whose centre satisfies a x + b y + c z >= e for
// plane = (a, b, c, e) in DICOM order; the first three values of `plane`
// are converted in place to the dataset's axis order.  cmaskp receives the
// kept voxels; with applymask the others are zeroed in the dataset.
// Returns the number kept, or -1 after a message.
int PLIV_VoxelPlaneCut(THD_3DIM_DATASET *dset, float *plane, unsigned char **cmaskp, int applymask);

// Writes the node-depth table of the record's N_xyz nodes to
// PREFIX.pcdepth.1D.dset (standard output for a null prefix); an existing
// file is not replaced unless overwriting is allowed.  Returns true; false
// for a null record or depths (no message) or after a message when the
// file cannot be written.
bool PLIV_WriteNodeDepth(const char *prefix, const PLIV_PC_XYZ_PROJ *pcp, const float *dpth, float dmax);
