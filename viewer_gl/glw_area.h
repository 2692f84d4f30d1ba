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
// The X visual the drawing area was created with (its "visualInfo"
// resource), or null.
void *PLIV_glw_visual_info(Widget w);
