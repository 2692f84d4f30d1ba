// The graph window of a colour plane: one live plot window per plane that
// the G key opens and later presses redraw with the new node's graph.
#pragma once

#include "surface/colour/overlay_record.h"
#include "viewer/keys/node_graph.h"

// Draws graph g in the plane's window, opening it (on the controllers'
// display) when the plane has none.  True when drawn and when no display
// is open (nothing shown); false after "can't make plot_ts_mem".
bool PLIV_ShowNodeGraph(PLIV_OVERLAYS *plane, void *ado, const PLIV_NodeGraph *g);

// Refreshes the controller fields of so for its new current plane.
void PLIV_RefreshPlaneFields(PLIV_SurfaceObject *so, PLIV_OVERLAYS *plane);
