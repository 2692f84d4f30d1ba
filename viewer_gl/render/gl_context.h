// The GL context of a viewer window: its defaults (lights, material,
// shading, render and culling modes, camera), the drawing area's callbacks
// (initialisation, expose, resize), the window's map-state handler and the
// spin's momentum timer, the window and drawing-area sizes, and the
// selection line under a window position.
#pragma once

#include "viewer/surface_viewer.h"

// Puts the current context into sv's defaults; a viewer in Hide mode is
// reset to Fill first (with a notice).
void PLIV_context_Init(PLIV_SurfaceViewer *sv);

// Drawing-area callbacks (widget, client data, call data) and the
// structure-event handler of the viewer window; each prints "Failed in
// macro PLIV_ANY_WIDGET2SV" and returns for a widget of no viewer.
void PLIV_graphicsInit(PLIV_Widget w, void *client_data, void *call_data);
void PLIV_expose(PLIV_Widget w, void *client_data, void *call_data);
void PLIV_resize(PLIV_Widget w, void *client_data, void *call_data);
void PLIV_mapStateChanged(PLIV_Widget w, void *client_data, void *event, char *cont);

// The momentum timer's period in milliseconds.
constexpr unsigned long PLIV_MOMENTUM_PERIOD_MS = 1;
// The momentum timer's callback (client: a widget of the viewer): one step
// of the spin, a redraw when it turned, and the next tick.
void PLIV_momentum(void *client, unsigned long *id);

// The resize work once the context of viewer isv is current: drawing-area
// size, viewport, camera, aspect, window size, and a queued redraw.
void PLIV_resize_viewer(int isv, int width, int height);
// Window size from drawing-area size (and the reverse); false after a
// message for a missing viewer or offsets that cannot be measured.
bool PLIV_SV_WindDims_From_DrawAreaDims(PLIV_SurfaceViewer *sv);
bool PLIV_SV_DrawAreaDims_From_WindDims(PLIV_SurfaceViewer *sv);
// Measures window minus drawing-area size from the widgets (TOPLEVEL and
// GLXAREA); true when both offsets are known (0 or more).
bool PLIV_SV_measure_DrawAreaOffsets(PLIV_SurfaceViewer *sv);

// The world points under window position (x, y) (X pixels, y from the top)
// at the near (depth 0) and far (depth 1) planes, under the viewer's model
// transform; with N > 0 also the near points of the N positions of xlist
// and ylist into Pick0List (3 doubles each).  With N <= 0 the position
// becomes sv's pick pixel PickPix (y from the bottom).  True.
bool PLIV_GetSelectionLine(PLIV_SurfaceViewer *sv, int x, int y, double *Pick0, double *Pick1, int N, const int *xlist,
                           const int *ylist, double *Pick0List);
