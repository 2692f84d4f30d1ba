// The GL side of each viewer window: the display, drawable and GL context
// a viewer draws into, its redraw bookkeeping (pending request, cause of
// the next redraw), its map state and momentum timer, and the record of
// the context made current last.  One record per slot of the viewer array
// (PLIV_MAX_SURF_VIEWERS), kept here because the headless viewer record
// knows no X or GL.
//
// Every context switch of the viewer's drawing goes through
// PLIV_glXMakeCurrent, which skips the GL call when nothing changed.
//
//   PLIV_GLWindow *w = PLIV_gl_window(0);
//   w->display = dpy; w->drawable = win; w->context = ctx;
//   PLIV_glXMakeCurrent(dpy, win, ctx, "caller", "GLXAREA of sv 0", 1);
#pragma once

#include "viewer/surface_viewer.h"

// Redraw causes (RedisplayCause).  Causes 1 to 6 are never recorded.
enum {
  PLIV_REDISPLAY_NONE = 0,
  PLIV_REDISPLAY_EXPOSE = 2,
  PLIV_REDISPLAY_RESIZE = 3,
  PLIV_REDISPLAY_MAP_STATE = 4,
  PLIV_REDISPLAY_CURRENT_VIEWER = 5
};

typedef struct {
  void *display;           // the X display of the drawing area (Display *)
  unsigned long drawable;  // its X window; 0 while it has none
  void *context;           // the viewer's GLX context (GLXContext)
  int double_buffered;     // the visual has a back buffer
  int redisplay_pending;   // a redraw is queued and not yet drawn
  int redisplay_cause;     // a PLIV_REDISPLAY_* code for the next redraw
  unsigned char unmapped;  // the window is unmapped (iconified)
  unsigned long momentum_timer;  // toolkit time-out id, 0 when none runs
  int last_sel_win[2];     // window position of the last selection line (y from the bottom)
  void *gc;                // X graphics context of the drawing area (GC), made on first need
} PLIV_GLWindow;

// The GL record of viewer slot i (0 .. PLIV_MAX_SURF_VIEWERS-1), zeroed at
// start; null for any other index.
PLIV_GLWindow *PLIV_gl_window(int i);
// The GL record of viewer sv of the process's viewer array, or null when
// sv is not one of its records.
PLIV_GLWindow *PLIV_gl_window_of(const PLIV_SurfaceViewer *sv);
// Clears every record (tests and the end of a run); the contexts are not
// destroyed here.
void PLIV_reset_gl_windows(void);
// The viewer windows made so far in the process: a window is counted when
// its shell is realized for the first time; closing it keeps it counted.
void PLIV_note_viewer_window_made(void);
int PLIV_viewer_windows_made(void);

// The viewer owning widget w (its drawing area, shell, form or frame) in
// the process's viewer array, with its index in *index (when given); null
// when no viewer has that widget.
PLIV_SurfaceViewer *PLIV_widget_viewer(PLIV_Widget w, int *index);

// Makes context current on window of display.  Unless force is set,
// nothing is done when the same context, display and window were made
// current last through this routine.  The caller's name and the window
// label are kept (61 characters at most, "NOT_SET" for null).  False after
// the messages and a GL error dump when glXMakeCurrent fails; the next call
// then always retries.
bool PLIV_glXMakeCurrent(void *display, unsigned long window, void *context, const char *caller, const char *label,
                         int force);
// The number of glXMakeCurrent calls made by PLIV_glXMakeCurrent so far
// (for tests of the skipped switches).
long PLIV_glXMakeCurrent_calls(void);
// Forgets the context made current last, so that the next switch is made.
void PLIV_forget_current_context(void);
// Makes viewer sv's own context current on its drawing area (label "GLXAREA
// of sv N"), through PLIV_glXMakeCurrent without force.  Code that works
// on a viewer's GL state outside its redraw (keys, pointer, the home view)
// calls it first: a colour bar or another viewer drawn last holds the
// current context otherwise.  False, after PLIV_glXMakeCurrent's messages,
// when the switch fails; false in silence for a viewer without a window or
// context yet.
bool PLIV_MakeViewerCurrent(const PLIV_SurfaceViewer *sv, const char *caller);
// Prints "<caller> (via PLIV_GL_ERRS): Looking for OpenGL errors ..." and
// every pending GL error (or that there are none) to standard error.
void PLIV_GL_ERRS(const char *caller);
// Prints the routine-name trace stack to standard error, innermost routine
// first, each line indented by its depth ("[No debug tracing stack:
// DBG_num=%d]" when there is none).
void PLIV_PrintTraceStack(void);
