// A viewer's current group and the view states a .spec file gives it:
// adopting a group by name or from a surface, and building the viewer's
// view states with their member lists from the objects of a vector.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/loading/surface_list_file.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// The viewer's current group becomes the surface's Group, as
// PLIV_AdoptGroup (viewer/surface_viewer.h) does for a group's name.
bool PLIV_AdoptSurfGroup(PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO);

// Switching a viewer's state and group with what is shown in it; the
// window code installs them.
typedef struct {
  // Switches viewer sv to its state s of group (PLIV_SwitchState): the
  // objects of dov shown in it change; false on failure.  Headless: the
  // viewer record takes the state's index and name and nothing is redrawn.
  bool (*switch_state)(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, int s, const char *group);
  // Switches viewer sv to group (PLIV_SwitchGroups): the state of the
  // group's first surface, every shown viewer sent home and redrawn, the
  // title refreshed; false on failure.  Headless: the viewer takes the name
  // and index of the group only, as PLIV_AdoptSurfGroup.
  bool (*switch_groups)(PLIV_SurfaceViewer *sv, const char *group);
} PLIV_ViewerSwitches;
// Installs the routines (copied); a null routine puts
// back the headless one.
void PLIV_install_viewer_switches(const PLIV_ViewerSwitches &switches);
const PLIV_ViewerSwitches &PLIV_viewer_switches(void);  // the record in force
using PLIV_ViewerSwitchesScope =
    ORNU_UpcallScope<PLIV_ViewerSwitches, PLIV_viewer_switches, PLIV_install_viewer_switches>;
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
