// Centres of the voxels of a volume object in world space, from a linear
// voxel index (i + nx j + nx ny k) or an (i, j, k) triple, through the
// index-to-coordinate matrix of its first volume element.
#pragma once

#include "surface/objects/volume_objects.h"

// Writes the centre into xyz (zeros first).  A usable triple (all >= 0)
// wins over the index.  False for a null object, a negative index without
// triple, an index at or past the voxel count, a voxel outside the grid,
// and after "Need output pointer" (no xyz) or "no valid ijk_to_dicom_real"
// (no dataset, grid or volume element).
bool PLIV_VO_PointXYZ_eng(PLIV_VolumeObject *VO, int node, const int *IJK, float *xyz);
// The same into xyz, or into the next of ten rotating slots when xyz is
// null; returns the buffer used whatever the engine says.
float *PLIV_VO_PointXYZ(PLIV_VolumeObject *VO, int node, const int *IJK, float *xyz);
