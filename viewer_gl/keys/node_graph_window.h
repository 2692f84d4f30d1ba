// The graph window of a colour plane: one live plot window per plane that
// the G key opens and later selections redraw with the new node's graph.
// Its "Freeze" button turns the live window into a frozen copy that keeps
// its graph until closed, and opens a fresh live window for the plane.
#pragma once

#include "surface/colour/overlay_record.h"
#include "viewer/keys/node_graph.h"

// Draws graph g in the plane's window, opening it (on the controllers'
// display, beside the viewer that shows ado best) when the plane has none.  True when drawn and when no display
// is open (nothing shown); false after "can't make plot_ts_mem".
bool PLIV_ShowNodeGraph(PLIV_OVERLAYS *plane, void *ado, const PLIV_NodeGraph *g);

// The window's key input (the drawing area's input callback; data: the
// window): w writes the graphed series (PLIV_write_plotmem_ts), ctrl+h asks
// the engine for the plot help, q and Q close the window.
// (Widget and XtPointer spelled out: the X headers clash with the viewer
// records that come with this header.)
struct _WidgetRec;
void PLIV_pm_input_CB(struct _WidgetRec *w, void *window, void *call_data);

struct memplot_window;
struct memplot_record;
struct _XDisplay;
// The graph window of the viewer: the plotting library's plot window with a
// "Freeze" button, this window's key input (PLIV_pm_input_CB) and,
// when the X11 redraw mode is on, the viewer's forced redraw on resizing
// ("-- Added event handler for PLIV plot window resize" in verbose mode).
// Alive, with no user data, on return; null without a display or plot.
memplot_window *PLIV_memplot_to_window(struct _XDisplay *dpy, memplot_record *mp, void (*kill)(memplot_window *));
// The kill callback of graph windows: releases the graph record; a live
// window is also forgotten by the plane that holds it.  A frozen copy
// leaves the plane alone.  "I don't like it!" for a window without record.
void PLIV_rowgraph_mtdkill(memplot_window *w);
// The "Freeze" action of a live window: hides its button, marks it a
// frozen copy, takes it off its plane and graphs the plane again at the
// selected node of every surface carrying the plane, which opens a new
// live window 10 pixels right of and below the frozen one.  Nothing for a
// window that is not its plane's live window; "NULL input at clone!" for a
// null window or a live one without record, "What the hell" for a frozen
// copy without record.
void PLIV_memplot_clone(memplot_window *w);
// Writes the window's graphed series (PLIV_WriteNodeGraph into the working
// directory).  False without window or record or when the write failed;
// true when written, and without a word for a cleared graph.
bool PLIV_write_plotmem_ts(memplot_window *w);
// Describes the window's graph record on standard output.
void PLIV_Show_Rowgraph_MTD(const memplot_window *w);

// Refreshes the controller fields of so for its new current plane.
void PLIV_RefreshPlaneFields(PLIV_SurfaceObject *so, PLIV_OVERLAYS *plane);
