// The surface as one markup group "SurfaceObject", the form in which a
// surface travels between programs: header attributes (type, identifier
// codes, labels, kind, side, state, anatomical flag, embedding dimension,
// creating file type, normal direction), the identifier codes of the
// elements that hold its parts, and up to three data elements: node
// coordinates "NewNode_XYZ", triangles "NewMesh_IJK" and the volume parent
// "SurfaceVolumeParent".  The one-character text "~" marks an empty value.
//
//   NI_group *ngr = PLIV_SO2zarlSO(SO, "NodeList, FaceSetList, VolPar", 1);
//   ... send it ...
//   PLIV_SurfaceObject *copy = PLIV_zarlSO2SO(ngr);   // null after a message
//   NI_free_element(ngr);
#pragma once

#include "markup/ni_element.h"

struct PLIV_SurfaceObject;

// A new group (caller frees with NI_free_element) for the surface.  Each
// option word ("NodeList", "FaceSetList", "facenormals", "NodeNormals",
// "PolyArea", "EdgeList", "MemberFace", "NodeNeighb", "VolPar") is looked
// for as a case-sensitive substring of optlist; null names every word.
// limited 0 writes all nine element-identifier attributes; otherwise only
// those the list names and never "PLIV_Ornu_Parent_Vol_ID".  Element codes
// missing from the surface are derived from its identifier and stored in
// it.  Null after a logged error (null surface, failed element).
NI_group *PLIV_SO2zarlSO(PLIV_SurfaceObject *SO, const char *optlist, int limited);

// True when the group is not null and is named exactly "SurfaceObject".
bool PLIV_iszarlSO(const NI_group *ngr);

// A new surface (caller frees with PLIV_Free_Surface_Object) from a group:
// header attributes, node and triangle elements, volume parent.  The group
// stays the caller's; "Group_ID" and the member-face and first-neighbour
// identifier attributes may be set on it.  Null after a message for a
// missing or unknown "Object_Type", a failed element, missing coordinates
// or triangles, or a triangle naming a node outside 0..N_Node-1.
PLIV_SurfaceObject *PLIV_zarlSO2SO(NI_group *ngr);
