// The type words of a surface (geometric type, primary and secondary
// anatomical structure, topological type) and the conversion between a
// surface and its markup form (SO->aSO: the "SurfaceObject" group with the
// elements "Node_XYZ", "Mesh_IJK", "Node_Normals" and "Coord_System"), and
// the guesses of a surface's side, anatomical correctness and sphere
// parameters from its file names and its markup form.
//
//   const char *topo = PLIV_SO_TopologicalType(SO);   // "Closed", "Open", ...
#pragma once

#include "markup/ni_element.h"
#include "surface/objects/surface_object.h"

// The words below are the markup form's own attribute texts when the
// surface has one (possibly null), else constants; callers never free them.
// "Spherical" for isSphere 1, else "Unknown".
const char *PLIV_SO_GeometricType(const PLIV_SurfaceObject *SO);
// Stores the guessed side in SO->Side when it is 0 or less, then
// "CortexRightAndLeft" (1), "CortexLeft" (2), "CortexRight" (3) or "Unknown".
const char *PLIV_SO_AnatomicalStructurePrimary(PLIV_SurfaceObject *SO);
// "Pial" when State, Label or the file part of Name holds "pial" (any
// case), else "GrayWhite" when one holds "smoothwm" or "white", else
// "Unknown".
const char *PLIV_SO_AnatomicalStructureSecondary(const PLIV_SurfaceObject *SO);
// From the edge list: "Closed" when every edge has two triangles, "Open"
// when some edge has one, "Not_2_Manifold" when some has three or more,
// "Unknown" without an edge list.
const char *PLIV_SO_TopologicalType(const PLIV_SurfaceObject *SO);

// With ngrp given: moves the node, triangle and normal columns of the group
// *ngrp into a surface that has none, makes the group the surface's markup
// form (*ngrp becomes null: the surface owns it), moves the nodes by the
// group's transform ("inxformspace" says whether it was applied), guesses
// side, sphere parameters and anatomical correctness, and sets State to
// "GeometricType.AnatomicalStructureSecondary".  The counts and dimensions
// in the group are checked against its columns (three floats per node,
// three node indices inside the nodes per triangle) before anything moves;
// on refusal the group stays the caller's and the surface is unchanged.
// With ngrp null: gives the surface a new markup form with columns sized
// for its nodes, triangles and normals, the type words, counts, two fresh
// identifiers and the identity transform; "aSO already exists." when it
// has one.  False after a message on failure (silently for a null surface
// or a null group behind ngrp).
bool PLIV_MergeOrnuSO_In_PlivSO(NI_group **ngrp, PLIV_SurfaceObject *SO);
// Writes the 4 x 4 identity into the group's "Coord_System" element (made,
// with one double column of 16 rows, when missing) and sets its
// "dataspace" and "xformspace" to "NIFTI_XFORM_UNKNOWN".  Null does
// nothing.  Always true.
bool PLIV_OrnuSO_SetIdentityCoordSystem(NI_group *ngr);

// The side a surface's file names (or its GIFTI metadata) tell: 0 no side,
// 1 both (GIFTI metadata only), 2 left, 3 right.
int PLIV_GuessSide(const PLIV_SurfaceObject *SO);
// 'Y' when the surface's file names (or GIFTI geometric type) say it is
// anatomically correct, 'N' when not, 0 when its type gives no rule.
char PLIV_GuessAnatCorrect(const PLIV_SurfaceObject *SO);
// Decides whether SO is a sphere and, when it is, sets SphereCenter and
// SphereRadius and isSphere 1; otherwise isSphere 0.  tol is the allowed
// spread of node distances in percent of the radius (negative: 0.2).
// Measures the bounding box when it is missing.  True when the decision
// was made; false, isSphere unchanged, for a flat surface (EmbedDim 1 or
// 2), a null one, or after "Failed to set dims!" or "Failed to guess at
// spheriosity.".
bool PLIV_SetSphereParams(PLIV_SurfaceObject *SO, float tol);
