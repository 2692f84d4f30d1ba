// Viewer 0 drawing into a GL window the test made: its window record
// filled, its context made current and put into the viewer's defaults,
// the resize done as the drawing area's callback would.  Its top level is
// a toolkit shell of its own, so the window routines that act on the top
// level (the title) are the start-ups' own.
#pragma once

#include "surface/link/work_procedures.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"

// X after the viewer records.
#include <GL/glx.h>
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>

#include <string>

namespace input_gui_test {

// A new, unrealised top-level shell of the toolkit on dpy (one application
// context for the program, kept to its end).
inline Widget toolkit_top_level(Display *dpy) {
  static XtAppContext app = nullptr;
  static Display *initialised = nullptr;
  if (app == nullptr) {
    XtToolkitInitialize();
    app = XtCreateApplicationContext();
  }
  if (initialised != dpy) {
    int argc = 0;
    XtDisplayInitialize(app, dpy, "viewer_test", "ViewerTest", nullptr, 0, &argc, nullptr);
    initialised = dpy;
  }
  return XtAppCreateShell("viewer", "ViewerTest", applicationShellWidgetClass, dpy, nullptr, 0);
}

// The title a shell holds ("" when none).
inline std::string shell_title(Widget shell) {
  char *title = nullptr;
  XtVaGetValues(shell, XtNtitle, &title, nullptr);
  return title != nullptr ? title : "";
}

// True when the context could be made current.  area stands for the
// drawing-area widget (never touched); offsets is the window's margin
// around the drawing area.
inline bool attach_viewer(PLIV_SurfaceViewer *sv, Display *dpy, Window win, GLXContext ctx, void *area, int size,
                          int offsets = 0) {
  sv->X->GLXAREA = static_cast<PLIV_Widget>(area);
  PLIV_reset_gl_windows();
  PLIV_GLWindow *w = PLIV_gl_window(0);
  w->display = dpy;
  w->drawable = win;
  w->context = ctx;
  w->double_buffered = 1;
  if (!PLIV_glXMakeCurrent(dpy, win, ctx, "test", "test", 1)) return false;
  sv->DrawAreaWidthOffset = sv->DrawAreaHeightOffset = offsets;
  PLIV_context_Init(sv);
  PLIV_resize_viewer(0, size, size);
  while (!PLIV_workproc_callback(nullptr)) {
  }
  return true;
}

// Runs the redraws still queued, then forgets the window and the context
// made current.
inline void detach_viewer() {
  while (!PLIV_workproc_callback(nullptr)) {
  }
  PLIV_forget_current_context();
  PLIV_reset_gl_windows();
}

}  // namespace input_gui_test
