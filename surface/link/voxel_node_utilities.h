// Voxel services of the surface tools: the nearest surface node of every
// voxel of a volume parent's grid, the outer skin of a volume, and the
// plain release callback handed to lists.  Voxel arrays are indexed
// i + nx * (j + ny * k).
#pragma once

#include "dataset/records.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"

// For every voxel of VP's grid, the index of the surface node nearest to
// the voxel centre (DICOM millimetres, the nodes' space) into closest[]
// and, when dist is given, the distance into dist[]; -1 in both for voxels
// outside the mask (when given) and for voxels whose centre cannot be
// converted.  Of equally distant nodes the first wins.  The arrays hold
// nx * ny * nz entries and belong to the caller.  False for missing input
// (with "NULL input") or a volume parent whose orientation codes are bad.
bool PLIV_ClosestNodeToVoxels(const PLIV_SurfaceObject *SO, const PLIV_VOLPAR *VP, int *closest, float *dist,
                              const unsigned char *mask, int verb);
// Marks, along every line of voxels in x, y and z and from both of its
// ends, the first voxel whose value exceeds thresh.  fvec holds one value
// per voxel of dset's grid; *N_skin counts the ends at which a voxel was
// found.  A new byte array the caller frees, or null for missing input or
// when memory runs out.
unsigned char *PLIV_isSkin(const THD_3DIM_DATASET *dset, const float *fvec, double thresh, int *N_skin);
