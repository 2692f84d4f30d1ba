// The colour-plane controls of an object's controller: the colour-plane
// window, the controls filled for a plane, the plane-switch list and the
// value fields at the selection.  They belong to the controller windows,
// which install their routines here; the record starts with headless
// routines (no window, no controls: nothing is shown or filled).
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/objects/surface_object.h"

typedef struct {
  // Shows plane of SO in the colour-plane window.
  void (*init_colour_plane_window)(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *plane);
  // Fills the colour-plane controls of the controller of ado (a surface,
  // tract, volume, mask or graph object) for plane and makes plane its
  // current one (PLIV_InitializeColPlaneShell); 1 when filled.  Headless:
  // 0, no controls to fill.
  int (*init_colour_plane_shell)(void *ado, PLIV_OVERLAYS *plane);
  // Refreshes the controllers of the surfaces related to ado that show the
  // same plane as its controller (PLIV_UpdateColPlaneShellAsNeeded); false
  // on failure.  Headless: true, no controllers to refresh.
  bool (*update_colour_plane_shells)(void *ado);
  // Rebuilds the plane-switch list of the controller of ado and shows it
  // (PLIV_RefreshDsetList).
  void (*refresh_dset_list)(void *ado);
  // Rebuilds, when the controller of ado has its column-switch menus, the
  // list of each menu whose list window is shown (intensity, threshold,
  // brightness; PLIV_DsetColSelectList); true when it has the menus.
  // Headless: false, no menus.
  bool (*refresh_column_lists)(void *ado);
  // Fills the value fields (DataTable) of the controller of ado with the
  // values at its selection (PLIV_UpdateNodeValField); 0 when they could
  // not be filled.  Headless: 0, and the values at the selection are read
  // from the dataset instead of the fields.
  int (*refresh_node_val_field)(void *ado);
} PLIV_ColourPlaneControls;

// Installs the routines (copied); a null routine puts
// back the headless one.
void PLIV_install_colour_plane_controls(const PLIV_ColourPlaneControls &controls);
const PLIV_ColourPlaneControls &PLIV_colour_plane_controls(void);  // the record in force
using PLIV_ColourPlaneControlsScope =
    ORNU_UpcallScope<PLIV_ColourPlaneControls, PLIV_colour_plane_controls, PLIV_install_colour_plane_controls>;

// Refreshes the plane-switch list of the controller of ado (refresh_dset_list)
// when it is shown; nothing otherwise or without a window library.
void PLIV_RefreshShownDsetList(void *ado);
