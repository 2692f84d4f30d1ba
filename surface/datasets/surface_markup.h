// A surface as one markup group in the GIFTI surface layout ("SurfaceObject"
// holding "Gifti_Triangle", "Gifti_Pointset" and "Gifti_Normals"), the
// search for a named element or group inside any markup group, and integer
// and real attributes of named elements.
#pragma once

#include "markup/ni_element.h"

// Vector length of the surface group's elements that have no columns yet;
// every user sets the real one (NI_alter_veclen) before adding columns.
#define PLIV_SURFACE_PLACEHOLDER_VECLEN 1

// A new group "SurfaceObject" with the triangle, point-set and normals
// groups below, in that order (caller frees with PLIV_FreeOrnuSurfaceObject).
// Null after a report when a part cannot be made.
NI_group *PLIV_NewOrnuSurfaceObject(void);
// Group "Gifti_Triangle" holding the element "Mesh_IJK" (no columns).
NI_group *PLIV_NewOrnuSurfaceObjectTriangle(void);
// Group "Gifti_Pointset" holding "Node_XYZ" (no columns) and "Coord_System"
// (16 rows, one zero-filled double column: a 4 x 4 transform, row by row).
NI_group *PLIV_NewOrnuSurfaceObjectPointset(void);
// Group "Gifti_Normals" holding "Node_Normals" (no columns).
NI_group *PLIV_NewOrnuSurfaceObjectNormals(void);
// Frees the group with all its parts (null accepted); returns null.
NI_group *PLIV_FreeOrnuSurfaceObject(NI_group *ngr);

// Depth-first search of the group's parts for a data element or group
// named `name`; writes the find into *found (only when something is
// found).  A direct match ends the scan of its own group; a later match at
// an outer level or in a later sub-group replaces an earlier one.
void PLIV_FindNgrNamedElementRec(NI_group *ngr, const char *name, void **found);
// The data element named `name` (owned by the group), or null (also when
// the name belongs to a group).  Null group or name: "NULL input ".
NI_element *PLIV_FindNgrNamedElement(NI_group *ngr, const char *name);
// The data element or group named `name`, or null.
void *PLIV_FindNgrNamedAny(NI_group *ngr, const char *name);

// The text of attribute `attrname` of the element named `elname` (owned by
// the element; "" for an attribute without value), or null.
const char *PLIV_NI_AttrOfNamedElement(NI_group *ngr, const char *elname, const char *attrname);
// The attribute read as an int (0 when absent) / as a double (0.0).
int PLIV_NI_intAttrOfNamedElement(NI_group *ngr, const char *elname, const char *attrname);
double PLIV_NI_doubleAttrOfNamedElement(NI_group *ngr, const char *elname, const char *attrname);
// An attribute of a record read as the base-10 integer (or decimal real)
// at the start of its text; 0 when either argument is missing, the
// attribute is absent or the text does not begin with a number.
int PLIV_NI_get_int(void *nini, const char *attrname);
double PLIV_NI_get_double(void *nini, const char *attrname);
// Sets an attribute to the value formatted "%d" / "%f" (nothing when
// either argument is missing).
void PLIV_NI_set_int(void *nini, const char *attrname, int val);
void PLIV_NI_set_double(void *nini, const char *attrname, double val);
