// The colour-plane panel of every object controller: filling it for the
// current plane, and the callbacks of its fields, toggles and buttons.  The
// callbacks read one widget, compare with the plane and hand a change to
// the plane setters, which apply it, remix and redraw; the setters and the
// per-kind fillers belong to the colour-mapping modules, which install them
// here (until then, and for a null member: the change is not applied).
//
// Plane field names as other descriptions give them: NodeRadGainFactor =
// NodeRadGain, EdgeThickGainFactor = EdgeThickGain; the tract gray level is
// the tract record's MaskGray.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/colour/overlay_record.h"
#include "viewer_gl/controllers/controller_windows.h"

// The plane setters (from-field flag 1: the change comes from the field,
// which is not written back) and the per-kind panel fillers.  The float
// setters take (object, plane or null, value, from-field flag), as the
// opacity setter is defined.
typedef struct {
  bool (*new_order)(void *ado, PLIV_OVERLAYS *plane, int order, int from_field);
  bool (*new_opacity)(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
  bool (*new_dim_fact)(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
  bool (*new_node_rad_gain)(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
  bool (*new_edge_thick_gain)(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
  bool (*new_alpha_thresh)(void *ado, PLIV_OVERLAYS *plane, float value, int from_field);
  bool (*tract_new_gray)(void *ado, float value, int from_field);
  bool (*show_one_fore)(void *ado, int state);
  bool (*show_bundles)(void *ado, int state);
  bool (*show_uncon)(void *ado, int state);
  // Makes entry `index` of the switch list the object's current plane;
  // default: the plane of that entry becomes current and the panel is
  // filled.
  bool (*select_plane)(void *ado, int index);
} PLIV_ColPlaneSetters;
void PLIV_install_col_plane_setters(const PLIV_ColPlaneSetters &setters);
const PLIV_ColPlaneSetters &PLIV_col_plane_setters(void);  // the record in force
using PLIV_ColPlaneSettersScope =
    ORNU_UpcallScope<PLIV_ColPlaneSetters, PLIV_col_plane_setters, PLIV_install_col_plane_setters>;

// Fills ado's panel for plane by the kind's filler: 1 when filled; 0 after
// "NULL input, what gives?", "No init for a DO that cannot be displayed
// without variant" (graph datasets), "Failed to find dset for gldo %s!!!",
// "Not ready for %s types"; always 0 for CIFTI domains.  An installed
// filler serves in place of the per-kind initialisers below.
int PLIV_InitializeColPlaneShell(void *ado, PLIV_OVERLAYS *plane);

// The per-kind initialisers: they fill the dataset block and the
// colour-mapping block of ado's controller from plane and make plane the
// controller's current plane; a null plane blanks the fields ("-") and
// keeps the current plane.  Before the dataset block is built only the
// plane is recorded.  The colour-mapping block is refreshed once the
// colour bar has its context: hidden for a plane with explicit colours or
// a label dataset, else shown, the bar redrawn, the selectors rebuilt, the
// map chosen and the threshold scale fitted to the threshold column.  No
// recolouring, no redraw of the object.  False after "NULL input, what
// gives?" (no object or controller).
//   _SO: surfaces (labels of the plane and of its parent surface, switch,
//        order, opacity, dim, view mode, the one-only toggle);
//   _GLDO, _TDO, _MDO: graph links, tracts, masks (label, switch);
//   _VO: volumes (as _GLDO, plus the alpha threshold);
//   _CO: multi-domain objects: nothing yet, always false.
bool PLIV_InitializeColPlaneShell_SO(void *ado, PLIV_OVERLAYS *plane);
bool PLIV_InitializeColPlaneShell_GLDO(void *ado, PLIV_OVERLAYS *plane);
bool PLIV_InitializeColPlaneShell_TDO(void *ado, PLIV_OVERLAYS *plane);
bool PLIV_InitializeColPlaneShell_MDO(void *ado, PLIV_OVERLAYS *plane);
bool PLIV_InitializeColPlaneShell_VO(void *ado, PLIV_OVERLAYS *plane);
bool PLIV_InitializeColPlaneShell_CO(void *ado, PLIV_OVERLAYS *plane);
// Refreshes the built controllers of the surfaces related to the surface
// ado at level 1 that show the same plane as ado's controller.  True for
// the kinds with nothing to refresh; false without a controller or after
// "Nothing to do with %s".
bool PLIV_UpdateColPlaneShellAsNeeded(void *ado);
// Makes that refresh the colour-bar operations' refresh of linked
// controllers (after those operations are installed).
void PLIV_install_colour_plane_shell_refresh(void);

// Value callbacks of the arrow fields (data: the object).
void PLIV_cb_ColPlane_NewOrder(void *ado);
void PLIV_cb_ColPlane_NewOpacity(void *ado);
void PLIV_cb_ColPlane_NewDimFact(void *ado);
void PLIV_cb_ColPlane_NewNodeRadGain(void *ado);
void PLIV_cb_ColPlane_NewEdgeThickGain(void *ado);
void PLIV_cb_ColPlane_NewAlphaThresh(void *ado);
void PLIV_cb_Tract_NewGray(void *ado);
// Toggle callbacks (client data: the object).
void PLIV_cb_ColPlaneShowOneFore_toggled(Widget w, XtPointer ado, XtPointer call_data);
// An obsolete toggle callback that nothing registers: it warns
// "Obsolete, do not call me!" and does nothing else.
void PLIV_cb_ColPlaneShow_toggled(Widget w, XtPointer client_data, XtPointer call_data);
void PLIV_cb_GDSET_ShowBundles_toggled(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_GDSET_ShowUncon_toggled(Widget w, XtPointer ado, XtPointer call_data);
// "Dsets": hides the dataset panels of the controller, or shows them again
// (one state for all controllers, hiding first).
void PLIV_cb_ToggleManagementColPlaneWidget(Widget w, XtPointer ado, XtPointer call_data);
// Runs the engine command `command` (a file-dialog opener) with the object
// (vp) and the dialog's parent widget w (ip); failures are printed with
// the calling routine's name.
void PLIV_QueueFileDialogCommand(Widget w, void *ado, int command, const char *routine);
// "Load Dset" and "Load Col": ask the engine to open the file dialog for
// the object ("OpenDsetFileSelection", "OpenColFileSelection").
void PLIV_cb_Dset_Load(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_ColPlane_Load(Widget w, XtPointer ado, XtPointer call_data);
// "Switch Dset": fills the object's switch list with its planes' labels
// and shows it.
void PLIV_cb_SurfCont_SwitchColPlane(Widget w, XtPointer ado, XtPointer call_data);
// Selection and default action of the switch list: the chosen plane
// becomes current; a default action (double click) also closes the list.
void PLIV_cb_SelectSwitchColPlane(Widget w, XtPointer ado, XtPointer call_data);
// Close of the switch list (client data: the list).
void PLIV_cb_CloseSwitchColPlane(Widget w, XtPointer list, XtPointer call_data);
// "Delete": no effect.
void PLIV_cb_ColPlane_Delete(Widget w, XtPointer ado, XtPointer call_data);
// "All Objs.": opens the controller of every object that has none on the
// screen; after more than ten, turns the shared notebook to page 1.
void PLIV_cb_AllConts(Widget w, XtPointer client_data, XtPointer call_data);
