// Elements that describe a surface to the volume viewer, so that it can draw
// the surface's outlines on its slices:
//   "PLIV_ixyz"          N_Node rows: node index (int), x, y, z (floats)
//   "PLIV_node_normals"  N_Node rows: normal x, y, z (floats)
//   "PLIV_ijk"           N_FaceSet rows: node indices I, J, K (ints)
// each with "surface_idcode", "surface_label", "local_domain_parent_ID" and
// "local_domain_parent", the volume parent's identity ("volume_idcode", ...)
// first when the surface has one, and for nodes and triangles the surface
// list (.spec) file's name and directory ("surface_specfile_name", "_path", "Unknown"
// when not known).  The caller frees each element with NI_free_element.
#pragma once

#include "markup/ni_element.h"

struct PLIV_SurfaceObject;

// The node element; null after "Error %s: Null SO." or "No nodes in SO.".
NI_element *PLIV_makeNI_SurfIXYZ(const PLIV_SurfaceObject *SO);
// Adds offset (3 floats) to x, y and z of every row of a "PLIV_ixyz"
// layout.  False, changing nothing, for null arguments or an element that
// has not exactly four columns (int, then three floats) or no rows.
bool PLIV_offset_NI_SurfIXYZ(NI_element *nel, const float *offset);
// The normals element; null after "Null SO.", "No nodes in SO." or "No
// normals in SO.".
NI_element *PLIV_makeNI_SurfINORM(const PLIV_SurfaceObject *SO);
// The triangle element; null after "Null SO." or "No FaceSets in SO.".
NI_element *PLIV_makeNI_SurfIJK(const PLIV_SurfaceObject *SO);
