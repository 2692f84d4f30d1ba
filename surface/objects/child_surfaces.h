// Surfaces derived from a parent surface: a new node list, a new triangle
// list or both, with what depends on them recomputed, either in a new
// surface (the child) or in the parent itself.
//
//   PLIV_SurfaceObject *child = PLIV_CreateChildSO(SO, xyz, SO->N_Node, nullptr, 0, 0);
#pragma once

#include "surface/objects/surface_object.h"

// Per axis the maximum, minimum and mean of the nodes into MaxDims, MinDims
// and Center, then aMinDims (smallest minimum) and aMaxDims (largest
// maximum), as PLIV_NewSO measures them.  False for a surface without nodes.
bool PLIV_SO_MeasureBounds(PLIV_SurfaceObject *SO);

// A surface from parent with NodeList (N_Node x parent's NodeDim floats)
// and/or FaceSetList (N_FaceSet x parent's FaceSetDim indices) in place of
// the parent's; each given array is taken over by the result.
//  - replace 0: a new surface, the parent unchanged.  What is not given is
//    copied from the parent; given nodes have their bounds measured, given
//    triangles their edge list and member face sets.  The child gets a
//    fresh identifier, the parent's LocalDomainParentID and the label "cp."
//    followed by the parent's; nothing else is inherited.
//  - replace 1: the parent's nodes are replaced (bounds measured) and the
//    parent is returned; no arrays at all gives "Nothing to do" and the
//    parent back with its drawing views refreshed.
// Normals are always recomputed (node-outside-triangles notice silenced)
// and the drawing views point at the result's arrays.
// Null for a null parent, a node count other than the parent's ("Not ready
// for partial node lists."), triangles given for a target that has
// triangles ("Should not be here"), a triangle index outside the nodes, or
// no memory ("Failed to allocate.").  Every refusal is decided before
// anything changes: on null the parent is as it was and the given arrays
// stay the caller's.
PLIV_SurfaceObject *PLIV_CreateChildSO(PLIV_SurfaceObject *parent, float *NodeList, int N_Node, int *FaceSetList,
                                       int N_FaceSet, int replace);
