// Viewer 0 drawing into a GL window the test made: its window record
// filled, its context made current and put into the viewer's defaults,
// the resize done as the drawing area's callback would.
#pragma once

#include <GL/glx.h>

#include "surface/link/work_procedures.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/windows/gl_windows.h"

namespace input_gui_test {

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
  sv->X->WIDTH = sv->X->HEIGHT = size;
  return true;
}

// Forgets the window and the context made current.
inline void detach_viewer() {
  PLIV_forget_current_context();
  PLIV_reset_gl_windows();
}

}  // namespace input_gui_test
