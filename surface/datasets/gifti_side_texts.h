// Around the surface-object group that the GIFTI bridge builds for a
// surface ("Node_XYZ", "Mesh_IJK", "Node_Normals", "Coord_System"
// elements): the hemisphere side of an anatomical-structure text and a
// short report of the group.
#pragma once

#include <cstdio>

#include "markup/ni_element.h"

// Side code of an anatomical-structure text: 2 when it holds "Left" only,
// 3 "Right" only, 1 both, 0 neither (case ignored) and for null.  The
// caller's text is trimmed of leading and trailing white space in place.
int PLIV_giiStringToNumSide(char *cc);

// A new text (caller frees) reporting the first 5 nodes, polygons and
// normals of the group and its coordinate transform, after the title when
// given; "NULL Ornu Surface Object\n" for a null group.  Rows whose
// dimension attribute is missing or below 1 are not listed.
char *PLIV_OrnuSurfaceObject_Info(NI_group *aSO, const char *title);
// Writes that report to `out` (null: standard output).
void PLIV_ShowOrnuSurfaceObject(NI_group *aSO, std::FILE *out, const char *title);
