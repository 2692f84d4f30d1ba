/*
 * Keeps one replaceable record of window routines for the key handlers, filled from the start with
 * headless ones that do nothing or give a fixed answer, so keys can run with no window at all.
 * Handlers reach the routines through PLIV_key_window or the small forwarding functions at the
 * end, and neither way tests a member for null. Installing replaces the whole record that the
 * callers share.
 */
#include "viewer/keys/key_window.h"

#include "runtime/upcall_defaults.h"
#include "surface/log/message_log.h"
#include "viewer/keys/key_press.h"

namespace {

void no_redraw(PLIV_SurfaceViewer *) {}
int answer_no(PLIV_SurfaceViewer *, const char *) { return 0; }
PLIV_KeyPromptResult no_prompt(PLIV_SurfaceViewer *, const PLIV_KeyPrompt *) { return PLIV_KEY_PROMPT_NO_SHELL; }
void no_close(PLIV_SurfaceViewer *, PLIV_Widget, void *, void *) {}
void no_quit(void) {}
bool no_new_viewer(void) { return false; }
void no_gl_mode(int) {}
void no_gl_viewer(const PLIV_SurfaceViewer *) {}
void no_cull(PLIV_SurfaceViewer *, const char *) {}
void no_momentum(PLIV_SurfaceViewer *, int) {}
// The record key's report when there is no window to take a picture of.
bool no_snapshot(PLIV_SurfaceViewer *, int, bool interactive) {
  static const char FuncName[] = "PLIV_R_Key";
  PLIV_KeyError(FuncName, __LINE__, "Failed to record image.");
  if (interactive) PLIV_KeyLog(FuncName, "Failed to record image.", MLK_Error, MLA_PopUp);
  return false;
}
int no_neighbour(PLIV_SurfaceViewer *, PLIV_SurfaceObject *, int, const double *) { return -2; }
bool no_state_switch(PLIV_SurfaceViewer *, int, const char *) { return false; }
bool no_crosshair(const PLIV_SurfaceViewer *, float *) { return false; }
bool no_controller(int) { return false; }
void no_plane_fields(PLIV_SurfaceObject *, PLIV_OVERLAYS *) {}
bool graph_not_drawn(PLIV_OVERLAYS *, void *, const PLIV_NodeGraph *) { return true; }
void no_gl_errors(const char *) {}

// The initialiser goes by position, so it must follow the member order of PLIV_KeyWindowHooks.
// Several members share a signature (no_redraw stands in five places), and a swap among them would
// still compile.
constexpr PLIV_KeyWindowHooks kHeadlessKeys = {
    no_redraw, no_redraw,     no_redraw,       answer_no,      no_prompt,       no_close,
    no_quit,   no_new_viewer, no_gl_mode,      no_gl_mode,     no_gl_viewer,    no_gl_viewer,
    no_cull,   no_momentum,   no_snapshot,     no_neighbour,   no_state_switch, no_crosshair,
    no_redraw, no_controller, no_plane_fields, graph_not_drawn, no_gl_errors, no_redraw};
PLIV_KeyWindowHooks g_keys = kHeadlessKeys;

}  // namespace

// The reference is to the live record: a caller that holds on to it sees the routines of a later
// install.
const PLIV_KeyWindowHooks &PLIV_key_window(void) { return g_keys; }

void PLIV_install_key_window(const PLIV_KeyWindowHooks &hooks) { g_keys = ORNU_with_defaults(hooks, kHeadlessKeys); }

void PLIV_Key_PostRedisplay(PLIV_SurfaceViewer *sv) { g_keys.post_redisplay(sv); }

void PLIV_Key_RedisplayNow(PLIV_SurfaceViewer *sv) { g_keys.redisplay_now(sv); }

void PLIV_Key_Bell(PLIV_SurfaceViewer *sv) { g_keys.bell(sv); }

PLIV_KeyPromptResult PLIV_Key_Prompt(PLIV_SurfaceViewer *sv, const PLIV_KeyPrompt &p) { return g_keys.prompt(sv, &p); }
