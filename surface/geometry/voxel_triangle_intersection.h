// Voxels of a volume grid crossed by each triangle of a surface, with the
// triangle's plane function at each voxel, and the volume that keeps per
// voxel the crossing value of smallest magnitude.
//
//   PLIV_VTI *vti = PLIV_CreateVTI(SO->N_FaceSet, nullptr);
//   if (PLIV_GetVoxelsIntersectingTriangle(SO, vp, nullptr, vti)) { ... }
//   vti = PLIV_FreeVTI(vti);
#pragma once

#include "dataset/records.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"

// Crossings per listed triangle; position t of every per-triangle array
// belongs to triangle TriIndex[t].  The record owns all its arrays.
typedef struct {
  int N_Tri;            // number of listed triangles
  int *TriIndex;        // N_Tri rows of the surface's FaceSetList
  int *N_HitVoxels;     // per triangle: voxels crossing it (0 until filled)
  int **HitVoxels;      // per triangle: 1-D voxel indices i + nx (j + ny k), in the order found
  float **HitDistance;  // per triangle: plane value at each voxel times the grid's handedness
} PLIV_VTI;

// A new record for N triangles: TriIndex a copy of `TriIndex` or 0 .. N-1
// when null; no hits yet.  Null after a logged message for N < 1 ("Nothing
// to do !") or when memory runs out.  Release with PLIV_FreeVTI.
PLIV_VTI *PLIV_CreateVTI(int N, const int *TriIndex);

// Releases the record and everything it owns; null is ignored.  Returns null.
PLIV_VTI *PLIV_FreeVTI(PLIV_VTI *vti);

// Writes the voxels (i, j, k) of the box [boxmin, boxmax] (each axis from
// the minimum truncated toward zero to the ceiling of the maximum, k
// outermost, i innermost) into voxelsijk, three ints per voxel.  *N_in is
// the capacity in voxels (0: no limit) on entry and the number written on
// return.  Returns 1; 0 after a message for a null buffer or when the
// capacity is reached (the voxels written so far stay).
int PLIV_VoxelsInBox(int *voxelsijk, int *N_in, const float *boxmin, const float *boxmax);

// Fills vti (made by PLIV_CreateVTI) with the voxels of VolPar's grid that
// each listed triangle crosses (unit cubes centred on whole voxel indices).
// NodeIJKlist, when given, holds the nodes already in voxel index units and
// must lie inside the grid; otherwise NodeList is converted.  Returns vti,
// or null after a message (wrong dimensions, uninitialised record, nodes
// outside the grid, failed conversion, no memory); lists stored before a
// failure stay in vti.
PLIV_VTI *PLIV_GetVoxelsIntersectingTriangle(const PLIV_SurfaceObject *SO, const PLIV_VOLPAR *VolPar,
                                             const float *NodeIJKlist, PLIV_VTI *vti);

// A new one-sub-brick short dataset on the grid of `dset` (prefix
// "PLIV_SurfaceIntersectionVolume", label "minIJKdistance", scaled) holding
// at each voxel crossed by the surface the crossing value of smallest
// magnitude, 0 elsewhere.  The caller frees it (THD_free_dataset).  Null
// after a message on failure.
THD_3DIM_DATASET *PLIV_SurfaceIntersectionVolume(const PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset);
