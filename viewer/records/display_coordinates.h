// Applying and undoing the visual transforms of a surface (its VisX0 chain
// in place on NodeList, its VisX chain on a private copy that is swapped
// into NodeList only while the surface is drawn or picked), the transform
// of an axis box, and the text report of a transform record.
//
//   PLIV_ApplyVisXform(SO, "VisX", 1, 1);   // copy, transform, normals follow
//   PLIV_VisX_Pointers4Display(SO, 1);      // ... draw ...
//   PLIV_VisX_Pointers4Display(SO, 0);
//   PLIV_ApplyVisXform(SO, "VisX", 0, 1);   // drop the copy; NodeList never moved
#pragma once

#include "surface/objects/axis_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"

// fordisp true: swaps the transformed copy of VisX into NodeList (keeping
// the untransformed list in NodeList_swp) when VisX is applied; false
// (after "You should never have this. Coordinate swapping...") when a swap
// is already in place.  fordisp false: puts NodeList_swp back.  Both then
// point the three glar_ drawing pointers at NodeList, NodeNormList and
// FaceNormList.  False for a null surface.
bool PLIV_VisX_Pointers4Display(PLIV_SurfaceObject *SO, int fordisp);

// Applies (direction 1) or undoes (0) the chain named which ("VisX0" or
// "VisX"); other directions do nothing.  Applying twice or undoing an
// unapplied chain does nothing.  VisX0 changes NodeList and then the
// dimensions and mesh axis; VisX works on XformedCoords (undoing only frees
// the copy).  recompute_norm non-zero recomputes the normals from the
// coordinates shown.  False after an error for a null surface or name, a
// bad name, no memory or a chain that fails; Applied then keeps its value.
bool PLIV_ApplyVisXform(PLIV_SurfaceObject *SO, const char *which, int direction, int recompute_norm);

// Replaces the surface's face and node normals by new ones from NodeList
// and points the drawing pointers at them (the notice about nodes in no
// triangle is silenced).
void PLIV_RecomputeDisplayNormals(PLIV_SurfaceObject *SO);

// Transforms the axis' Center and the box of its BR corners by the 4x4
// row-major matrix (or its inverse), into out or, with null, the axis
// itself.  False for a null axis.
bool PLIV_XformAxis(PLIV_Axis *Ax, const double M[4][4], int inverse, PLIV_Axis *out);

// A new text (caller frees) describing the record: a head line with the
// number of transforms, Applied and XformedCoords, then one block per
// transform.  title may be null.
char *PLIV_VisX_Info(const PLIV_VisXform *VisX, int N_Node, const char *title);
