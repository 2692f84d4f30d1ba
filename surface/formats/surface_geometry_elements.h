// A surface's geometry as markup data elements: node coordinates
// ("NewNode_XYZ" / "Node_XYZ": 3 x N_Node rows, one float column), triangles
// ("NewMesh_IJK" / "Mesh_IJK": 3 x N_FaceSet rows, one int column) and the
// volume parent ("SurfaceVolumeParent": attributes only).  Every element
// carries "self_idcode", "domain_parent_idcode" (the surface's identifier)
// and "geometry_parent_idcode" ("~"); "~" stands for an absent value.
//
//   NI_element *nel = PLIV_NodeXYZ2NodeXYZ_nel(SO, SO->NodeList, 0, PLIV_NEW_NODE_XYZ);
//   ... NI_free_element(nel);
//   if (!PLIV_NodeXYZ_nel2NodeXYZ(SO2, nel)) ...;
#pragma once

#include "markup/ni_element.h"

struct PLIV_SurfaceObject;
struct PLIV_VolPar;

// The triangle element (type 13 or 14) of list (3 x N_FaceSet ints, copied);
// "self_idcode" is the surface's facesetlist_idcode_str (a new code when it
// has none).  Null for a wrong type ("Bad dtype for this function!"),
// FaceSetDim other than 3, or a set skip flag (silently).  Caller frees.
NI_element *PLIV_Mesh_IJK2Mesh_IJK_nel(PLIV_SurfaceObject *SO, const int *list, unsigned char skip, int type);
// Puts the element's triangles into the surface (in place when the count
// matches, else a new FaceSetList).  False after a logged error for a wrong
// element, a "domain_parent_idcode" that differs from the surface's
// identifier, "Mesh_Dim" other than 3, a row count that is not a multiple
// of 3, or a column that is not one int column of that many rows.
bool PLIV_Mesh_IJK_nel2Mesh_IJK(PLIV_SurfaceObject *SO, const NI_element *nel);

// The node element (type 10 or 11) of list (3 x N_Node floats, copied).
NI_element *PLIV_NodeXYZ2NodeXYZ_nel(PLIV_SurfaceObject *SO, const float *list, unsigned char skip, int type);
// Puts the element's coordinates into the surface; false after a logged
// error (wrong element, "Node_Dim" other than 3, parent mismatch, rows not
// a multiple of 3, missing or mistyped column).
bool PLIV_NodeXYZ_nel2NodeXYZ(PLIV_SurfaceObject *SO, const NI_element *nel);

// The volume-parent element (type 17) of VP, which is given an identifier
// code when it has none.  Null after a logged error.
NI_element *PLIV_SOVolPar2VolPar_nel(PLIV_SurfaceObject *SO, PLIV_VolPar *VP, int type);
// Gives the surface (which must have no volume parent) a new one from the
// element's attributes.  False after a logged error.
bool PLIV_VolPar_nel2SOVolPar(PLIV_SurfaceObject *SO, const NI_element *nel);
