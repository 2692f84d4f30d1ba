// The routines through which the viewer state calls the viewer's window,
// drawing, controller and dialog code, in one table.  That code comes with
// later issues and installs what it answers in its own start-up; a member
// nobody installed is null and the viewer state does what a run without
// windows does, as the comment of each member says.  The routines
// PLIV_set_viewer_query_hooks, PLIV_set_viewer_parts and the like install
// one member each.
//
//   PLIV_ViewerUpcalls u = PLIV_viewer_upcalls();
//   u.gl_look_at = look_at;
//   PLIV_install_viewer_upcalls(u);
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/view/standard_views.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_title.h"

typedef struct {
  // ---- viewers (surface_viewer.h, viewer_lookups.h, viewer_title.h) ----
  // Makers and releasers of a viewer's widget parts.  Unset: the parts are
  // not made, and present ones are left.
  PLIV_ViewerParts parts;
  // Whether an object is drawn in a viewer and whether its controller is
  // up.  Unset: nothing is visible and no controller is open.
  PLIV_ViewerQueryHooks queries;
  // Shell title, cursor and port bloc of a viewer window.  Unset: titles
  // and cursors are kept in the record only; no port bloc.
  PLIV_ViewerWindowHooks window;
  // gluLookAt(eye, centre, up) when a viewer goes home.  Unset: the call
  // is skipped.
  PLIV_GL_LookAt_hook gl_look_at;

  // ---- objects (pick_result_lists.h, surface_bound_objects.h,
  //      view_states.h, standard_views.h, colour_lists.h) ----
  // Applying a pick result and the window depth of a picked point.  Unset:
  // nothing is applied and no point is placed.
  PLIV_PickResultHooks pick_results;
  // The ROI drawing window's current ROI and switch list.  Unset: no ROI
  // is current and no list is open.
  PLIV_DrawROIWindowHooks draw_roi_window;
  // Repaints the ROI colour planes of SO from the drawn ROIs of dov; false
  // on failure.  Unset: no plane is repainted (not a failure).
  bool (*paint_roi_planes)(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_dov);
  // Shows plane of SO in the colour-plane window.  Unset: no window.
  void (*init_colour_plane_window)(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *plane);
  // Fills the colour-plane controls of the controller of ado (a surface,
  // tract, volume, mask or graph object) for plane and makes plane its
  // current one (PLIV_InitializeColPlaneShell); 1 when filled.  Unset: no
  // controls to fill.
  int (*init_colour_plane_shell)(void *ado, PLIV_OVERLAYS *plane);
  // Refreshes the controllers of the surfaces related to ado that show the
  // same plane as its controller (PLIV_UpdateColPlaneShellAsNeeded); false
  // on failure.  Unset: no controllers to refresh.
  bool (*update_colour_plane_shells)(void *ado);
  // Switches viewer sv to its state s of group (PLIV_SwitchState): the
  // objects of dov shown in it change; false on failure.  Unset: the
  // viewer record takes the state's index and name and nothing is redrawn.
  bool (*switch_state)(PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv, int s, const char *group);
  // Switches viewer sv to group (PLIV_SwitchGroups): the state of the
  // group's first surface, every shown viewer sent home and redrawn, the
  // title refreshed; false on failure.  Unset: the viewer takes the name
  // and index of the group only (PLIV_AdoptSurfGroup).
  bool (*switch_groups)(PLIV_SurfaceViewer *sv, const char *group);
  // Rebuilds the plane-switch list of the controller of ado and shows it
  // (PLIV_RefreshDsetList).  Unset: no list window to refresh.
  void (*refresh_dset_list)(void *ado);
  // Fills the value fields (DataTable) of the controller of ado with the
  // values at its selection (PLIV_UpdateNodeValField); 0 when they could
  // not be filled.  Unset: the fields are not refreshed, and the values at
  // the selection are read from the dataset instead of the fields.
  int (*refresh_node_val_field)(void *ado);
  // The mask controller's settings that the tract drawing reads: the mask
  // expression in use (null: every mask, "or"), and the tract-length window
  // (true with *min and *max when its toggle is on).  Unset: no
  // controller, the masks' "or" and no length window.
  const char *(*tract_mask_expression)(void);
  bool (*tract_length_window)(float *min, float *max);
} PLIV_ViewerUpcalls;

// The table in force; the reference stays valid for the whole run.
const PLIV_ViewerUpcalls &PLIV_viewer_upcalls(void);

// Installs a copy of table as the table in force (every member).
void PLIV_install_viewer_upcalls(const PLIV_ViewerUpcalls &table);

using PLIV_ViewerUpcallScope = ORNU_UpcallScope<PLIV_ViewerUpcalls, PLIV_viewer_upcalls, PLIV_install_viewer_upcalls>;
