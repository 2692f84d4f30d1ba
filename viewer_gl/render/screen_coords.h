// Conversions between world coordinates and window pixels of the current
// GL context (gluProject and gluUnProject over its viewport, model-view and
// projection matrices), optionally under a viewer's model transform.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// Selects the model-view matrix, pushes it and applies sv's model
// transform (translation, then the rotation of the current view about its
// rotation centre).  PLIV_pop_viewer_transform pops it again.
void PLIV_push_viewer_transform(const PLIV_SurfaceViewer *sv);
void PLIV_pop_viewer_transform(void);

// Projects N world points (3 doubles each) to window points (x, y from the
// bottom, or from the top with flip_y; depth 0 near to 1 far).  With quad,
// stores each point's quadrant of the drawing area (0 upper left, 1 lower
// left, 2 lower right, 3 upper right).  False after a message when quad or
// the viewer transform is asked for without a viewer.
bool PLIV_World2ScreenCoords(PLIV_SurfaceViewer *sv, int N, const double *world, double *screen, int *quad,
                             bool apply_xform, bool flip_y);
// The float form; false (the output set to zero) also when a point cannot
// be projected.
bool PLIV_World2ScreenCoordsF(PLIV_SurfaceViewer *sv, int N, const float *world, float *screen, int *quad,
                              bool apply_xform, bool flip_y);
// The world points at the near and far planes under the viewport position
// (x fraction, y fraction) of its width and height; either output may be
// null.  False when the transform is asked for without a viewer.
bool PLIV_NormScreenToWorld(PLIV_SurfaceViewer *sv, double xn, double yn, double *near_pt, double *far_pt,
                            bool apply_xform);

// The indices of N points (3 floats each) ordered from far to near in the
// current view (equal depths keep their order).  Window points go to
// screen when given (else to a buffer kept between calls of the same N);
// with copy_back they also replace the points.  The caller frees the
// result; null when memory runs out, when a point cannot be projected, or
// for N = -1, which only releases the kept buffer.
int *PLIV_DepthSort(float *points, int N, void *unused, int copy_back, float *screen);

// The neighbour of node n of SO that lies best along window direction dir
// (2 doubles, y downward) in viewer sv: looked for in ring KeyNodeJump of
// n's neighbourhood first and then in the rings inside it.  -1 when no
// neighbour lies in that direction; -2 after a message on bad input or a
// failed neighbourhood or projection.
int PLIV_NodeNeighborAlongScreenDirection(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, int n, const double *dir);

// Draws a line across sv's window from (x0, y0) to (x1, y1) (pixels, y from
// the top) on the near plane, in magenta, and presents it.  Method 0 is
// drawn as method 1 (with a warning on its first use); other methods draw
// nothing.  True.
bool PLIV_DrawWindowLine(PLIV_SurfaceViewer *sv, int x0, int y0, int x1, int y1, int meth);
// Makes the named colour, allocated in the default colour map of the
// drawing area's screen, the foreground of the viewer's X graphics context
// (made on first need).  False after "Error PLIV_SetSVForegroundColor:
// Can't allocate for <name> color." when the colour cannot be allocated;
// false without a message for a viewer without a drawing area.
bool PLIV_SetSVForegroundColor(PLIV_SurfaceViewer *sv, const char *colour);
