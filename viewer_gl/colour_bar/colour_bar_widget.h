// The colour bar of an object controller: a small GL view of the map of
// the controller's current colour plane as a vertical strip of bands, the
// map's first colour at the bottom, with the bar's keys (zoom, pan, flip,
// rotate, write, record, help, home).  The bar is redrawn from the map
// every time; only its zoom and pan are kept (the controller's CmapRender).
#pragma once

#include <X11/Intrinsic.h>

#include "surface/colour/colour_map_record.h"

// Width and height of the bar in model units and in pixels.
#define PLIV_CMAP_BAR_WIDTH 20
#define PLIV_CMAP_BAR_HEIGHT 300

// A new GLwMDrawingArea "glxarea" of 20 x 300 pixels under parent showing the
// bar of ado's controller (stored in its CmapArea and CmapRender); null
// when the object has no controller or no visual is available.
Widget PLIV_CreateCmapArea(Widget parent, void *ado);
// Drawing-area callbacks (client data: the object).  The graphics
// initialisation, run at each realisation of the area, makes the bar's
// GLX context (CmapContext); the context an earlier realisation made is
// destroyed then, and the last one when the area is destroyed.
void PLIV_cmap_wid_graphicsInit(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cmap_wid_expose(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cmap_wid_resize(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cmap_wid_input(Widget w, XtPointer ado, XtPointer call_data);
// The fixed state of a freshly made-current bar context.
void PLIV_cmap_context_Init(void);
// Draws one map's strip with the current matrices.
void PLIV_DrawCmap(const PLIV_COLOR_MAP *CM);
// Draws ado's bar into the current context (no swap).
void PLIV_cmap_wid_display(void *ado);
// Queues a redraw of ado's bar for the idle time.
void PLIV_cmap_wid_postRedisplay(void *ado);
// Redraws ado's bar now (context made current, drawn, swapped); true.
bool PLIV_cmap_wid_handleRedisplay(void *ado);
// Draws ado's bar and reads its 20 x 300 RGB pixels from the back buffer
// before the swap, rows bottom-up (new array, caller frees); null when the
// bar has no context.
unsigned char *PLIV_cmap_wid_grab(void *ado);
