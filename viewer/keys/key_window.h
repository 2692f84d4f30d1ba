// What the keyboard commands need from the viewer's windows and GL
// context: redraw requests, the bell, dialogs, GL state changes, the
// momentum timer and snapshots.  The drawing library installs these
// routines at its start-up; until then each member holds its headless
// default, which does what a run without windows does: no redraw, no
// bell, no dialog (a yes/no question counts as answered no, a prompt
// cannot be made), no GL state, no picture ("Failed to record image."), no
// new viewer, no controller, no neighbour found (-2), no state switched,
// no cross hair, a graph shown counts as done, and there are no OpenGL
// errors to list.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/colour/overlay_record.h"
#include "surface/objects/surface_object.h"
#include "viewer/keys/node_graph.h"
#include "viewer/surface_viewer.h"

// A prompt dialog as the keys ask for it.  The answer routine receives the
// accepted text and data; check, when given, accepts a typed text (non-zero)
// with check_count numbers.  kept is the slot that holds the dialog between
// openings (null: a new dialog each time, released when closed).
typedef struct {
  const char *label;
  const char *default_text;
  void (*answer)(char *text, void *data);
  void *data;
  int (*check)(char *text, int count);
  int check_count;
  void **kept;
  const char *title;  // the dialog's window title; null: the label
} PLIV_KeyPrompt;

// What asking for a prompt came to: no shell to parent it, no dialog record
// made, or a record made and handed to the dialog to show.
typedef enum { PLIV_KEY_PROMPT_NO_SHELL, PLIV_KEY_PROMPT_NO_RECORD, PLIV_KEY_PROMPT_MADE } PLIV_KeyPromptResult;

typedef struct {
  // A deferred redraw of the viewer's drawing area; a redraw at once.
  void (*post_redisplay)(PLIV_SurfaceViewer *sv);
  void (*redisplay_now)(PLIV_SurfaceViewer *sv);
  // The bell at volume 50 on the viewer's display (the first viewer's when
  // sv is null).
  void (*bell)(PLIV_SurfaceViewer *sv);
  // A modal question over the viewer's shell; 1 for yes.
  int (*ask_yes_no)(PLIV_SurfaceViewer *sv, const char *question);
  // Opens (or raises) a prompt dialog over the viewer's shell.
  PLIV_KeyPromptResult (*prompt)(PLIV_SurfaceViewer *sv, const PLIV_KeyPrompt *p);
  // Closes the viewer window as its Close button does.
  void (*close_viewer)(PLIV_SurfaceViewer *sv, PLIV_Widget w, void *client_data, void *call_data);
  // Ends the application through its one exit path (status 0).
  void (*quit)(void);
  // Opens one more viewer window; false on failure.
  bool (*new_viewer)(void);
  // GL state of the current context: the blending mode (0 off, 1, 2), the
  // render mode (1 fill, 2 line, 3 points), light 0 and the ambient light
  // with the viewer's dimming, the projection of the viewer's field of
  // view, and face culling ("Apply" announces it, "Restore" is silent).
  void (*gl_blend)(int mode);
  void (*gl_render_mode)(int mode);
  void (*gl_lights)(const PLIV_SurfaceViewer *sv);
  void (*gl_projection)(const PLIV_SurfaceViewer *sv);
  void (*cull)(PLIV_SurfaceViewer *sv, const char *action);
  // Starts (on) or stops the viewer's momentum timer.
  void (*momentum)(PLIV_SurfaceViewer *sv, int on);
  // One picture of the viewer: to disk (1), or oversampled by the common
  // fields' factor into the image recorder (0), every tile recorded and
  // each tile that could not be read reported.  False when nothing was
  // recorded.
  bool (*snapshot)(PLIV_SurfaceViewer *sv, int to_disk, bool interactive);
  // The neighbour of node n of so along a screen direction: its index, -1
  // for none, -2 on failure.
  int (*node_neighbour)(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *so, int n, const double dir[3]);
  // Makes state istate of the group current in the viewer; false on
  // failure.
  bool (*switch_state)(PLIV_SurfaceViewer *sv, int istate, const char *group);
  // The world position of the viewer's cross hair; false without one.
  bool (*crosshair_xyz)(const PLIV_SurfaceViewer *sv, float xyz[3]);
  // Refreshes the cross-hair label field of the controllers.
  void (*crosshair_label)(PLIV_SurfaceViewer *sv);
  // Opens the main controller (1) or the ROI drawing controller (2);
  // false on failure.
  bool (*open_controller)(int which);
  // Refreshes the controller of so after plane became its current plane:
  // the node, value and label fields, the intensity range table (from the
  // plane's IntRange) and, when open, the dataset list.
  void (*plane_fields)(PLIV_SurfaceObject *so, PLIV_OVERLAYS *plane);
  // Draws graph g of object ado in the plane's graph window, making the
  // window on first use; false when the plot can't be made.
  bool (*graph_node)(PLIV_OVERLAYS *plane, void *ado, const PLIV_NodeGraph *g);
  // Lists the OpenGL errors of the current context under the caller's
  // name.
  void (*gl_errors)(const char *caller);
  // Draws the viewer at once in its own GL context and waits until the
  // drawing is done (the timing key's renderings).
  void (*draw_and_finish)(PLIV_SurfaceViewer *sv);
} PLIV_KeyWindowHooks;

// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_KeyWindowHooks &PLIV_key_window(void);
void PLIV_install_key_window(const PLIV_KeyWindowHooks &hooks);
using PLIV_KeyWindowHooksScope = ORNU_UpcallScope<PLIV_KeyWindowHooks, PLIV_key_window, PLIV_install_key_window>;
// Shorthands of the routines above.
void PLIV_Key_PostRedisplay(PLIV_SurfaceViewer *sv);
void PLIV_Key_RedisplayNow(PLIV_SurfaceViewer *sv);
void PLIV_Key_Bell(PLIV_SurfaceViewer *sv);
PLIV_KeyPromptResult PLIV_Key_Prompt(PLIV_SurfaceViewer *sv, const PLIV_KeyPrompt &p);
