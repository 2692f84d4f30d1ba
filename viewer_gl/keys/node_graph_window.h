// The graph window of a colour plane: one live plot window per plane that
// the G key opens and later presses redraw with the new node's graph.
#pragma once

#include "surface/colour/overlay_record.h"
#include "viewer/keys/node_graph.h"

// Draws graph g in the plane's window, opening it (on the controllers'
// display, beside the viewer that shows ado best) when the plane has none.  True when drawn and when no display
// is open (nothing shown); false after "can't make plot_ts_mem".
bool PLIV_ShowNodeGraph(PLIV_OVERLAYS *plane, void *ado, const PLIV_NodeGraph *g);

// The window's key input (the drawing area's input callback; data: the
// window): w writes the graphed series (PLIV_WriteNodeGraph, never
// replacing a file), ctrl+h asks the engine for the plot help, q and Q
// close the window.
// (Widget and XtPointer spelled out: the X headers clash with the viewer
// records that come with this header.)
struct _WidgetRec;
void PLIV_NodeGraphWindowInput(struct _WidgetRec *w, void *window, void *call_data);

// Refreshes the controller fields of so for its new current plane.
void PLIV_RefreshPlaneFields(PLIV_SurfaceObject *so, PLIV_OVERLAYS *plane);
