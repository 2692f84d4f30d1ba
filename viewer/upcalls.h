// The routines through which the viewer state calls the viewer's window,
// drawing, controller and dialog code, in one table.  That code comes with
// later issues and installs what it answers in its own start-up; a member
// nobody installed is null and the viewer state does what a run without
// windows does, as the comment of each member says.
//
//   PLIV_ViewerUpcalls u = PLIV_viewer_upcalls();
//   u.run_key_handler = run;
//   PLIV_install_viewer_upcalls(u);
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/callbacks.h"
#include "viewer/colour/colour_lists.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/input/key_dispatch.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/keys/key_window.h"
#include "viewer/controllers/object_controller.h"
#include "viewer/engine/text_window_commands.h"
#include "viewer/view/standard_views.h"
#include "viewer/view/transforms.h"
#include "viewer/view/view_states.h"

typedef struct {
  // ---- objects (view_states.h, standard_views.h, colour_lists.h) ----
  // What pointer input needs of the window, drawing and intersection code
  // (viewer/input/pointer_dispatch.h).  Unset: no selection line, no
  // redraw, nothing but surfaces is picked, the wheel does not zoom.
  PLIV_PointerInputHooks pointer_input;
  // What brush strokes need of the window and the draw-ROI window
  // (viewer/input/brush_strokes.h).  Unset: strokes are not drawn, new
  // ROIs get automatic labels, no colour planes are rebuilt.
  PLIV_BrushStrokeHooks brush_strokes;
  // Runs the key handler that a key press chose (viewer/input/key_dispatch.h).
  // Unset: key presses call no handler.
  PLIV_KeyHandlerRunner run_key_handler;
  // View state, group and anatomical correctness of an object by its
  // index.  Unset: the answers of the surface fields.
  PLIV_ObjectStateHooks object_states;
  // Variant name of an abstract object.  Unset: no object has a variant.
  PLIV_ADO_variant_source ado_variant;
  // The graph dataset that a graph link draws.  Unset: no link has one.
  PLIV_GraphLinkDatasetSource graph_link_dataset;

  // ---- controllers and callbacks (object_controller.h, callbacks.h) ----
  // Makers and releasers of a controller's fields and its graph lookups.
  // Unset: fields are not made, graphs not found.
  PLIV_SurfContParts surf_cont_parts;
  // Whether a controller's window is on the screen (PLIV_ADO_Cont_Window).
  // Unset: no controller window is.
  bool (*controller_on_screen)(const PLIV_X_SurfCont *cont);
  // The last page number of the shared controller notebook, which bounds
  // the controllers counted for one shared window (PLIV_ADOs_WithSurfCont).
  // Unset: no limit.
  int (*shared_notebook_last_page)(void);
  // The text of the widget-help registry (new, caller frees), for the
  // common-fields report.  Unset or null: the report shows "NULL".
  char *(*widget_help_text)(void);
  // Refreshes a callback's target surface after a run.  Unset: the target
  // is not refreshed.
  PLIV_CallbackRefreshRoutine callback_refresh;

  // ---- transforms (transforms.h) ----
  // Creating, raising and refreshing a transform's window.  Unset: the
  // transform has no window.
  PLIV_XformWindowRoutine xform_create_window;
  PLIV_XformWindowRoutine xform_raise_window;
  PLIV_XformWindowRoutine xform_initialize_window;
  // Makes the preprocessed copy of a parent dataset for "dotopts".  Unset:
  // no copy can be had.
  PLIV_DotPreprocessRoutine dot_preprocess;

  // ---- text windows (engine/text_window_commands.h) ----
  // Making, filling and raising the help, log and where-am-I windows, and
  // the help texts.  Unset: no window opens.
  PLIV_TextWindowOps text_windows;

  // ---- keyboard commands (keys/key_window.h) ----
  // Redraws, bell, dialogs, GL state, momentum and snapshots of the keys.
  // Unset: each is skipped (no dialog opens; a question counts as no).
  PLIV_KeyWindowHooks keys;
} PLIV_ViewerUpcalls;

// The table in force; the reference stays valid for the whole run.
const PLIV_ViewerUpcalls &PLIV_viewer_upcalls(void);

// Installs a copy of table as the table in force (every member).
void PLIV_install_viewer_upcalls(const PLIV_ViewerUpcalls &table);

using PLIV_ViewerUpcallScope = ORNU_UpcallScope<PLIV_ViewerUpcalls, PLIV_viewer_upcalls, PLIV_install_viewer_upcalls>;
