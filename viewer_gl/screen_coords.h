// Conversions between world coordinates and window pixels of the current
// GL context (gluProject and gluUnProject over its viewport, model-view and
// projection matrices), optionally under a viewer's model transform.
#pragma once

#include "viewer/surface_viewer.h"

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
