/*
 * Turns the X events of a viewer's GL drawing area into plain PLIV_InputEvent records and passes
 * them on to the key or pointer dispatch. The small functions in the unnamed namespace serve the
 * other direction: installed as hooks, they let the dispatch, pick and brush code reach the window
 * and GL routines without calling them directly. PLIV_install_input_upcalls has to run before
 * those hooks are needed. Both directions share the global viewer list PLIVg_SVv and the common
 * fields PLIVg_CF, and PLIVg_CF is tested for null before use.
 */
#include "viewer_gl/input/pointer_input.h"

#include <cstdio>
#include <cstring>

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>

#include "viewer/common_fields.h"
#include "viewer/input/apply_pick.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/input/event_recording.h"
#include "viewer/keys/key_dispatch.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/records/pick_result.h"
#include "viewer/objects/object_controller.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/glw_area.h"
#include "viewer_gl/surfaces/hemisphere_prying.h"
#include "viewer_gl/render/pick_buffer.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"

namespace {

// The result points into the PLIVg_SVv array, so it holds only as long as that array does. A null
// widget matches no viewer, not even one whose GLXAREA is still null.
PLIV_SurfaceViewer *viewer_of(PLIV_Widget w) {
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].X != nullptr && PLIVg_SVv[i].X->GLXAREA == w && w != nullptr) return &PLIVg_SVv[i];
  return nullptr;
}

// The ends of the line are left in the viewer's own Pick0 and Pick1; the caller gets only the
// success flag.
bool selection_line(PLIV_SurfaceViewer *sv, int x, int y) {
  return PLIV_GetSelectionLine(sv, x, y, sv->Pick0, sv->Pick1, 0, nullptr, nullptr, nullptr);
}
void post_redisplay(PLIV_SurfaceViewer *sv) {
  if (sv->X && sv->X->GLXAREA) PLIV_postRedisplay(sv->X->GLXAREA, nullptr, nullptr);
}
void redisplay_now(PLIV_SurfaceViewer *sv) {
  if (sv->X && sv->X->GLXAREA) PLIV_handleRedisplay(sv->X->GLXAREA);
}
bool apply_prying(PLIV_SurfaceViewer *sv, const float v[3]) { return PLIV_ApplyPrying(sv, v, "mouse", 0); }
void show_pick_buffer(PLIV_SurfaceViewer *sv) { PLIV_MarkPickInBuffer4(sv, 1, nullptr); }
// The result says only that an object was given; it carries nothing about the flush itself.
bool flush_pick_buffer(void *ado) {
  PLIV_FlushPickBufferForDO(ado);
  return ado != nullptr;
}
bool refresh_pick_buffer(PLIV_SurfaceViewer *sv) { return PLIV_PickBuffer(sv, PLIV_PICKBUF_IF_NEEDED, PLIVg_DOv); }
bool world_to_screen(PLIV_SurfaceViewer *sv, int N, const float *world, float *screen) {
  return PLIV_World2ScreenCoordsF(sv, N, world, screen, nullptr, true, true);
}
void bell(PLIV_SurfaceViewer *) {
  // The bell of the first viewer's top-level window.
  if (PLIVg_SVv == nullptr || PLIVg_SVv[0].X == nullptr || PLIVg_SVv[0].X->TOPLEVEL == nullptr) return;
  // XBell takes a percentage relative to the keyboard's base volume, not an absolute one: with a
  // base of 50, this 50 rings at 50 - 25 + 50 = 75.
  XBell(XtDisplay(static_cast<Widget>(PLIVg_SVv[0].X->TOPLEVEL)), 50);
}
void draw_window_line(PLIV_SurfaceViewer *sv, int x0, int y0, int x1, int y1, int meth) {
  PLIV_DrawWindowLine(sv, x0, y0, x1, y1, meth);
}
char *dup(const char *s) { return s ? strdup(s) : nullptr; }

// The selection list keeps its own record: the object gets a copy.
bool apply_pick(PLIV_PICK_RESULT *PR, PLIV_SurfaceViewer *sv) {
  PLIV_PICK_RESULT *copy = PLIV_New_Pick_Result(nullptr);
  if (copy == nullptr) return false;
  // The new record's own event pointer is set aside here because the whole-struct assignment below
  // overwrites it with PR's; without this the two records would share one event.
  PLIV_EventRecord *evr = copy->evr;
  *copy = *PR;
  // The assignment copied only the string pointers. Each string is duplicated so that freeing one
  // record leaves the other's strings intact; a null string stays null.
  copy->ado_idcode_str = dup(PR->ado_idcode_str);
  copy->primitive = dup(PR->primitive);
  copy->dset_idcode_str = dup(PR->dset_idcode_str);
  copy->evr = evr;
  if (evr && PR->evr) *evr = *PR->evr;
  // The address of the pointer is passed so that the callee can take the record over and clear it,
  // which decides what is left to free below.
  const bool ok = PLIV_Apply_PR(sv, &copy) > 0;
  PLIV_free_PickResult(copy);  // null when the object took it
  return ok;
}
// Takes the third screen coordinate of the point as its depth; on failure *depth is left
// untouched.
bool window_depth(PLIV_SurfaceViewer *sv, const float xyz[3], float *depth) {
  float s[3];
  if (!PLIV_World2ScreenCoordsF(sv, 1, xyz, s, nullptr, true, false)) return false;
  *depth = s[2];
  return true;
}
bool picked_point(const PLIV_PICK_RESULT *PR, float xyz[3]) {
  if (PR == nullptr) return false;
  std::memcpy(xyz, PR->pick_xyz, 3 * sizeof(float));
  return true;
}

// Copies out the fields the dispatches use, according to the event type. The record starts zeroed,
// so a motion event has button 0, and a type not handled here carries nothing but its type.
PLIV_InputEvent from_x(XEvent *xe) {
  PLIV_InputEvent e{};
  e.type = xe->type;
  switch (xe->type) {
    case KeyPress:
    case KeyRelease: {
      e.state = xe->xkey.state;
      e.time = xe->xkey.time;
      e.x = xe->xkey.x;
      e.y = xe->xkey.y;
      char buf[8] = {0};
      KeySym ks = 0;
      // XLookupString does not terminate its text. Limiting it to 7 of the 8 zeroed bytes keeps
      // the last one zero, so echo can print transl as a string.
      XLookupString(&xe->xkey, buf, 7, &ks, nullptr);
      std::memcpy(e.transl, buf, sizeof buf);
      e.keysym = static_cast<int64_t>(ks);
      break;
    }
    case ButtonPress:
    case ButtonRelease:
      e.state = xe->xbutton.state;
      e.time = xe->xbutton.time;
      e.x = xe->xbutton.x;
      e.y = xe->xbutton.y;
      e.button = static_cast<int>(xe->xbutton.button);
      break;
    case MotionNotify:
      e.state = xe->xmotion.state;
      e.time = xe->xmotion.time;
      e.x = xe->xmotion.x;
      e.y = xe->xmotion.y;
      break;
    default:
      break;
  }
  return e;
}

void echo(const PLIV_InputEvent &e) {
  static const char FuncName[] = "PLIV_input";
  if (e.type == KeyPress)
    std::fprintf(stderr, "%s KeyPress char>>%s<< sym>>%lld<< ", FuncName, e.transl, static_cast<long long>(e.keysym));
  else
    std::fprintf(stderr, "%s Mouse Action: ", FuncName);
  static const struct {
    unsigned bit;
    const char *word;
  } words[] = {{0x1, "Shift "}, {0x4, "Control "}, {0x8, "alt "},   {0x10, "Mod2 (command on mac) "},
               {0x20, "Mod3 "}, {0x40, "Mod4 "},    {0x80, "Mod5 "}, {0x2000, "Apple Alt/Opt "}};
  // The words follow the table's order, not the order of pressing: state 0x5 has bits 0x1 and 0x4,
  // giving "Shift Control " and then "State 5".
  for (const auto &w : words)
    if (e.state & w.bit) std::fputs(w.word, stderr);
  std::fprintf(stderr, "State %u\n\n", e.state);
}

// The mask controller's page is the one the shared controller window shows.
bool mask_page_shown() {
  const PLIV_X_Shared *X = PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr;
  const PLIV_X_SurfCont *masks = X != nullptr ? X->AllMaskCont : nullptr;
  // Without a shared controller window, or before the mask controller has a page, there is no page
  // to compare and the answer is false.
  if (masks == nullptr || masks->NotebookPage == nullptr || !X->UseSameSurfCont) return false;
  return PLIV_isCurrentContPage(static_cast<Widget>(X->SharedContNotebook), static_cast<Widget>(masks->NotebookPage)) ==
         1;
}

void init_controller_params(void *ado) { PLIV_Init_SurfCont_SurfParam(ado); }

}  // namespace

void PLIV_input(PLIV_Widget w, void *client_data, void *call_data) {
  static const char FuncName[] = "PLIV_input";
  PLIV_SurfaceViewer *sv = viewer_of(w);
  if (sv == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in macro PLIV_GLXAREA_WIDGET2SV.\n", FuncName);
    return;
  }
  XEvent *xe = PLIV_glw_callback_event(call_data);
  if (xe == nullptr) return;
  // The keys and the pointer work on this viewer's GL state (the home view,
  // pictures, picks and strokes read or set its matrices): its context is
  // made current first, since the colour bar or another viewer may have
  // drawn last.
  (void)PLIV_MakeViewerCurrent(sv, FuncName);
  const PLIV_InputEvent e = from_x(xe);
  // The previous record is handed back in and replaced by the result. This comes before the
  // dispatch, so code run from there finds the current event in LastEvent.
  if (PLIVg_CF != nullptr) PLIVg_CF->LastEvent = PLIV_RecordEvent(&e, PLIVg_CF->LastEvent);
  if (PLIVg_CF != nullptr && PLIVg_CF->Echo_KeyPress) echo(e);
  switch (e.type) {
    case KeyPress: {
      float inc = 0.0f;
      // Called with no null test, so a clip_plane_mode hook must be in place before the first key
      // press. Only its yes or no is passed on; inc just receives the step.
      const bool clip = PLIV_pointer_input_hooks().clip_plane_mode(&inc);
      const bool dev = PLIVg_CF != nullptr && PLIVg_CF->DeveloperMode != 0;
      PLIV_DispatchKeyPress(sv, e.keysym, e.state, dev, clip, w, client_data, call_data);
      break;
    }
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
      PLIV_PointerEvent(sv, &e);
      break;
    default:
      break;
  }
}

void PLIV_install_input_upcalls(void) {
  // Starts from the hooks already installed and replaces only the ones named below, so others,
  // such as clip_plane_mode, which PLIV_input calls, keep their present value.
  PLIV_PointerInputHooks h = PLIV_pointer_input_hooks();
  h.mask_page_shown = mask_page_shown;
  h.init_controller_params = init_controller_params;
  h.selection_line = selection_line;
  h.post_redisplay = post_redisplay;
  h.redisplay_now = redisplay_now;
  h.apply_prying = apply_prying;
  h.reset_prying = PLIV_ResetPrying;
  h.show_pick_buffer = show_pick_buffer;
  h.refresh_pick_buffer = refresh_pick_buffer;
  h.world_to_screen = world_to_screen;
  h.bell = bell;
  PLIV_install_pointer_input(h);
  PLIV_install_pick_buffer_hooks({flush_pick_buffer});
  // Same approach as for the pointer hooks: the other brush stroke hooks survive the installation.
  PLIV_BrushStrokeHooks strokes = PLIV_brush_stroke_hooks();
  strokes.draw_window_line = draw_window_line;
  PLIV_install_brush_strokes(strokes);
  // Built whole rather than from the installed set, and filled by position: the order must match
  // the members of PLIV_PickResultHooks.
  const PLIV_PickResultHooks picks = {apply_pick, picked_point, window_depth};
  PLIV_install_pick_result_hooks(picks);
}
