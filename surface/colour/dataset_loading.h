// Loading a surface dataset file onto a surface as a colour plane: read it,
// tie it to the surface (or the surface's local domain parent), list it in
// the common dataset list, make or recycle its plane, carry the display
// settings of the plane shown now over to a new plane of the same column
// layout, colour it, and let the viewer refresh.
//
//   if (!PLIV_LoadDsetOntoSO_eng("lh.thick.1D.dset", SO, 1, 1, 1, &plane)) ...
//
// The viewer's part (the controller's current plane, remixing, the
// controller's lists, the other hemisphere, graph datasets) runs through
// PLIV_colour_upcalls().dset_load; without them a load only lists the dataset
// and sets up and colours its plane.
#pragma once

#include "surface/colour/overlay_record.h"
#include "surface/objects/surface_object.h"

typedef struct {
  // The plane the surface controller of SO shows now; null without a
  // controller (a new plane then gets the defaults).
  PLIV_OVERLAYS *(*current_plane)(PLIV_SurfaceObject *SO);
  // Makes `plane` the controller's current plane (when SO has a controller).
  void (*set_current_plane)(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *plane);
  // Remixes and redisplays the object (a surface or another displayable
  // object) and refreshes its controller (dataset list, column menus, and
  // the widgets of `plane` when not null).  False when the remix failed.
  bool (*redisplay)(void *ado, PLIV_OVERLAYS *plane);
  // The surface of the other hemisphere and the matching file name (new
  // text, the caller frees it), or null.
  PLIV_SurfaceObject *(*contralateral_surface)(PLIV_SurfaceObject *SO);
  char *(*contralateral_file)(const char *fname);
  // Opens the controller of SO; false on failure.
  bool (*open_controller)(PLIV_SurfaceObject *SO);
  // Makes the next redisplay switch the drawing context.
  void (*set_redisplay_flag)(void);
  // Turns the controller's opacity fall-off and outline toggles off.
  void (*reset_outline_toggles)(PLIV_SurfaceObject *SO);
  // Sets up a graph dataset (already listed; reload: it was listed before
  // this load) with its plane and display objects; false on failure.
  bool (*load_graph_dset)(const char *fname, PLIV_DSET *dset, int SetupOverlay, int LaunchDisplay, bool reload);
} PLIV_DsetLoadViewerHooks;

// What loading a graph dataset does without a viewer: "Graph datasets are
// not displayed in this program: FILE stays listed without a plane."; true
// when no plane was asked for (SetupOverlay 0).
bool PLIV_LoadGraphDsetWithoutViewer(const char *fname, PLIV_DSET *dset, int SetupOverlay, int LaunchDisplay,
                                     bool reload);

// True when the old plane's display settings may go to the new plane: the
// same plane, or two planes whose datasets have the same columns and
// column types.  False for null planes or planes without a dataset.
bool PLIV_PreserveOverlaySettings(const PLIV_OVERLAYS *old_plane, const PLIV_OVERLAYS *new_plane);

// The colour map the dataset carries joins the colour database (built
// first when missing) under its name without extension, and the dataset
// names it in "SRT_use_this_cmap".  True, also when it carries none; false
// after a message.
bool PLIV_Insert_Cmap_of_Dset(PLIV_DSET *dset);

// Display settings of a new plane ov of dset: those of cur (the plane shown
// now, when PLIV_PreserveOverlaySettings allows it), else the defaults
// (opacity 1, shown, brightness 0.8, first column for intensity, threshold
// and brightness, intensity range the first column's, symmetric with
// SymIrange); the dataset's "SRT_use_this_cmap" names the map when present.
void PLIV_SettleNewPlaneDisplay(PLIV_OVERLAYS *ov, PLIV_OVERLAYS *cur, PLIV_DSET *dset);

// Loads the dataset file onto SO.  SetupOverlay 0 only lists the dataset,
// > 0 sets up a foreground plane, < 0 a background plane; with
// MakeOverlayCurrent the plane becomes the controller's current plane;
// with LaunchDisplay the viewer redisplays.  A dataset that names another
// mesh is refused (unless PLIV_AlwaysAssignSurface is yes and its node
// indices fit); one that does not fit SO is tried on SO's local domain
// parent, which then takes the plane.  A reload (same dataset listed)
// recycles the existing plane with every setting.  *OverlayOut (when
// given) receives the plane, or null when none was set up.  True on
// success; false after a message (the dataset is freed when it could not
// be listed, or taken out of the list again when its plane could not be
// made or attached).
bool PLIV_LoadDsetOntoSO_eng(const char *fname, PLIV_SurfaceObject *SO, int SetupOverlay, int MakeOverlayCurrent,
                             int LaunchDisplay, PLIV_OVERLAYS **OverlayOut);

// Loads the file onto SO as a current foreground plane with redisplay,
// then the matching file onto the surface of the other hemisphere when the
// viewer knows one.  True when the load onto SO succeeded (the other
// hemisphere's failure is reported, not returned).
bool PLIV_LoadDsetOntoSO(const char *fname, PLIV_SurfaceObject *SO);
