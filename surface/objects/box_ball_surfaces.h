// Boxes and balls as ordinary surfaces, each node with a permanent colour,
// for drawing masks and markers like any surface.
//
//   float hw[3] = {1, 2, 3}, c[3] = {10, 0, 0};
//   PLIV_SurfaceObject *box = PLIV_box_surface(hw, c, nullptr, 1);
//   ...
//   PLIV_Free_Surface_Object(box);
#pragma once

#include "surface/objects/surface_object.h"

// One surface holding n axis-aligned boxes: box i has half-widths hw[3i..],
// centre cen[3i..] (null: the origin) and, when col is given, the colour
// col[4i..] (RGBA) on its eight nodes.  The caller's half-widths are fixed
// in place first: a first half-width of 0 becomes 0.5; a second of 0 or less
// makes the second and third equal to the first.  Box i owns nodes 8i..8i+7
// (the unit-cube corners (0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,1) (1,0,1)
// (1,1,1) (0,1,1) mapped onto the box) and triangles 12i..12i+11.  Built by
// PLIV_NewSO with default options (edge list, member face sets, normals,
// bounds, identifier), normdir 1.  Null after a message for n < 1, null
// half-widths, or no memory.  The caller frees it.
PLIV_SurfaceObject *PLIV_box_surface(float *hw, const float *cen, const float *col, int n);
// One cube of edge length ed around cen (null: the origin), no colours; an
// edge of 0 gives a cube of edge 1.
PLIV_SurfaceObject *PLIV_cube_surface(float ed, const float *cen);
// A ball of radius hw[0] (hw[1], hw[2] ignored) around cen (null: the
// origin): a linearly subdivided icosahedron of depth 5 (252 nodes, 500
// triangles) with its nodes on the sphere, normals recomputed, every node
// coloured col (RGBA) when given, normdir 1.  Null after "Not ready for
// n_obj != 1" when n is not 1, after "Failed to create sphere SO!" when the
// sphere cannot be built (a negative radius goes to the sphere builder),
// and after "Bad ball radius" for a non-finite radius or null hw.  The
// caller frees it.
PLIV_SurfaceObject *PLIV_ball_surface(const float *hw, const float *cen, const float *col, int n);
