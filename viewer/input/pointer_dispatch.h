// The pointer input of a viewer window, without the window system: button
// presses, releases and drags become trackball rotation, rotation about
// the screen axis, prying, translation, zoom, selection (picking), ROI
// drawing, mask resizing and wheel steps.  The window code turns each X
// event into a PLIV_InputEvent and hands it here with the viewer.
//
// Alt means Mod1 only: NumLock (Mod2) and the XKB group bit never make a
// click an Alt click.
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/input/event_recording.h"
#include "viewer/surface_viewer.h"

// What the dispatcher needs of the window, drawing and key code.  Each
// member starts with a headless default, which does what its comment says.
// The flush of the pick buffers is the picking records' own
// (PLIV_PickBufferHooks, viewer/records/pick_result.h).
typedef struct {
  // Fills sv->Pick0, Pick1 and PickPix for window pixel (x, y); false on
  // failure.  Default: no selection line (picks fail with a message).
  bool (*selection_line)(PLIV_SurfaceViewer *sv, int x, int y);
  // Asks for a redraw later / redraws now.  Default: no redraw.
  void (*post_redisplay)(PLIV_SurfaceViewer *sv);
  void (*redisplay_now)(PLIV_SurfaceViewer *sv);
  // The zoom key ("z" in, "Z" out) for wheel steps; 0 on failure.
  // Default: the wheel does not zoom ("Failed in key func.").
  int (*zoom_key)(PLIV_SurfaceViewer *sv, const char *key);
  // Prying of hemispheres; false when nothing was done.  Default: no
  // prying, and no normals recomputed (nor the picture redrawn).
  bool (*apply_prying)(PLIV_SurfaceViewer *sv, const float values[3]);
  bool (*reset_prying)(PLIV_SurfaceViewer *sv);
  bool (*recompute_prying_normals)(PLIV_SurfaceViewer *sv);
  // Draws the pick buffer anew when the view changed (true), and projects
  // N world points to window coordinates (x, y from the top, depth).
  // Default: both fail, so nothing is picked by colour id.
  bool (*refresh_pick_buffer)(PLIV_SurfaceViewer *sv);
  bool (*world_to_screen)(PLIV_SurfaceViewer *sv, int N, const float *world, float *screen);
  // Shows the pick buffer with the pick pixel marked.  Default: nothing.
  void (*show_pick_buffer)(PLIV_SurfaceViewer *sv);
  // Scrolls the selected clipping plane by offset.
  bool (*clip_plane_scroll)(float offset);
  // True while clipping-plane mode is on, and the scroll step.  Default:
  // off, so wheel steps with Alt never scroll planes.
  bool (*clip_plane_mode)(float *scroll_inc);
  // Rings the bell.  Default: silent.
  void (*bell)(PLIV_SurfaceViewer *sv);
  // After a selection: true when the mask controller's page is the shown
  // page of the shared controller window; and the refresh of the parameter
  // fields of an object's controller.  Default: neither is refreshed.
  bool (*mask_page_shown)(void);
  void (*init_controller_params)(void *ado);
} PLIV_PointerInputHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_PointerInputHooks &PLIV_pointer_input_hooks(void);
void PLIV_install_pointer_input(const PLIV_PointerInputHooks &hooks);
using PLIV_PointerInputHooksScope =
    ORNU_UpcallScope<PLIV_PointerInputHooks, PLIV_pointer_input_hooks, PLIV_install_pointer_input>;

// Handles one pointer event of sv (types 4 press, 5 release, 6 motion;
// other types are ignored).  The event must already be recorded in
// PLIVg_CF's LastEvent (PLIV_RecordEvent).
void PLIV_PointerEvent(PLIV_SurfaceViewer *sv, const PLIV_InputEvent *e);

// A press less than PLIV_DOUBLE_CLICK_MS (event_recording.h) after the
// previous press (any button, wheel included) is a double click.
// Whether the last press was a double click.
bool PLIV_LastPressWasDoubleClick(void);
// Clears the press and motion memory (tests, a new session).
void PLIV_ResetPointerState(void);
