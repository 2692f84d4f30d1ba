// The voxels of a volume grid inside a closed triangulated surface: a fast
// method that marks the voxels nodes and triangles touch and floods the
// inside from a seed found by ray casting, and a slow reference method that
// casts one ray from every voxel of the surface's bounding box.  Node
// coordinates are DICOM-order millimetres; the grid is a volume parent's.
//
//   int n = 0;
//   short *v = PLIV_FindVoxelsInSurface(SO, VP, &n, 0, nullptr);
//   ...   // v[i] == 6: inside; 2, 4: crossed; 3: node; 1: outer shell
//   std::free(v);
#pragma once

#include "dataset/records.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"

// Fast method.  Returns nx*ny*nz shorts in linear-index order (caller
// frees): 0 outside, 1 outer shell, 2 crossed with the centre on the
// positive side of the triangle's plane, 3 holds a node, 4 crossed with the
// centre on the negative side, 6 inside (flood fill and gap fill-in).
// `hole_fill` < 0 skips the fill, 0 floods only, > 0 adds one gap fill-in
// pass of that width, limited to the non-zero voxels of sub-brick 0 of
// `fill_limit` when given (same grid).  *N_in: the voxels marked by nodes and
// triangles.  Null after a message: wrong dimensions, nodes outside the
// grid, no memory, no inside seed, or a flood fill that reaches nothing.
short *PLIV_FindVoxelsInSurface(PLIV_SurfaceObject *SO, PLIV_VOLPAR *VolPar, int *N_in, int hole_fill,
                                THD_3DIM_DATASET *fill_limit);

// The engine of the fast method.  NodeIJKlist: the nodes in voxel index
// units (checked to lie inside the grid), or null to convert NodeList.
// *N_in is added to.  Same result and failures.
short *PLIV_SurfGridIntersect(PLIV_SurfaceObject *SO, const float *NodeIJKlist, PLIV_VOLPAR *VolPar, int *N_in,
                              int hole_fill, THD_3DIM_DATASET *fill_limit);

// Slow method: 0 outside the nodes' bounding box, 1 inside it, 2 inside
// the surface (a ray toward +i crosses it an odd number of times); with
// `boxonly` non-zero only 0 and 1.  *N_in: voxels of value 2, or of the
// box with `boxonly`.  New array (caller frees) or null after a message.
short *PLIV_FindVoxelsInSurface_SLOW(PLIV_SurfaceObject *SO, PLIV_VOLPAR *VolPar, int *N_in, int boxonly);
