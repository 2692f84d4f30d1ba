// Volume datasets made from a closed triangulated surface on the grid of a
// given dataset: a mask of the voxels on and inside the surface, and
// volumes of signed distances (mm) from voxel centres to the surface.
// Nodes are in DICOM millimetres; the caller frees every dataset returned
// (THD_free_dataset).  Surfaces that must be closed are refused when their
// edge list shows a border.
#pragma once

#include "dataset/records.h"
#include "surface/objects/surface_object.h"

// One short sub-brick (prefix "PLIV_MaskizeSurface", anatomical bucket)
// holding the voxel codes of the finder `method`: 1 fast (2 or 4 for
// voxels the surface crosses, the centre outside or inside, 6 inside),
// 2 slow (1 in the bounding box of the nodes, 2 centre inside the surface).
// Null for null input (no message), or after a message for another method,
// an open surface, or when no voxel is found.
THD_3DIM_DATASET *PLIV_MaskizeSurface(PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset, int method);

// Signed distances (positive on side 2, the side away from the nearest
// triangle's normal, or codes at or above `inside_thr`) at the voxels chosen
// by `mask` (nonzero bytes), by `voxcodes` (nonzero shorts) or, with
// neither, at every voxel; 0 elsewhere.  One float sub-brick, prefix
// "Tolvaret".  Null after a message when both mask and codes are given,
// normals are needed but missing, or the computation fails.
THD_3DIM_DATASET *PLIV_VoxelToSurfaceDistances(PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset,
                                               const unsigned char *mask, const short *voxcodes, short inside_thr);

// Distances stored as one scaled short sub-brick at the voxels of `mask`
// when given, else of `automask`: 0 every voxel, 1 the fast finder's
// voxels, 2 the slow finder's (inside positive, rest of the box negative),
// 3 the bounding box of the nodes.  Null for null input (no message), or
// after a message for another choice, an open surface where the inside is
// needed, or a failed computation.
THD_3DIM_DATASET *PLIV_VoxelizeSurface(PLIV_SurfaceObject *SO, THD_3DIM_DATASET *dset, int automask,
                                       const unsigned char *mask);
