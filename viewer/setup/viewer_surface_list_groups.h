// A viewer's current group and the view states a .spec file gives it:
// adopting a group by name or from a surface, and building the viewer's
// view states with their member lists from the objects of a vector.
#pragma once

#include "surface/loading/surface_list_file.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// The viewer's current group becomes the group named gname (null: "ANY") /
// the surface's Group: iCurGroup gets its index in PLIVg_CF's list in any
// case, CurGroupName a copy of the name.  False, CurGroupName left as it
// was, after "Bad, unexpected error.\nGroup was not found" (logged) when
// the name is not in the list, or for a null viewer or surface.
bool PLIV_AdoptGroup(PLIV_SurfaceViewer *sv, const char *gname);
bool PLIV_AdoptSurfGroup(PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO);
// Builds sv's view states and their member lists from dov: every surface of
// the .spec file's one group, and every volume, tract, graph link, mask
// and domain object (with the state, group and anatomical flag the object
// state hooks give), joins the state of its state name and group, which is
// appended to sv when missing.  Member lists are rebuilt from the objects
// (members a state had before are replaced).  view_option is accepted for
// the callers' sake and unused.  False after a logged error for a
// .spec file without exactly one group ("A surface list file is to have 1 and
// only 1 group in it"), an object without state or group, or when memory
// runs out; states added before stay.
bool PLIV_RegisterSpecSO(const PLIV_SurfSpecFile *spec, PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov,
                         int view_option);
