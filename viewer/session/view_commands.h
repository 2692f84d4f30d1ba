// The engine's view commands: camera moves (look from, look at with ten
// animation steps, look along a node normal, rotation from a matrix, home),
// the light, foreground and background switches, the field of view, render
// modes, clipping planes and the redraw requests of one or all viewers.
// The GL side (redraws, disabling a clipping plane) comes through the hooks
// below; the camera goes to GL through the standard views' gl_look_at
// and the viewer parts' set_light0_position.
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/engine/engine.h"
#include "viewer/surface_viewer.h"

typedef struct {
  // Queues one redraw of sv.  Headless: nothing is drawn.
  void (*post_redisplay)(PLIV_SurfaceViewer *sv);
  // Draws sv now.  Headless: nothing is drawn.
  void (*redisplay_now)(PLIV_SurfaceViewer *sv);
  // Disables GL clipping plane i (0 .. 5).  Headless: nothing.
  void (*disable_clip_plane)(int i);
} PLIV_ViewCommandHooks;

// Draws sv now through the installed hook (nothing without one).
void PLIV_view_redisplay_now(PLIV_SurfaceViewer *sv);

// Installs the handlers of the view commands in the engine with the hooks
// (copied; a null member: the headless routines).
void PLIV_install_view_commands(const PLIV_ViewCommandHooks &hooks);
const PLIV_ViewCommandHooks &PLIV_view_command_hooks(void);  // the record in force
using PLIV_ViewCommandHooksScope =
    ORNU_UpcallScope<PLIV_ViewCommandHooks, PLIV_view_command_hooks, PLIV_install_view_commands>;

// The order in which the all-viewer redraws treat n viewers: every index
// but pointer_viewer in increasing order, then pointer_viewer when it is
// one of them.  out holds n entries; returns how many were written.
int PLIV_redisplay_order(int n, int pointer_viewer, int *out);

// The clipping-plane table change of "SetClip": adds (or with a label and
// kind found, replaces) plane eq, or deletes the plane found when eq is all
// zeros.  An empty label addresses plane 0.  Deleting compacts the table so
// that planes 0 .. count-1 stay in use.  Returns the index touched; -1 when
// "No plane to delete" was warned, -2 when a seventh plane was refused with
// a message (nothing changed either way); *deleted tells a deletion.
int PLIV_SetClipPlane(PLIV_CommonFields *cf, const float eq[4], const char *label, int kind, bool *deleted);
// The engine's "SetClip" step (fv15 the equation, s the label, i the kind):
// the table change above, a redraw of every visible viewer queued, the
// planes shown.  Its one installer is PLIV_install_clip_plane_command.
PLIV_EngineStep PLIV_SetClip_step(DList *list, DListElmt *el, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name);
// Installs "SetClip" in the engine (adds a plane for a new label, never
// more than six, replaces the equation of a known one, deletes on an
// all-zero equation, then queues "Redisplay_AllVisible").  The view
// commands' installer calls it, and so does the headless viewer's start-up,
// whose keys set planes without the windows' commands.
void PLIV_install_clip_plane_command(void);
