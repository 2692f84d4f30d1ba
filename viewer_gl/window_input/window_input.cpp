/*
 * Adapts the viewer library's own functions to the signatures the input hooks ask for and installs
 * them. The small functions below add the missing arguments, such as the global object list and
 * its length, which are read at each call and so follow later changes to that list.
 */
#include "viewer_gl/window_input/window_input.h"

#include "viewer/input/pointer_dispatch.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/display_objects.h"
#include "viewer_gl/controllers/application_end.h"
#include "viewer_gl/input/pointer_input.h"
#include "viewer_gl/windows/state_switching.h"
#include "viewer_gl/windows/viewer_window.h"

namespace {

// The key's widget is the drawing area; without one, the viewer's shell.
void close_viewer(PLIV_SurfaceViewer *sv, PLIV_Widget w, void *client_data, void *call_data) {
  if (w == nullptr && sv != nullptr && sv->X != nullptr) w = sv->X->TOPLEVEL;
  PLIV_ButtClose_pushed(w, client_data, call_data);
}

void quit() { PLIV_quit_application(); }

bool switch_state(PLIV_SurfaceViewer *sv, int istate, const char *group) {
  return PLIV_SwitchState(PLIVg_DOv, PLIVg_N_DOv, sv, istate, group);
}

int zoom_key(PLIV_SurfaceViewer *sv, const char *key) { return PLIV_Z_Key(sv, key, "interactive"); }

// The increment is written whether or not the mode is on, and a caller that needs just the mode
// may pass null.
bool clip_plane_mode(float *scroll_inc) {
  const PLIV_ClipPlaneState *s = PLIV_clip_planes();
  if (scroll_inc != nullptr) *scroll_inc = s->scroll_inc;
  return s->clippingPlaneMode != 0;
}

bool clip_plane_scroll(float offset) {
  PLIV_ClipPlane_Tilt(0, -1, 0, 0, 0, 0, offset);
  return true;
}

}  // namespace

void PLIV_install_window_input(void) {
  // Both hook sets are copied, changed and put back whole, so members not assigned here keep the
  // answers they already had.
  PLIV_KeyWindowHooks keys = PLIV_key_window();
  keys.close_viewer = close_viewer;
  keys.quit = quit;
  keys.new_viewer = PLIV_X_SurfaceViewer_Create;
  keys.switch_state = switch_state;
  PLIV_install_key_window(keys);
  PLIV_PointerInputHooks h = PLIV_pointer_input_hooks();
  h.zoom_key = zoom_key;
  h.clip_plane_mode = clip_plane_mode;
  h.clip_plane_scroll = clip_plane_scroll;
  PLIV_install_pointer_input(h);
  PLIV_install_viewer_input_hooks({.input = PLIV_input});
}
