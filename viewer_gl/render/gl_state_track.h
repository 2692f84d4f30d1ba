// GL capability tracking for one drawing call, the render modes, the GL
// side of the surface library's state hooks, and the screen-facing plane
// through a point.
//
//   DList *stu = nullptr;
//   PLIV_GLStateTrack("new", &stu, FuncName, nullptr, 0);
//   PLIV_GLStateTrack("set", &stu, FuncName, "GL_POLYGON_STIPPLE", 1);
//   ... draw ...
//   PLIV_GLStateTrack("r", &stu, FuncName, nullptr, 0);   // puts back what it found
#pragma once

#include "surface/log/lists.h"
#include "viewer/surface_viewer.h"

// The render modes of surfaces and viewers.
enum { PLIV_RM_VIEWER = 0, PLIV_RM_FILL = 1, PLIV_RM_LINE = 2, PLIV_RM_POINTS = 3, PLIV_RM_HIDE = 4 };
// Applies render mode mode to the current context (0 and 4 change
// nothing); "Error <caller>: Wrong Rendering Mode." for a code above 4.
void PLIV_apply_render_mode(int mode, const char *caller);

// Actions by first letter: 'n' new list in *stu (which must be null); 's'
// set state to value (recording its value on entry the first time); 'f' as
// 's' but re-recording the value on entry; 'r' put every tracked state back
// and free the list; 'k' free without putting back; 'd' print the list.
// Without a list, 's' and 'f' switch the state and remember nothing.
// False after a message on a bad action, a missing list, or a state that
// is not one of the tracked capabilities (GL_LIGHTING, GL_POLYGON_STIPPLE,
// GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL).
bool PLIV_GLStateTrack(const char *action, DList **stu, const char *caller, const char *state, int value);

// The surface library's GL state hooks answered by the current context:
// glIsEnabled, glEnable and glDisable of a capability code.
int PLIV_gl_is_enabled(int code);
void PLIV_gl_enable(int code);
void PLIV_gl_disable(int code);

// The plane (a, b, c, d) facing the viewer (normal along the viewing
// direction through the centre of the drawing area, unit length) through
// point (null: d = 0), from the current matrices.  False for a null viewer.
bool PLIV_ScreenPlane_WorldSpace(PLIV_SurfaceViewer *sv, const float *point, float plane[4]);
