#include "viewer_gl/glw_area.h"

#include <X11/Intrinsic.h>

// Read as C++, the header's declaration of the class would define a second,
// null variable of that name; rename it here and use the library's own.
#define glwMDrawingAreaWidgetClass PLIV_glw_header_class_unused
#include <GL/GLwMDrawA.h>
#undef glwMDrawingAreaWidgetClass

extern "C" WidgetClass glwMDrawingAreaWidgetClass;

WidgetClass PLIV_glw_drawing_area_class(void) { return glwMDrawingAreaWidgetClass; }

bool PLIV_glw_callback_size(const void *call_data, int *width, int *height) {
  if (call_data == nullptr) return false;
  const auto *cb = static_cast<const GLwDrawingAreaCallbackStruct *>(call_data);
  *width = cb->width;
  *height = cb->height;
  return true;
}

void *PLIV_glw_visual_info(Widget w) {
  XVisualInfo *vi = nullptr;
  if (w == nullptr) return nullptr;
  XtVaGetValues(w, GLwNvisualInfo, &vi, nullptr);
  return vi;
}
