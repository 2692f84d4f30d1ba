// The Motif GL drawing-area widget class and its callback record, reached
// through this one file: the distribution's header defines the class
// variable itself when read as C++, so only glw_area.cpp reads it.
#pragma once

#include <X11/Intrinsic.h>

// The library's Motif GL drawing-area class.
WidgetClass PLIV_glw_drawing_area_class(void);
// Width and height of a drawing-area callback record (call data of the
// resize callback); false for null.
bool PLIV_glw_callback_size(const void *call_data, int *width, int *height);
// The X event of a drawing-area callback record (call data of the input
// callback), or null.
XEvent *PLIV_glw_callback_event(const void *call_data);
// The X visual the drawing area was created with (its "visualInfo"
// resource), or null.
void *PLIV_glw_visual_info(Widget w);

// A new Motif GL drawing area named name under parent, on an RGBA,
// double-buffered visual with depth and stencil buffers and, where the
// screen has one, 8 alpha bits (so that picking reads back all four bytes
// of a colour identity); without a double-buffered visual, after "trying
// lame single buffer visual" on standard output and as a toolkit warning,
// on a single-buffered one.  Its initialisation, expose and resize
// callbacks are the viewer's (PLIV_graphicsInit, PLIV_expose, PLIV_resize).
// Null when no visual exists.  The visual is the widget's; released with
// the widget.
Widget PLIV_create_viewer_drawing_area(Widget parent, const char *name);
// The visual that a viewer's drawing area under parent gets, chosen as
// above (with the same messages); the caller frees it with XFree.  Null
// when there is none.
XVisualInfo *PLIV_viewer_area_visual(Widget parent);

// The callbacks of a drawing area made with PLIV_create_gl_drawing_area
// (null members: none).
struct PLIV_GLAreaCallbacks {
  XtCallbackProc ginit, expose, resize, input;
};
// A new Motif GL drawing area on the visual of the viewer's areas, with the
// given callbacks and client data; null when no such visual exists.
Widget PLIV_create_gl_drawing_area(Widget parent, const char *name, const PLIV_GLAreaCallbacks &cbs, void *client);
