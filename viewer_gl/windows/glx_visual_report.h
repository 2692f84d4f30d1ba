// A report on standard error of the display's OpenGL support: the GLX
// version, one attribute line per GL visual of the default screen, the GL
// vendor, renderer and version, and the visual a viewer window would take.
#pragma once

// The context switches of the report go through the viewer's record of the
// current context (and the viewer record must come before the X headers).
#include "viewer_gl/render/gl_windows.h"

// The whole report (its own display connection and toolkit application;
// the viewer windows are not touched).
void PLIV_ShowAllVisuals(void);
// One table line of the visual (an XVisualInfo) on display (a Display),
// after the table header when header is set; returns its GLX_USE_GL.
int PLIV_ShowVisual(void *display, void *visual_info, bool header);
// "sg", "gs", "sc", "pc", "tc", "dc" for the six X visual classes, "??"
// for any other.
const char *PLIV_ClassOf(int visual_class);
// value right-aligned in width characters ("." for 0), in a ring of 256
// characters that keeps at least the last sixteen results of width 2.
const char *PLIV_Format(int value, int width);
