// The pointer in the image window: window points to image points, centring
// the zoomed view, button-2 strokes, the cursor state and crop rectangles.
// Internal to the viewer.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/imseq/imseq.h"

// The image column, row and number under window point (x, y); nothing is
// written for a viewer not on screen.  A point in a montage border gives a
// column of the image width or more (a row likewise); without wrap the
// number can fall outside the sequence.
void ISQ_mapxy(KDX_imseq *seq, int xwin, int ywin, int *xim, int *yim, int *nim);
// Centres the zoomed view on the owner's crosshair point.
void ISQ_center_zoom(KDX_imseq *seq);
// Button-2 strokes while drawing is on: inked on screen, reported as image
// points (notice 501).
void ISQ_button2_EV(Widget w, XtPointer seq, XEvent *ev, Boolean *continue_to_dispatch);
// Cursor state 0 normal, 1 pen, 2 crosshair; the pen toggle follows.
void ISQ_set_cursor_state(KDX_imseq *seq, int state);
void ISQ_set_pen_mode(KDX_imseq *seq, int mode);  // the same
// A button-1 drag from the press sets (or a click clears) the crop window.
void ISQ_cropper(KDX_imseq *seq, XButtonEvent *event);
// The pure mapping of ISQ_mapxy before the flips and crop: window point to
// column, row and image number for a window of W by H showing panes of
// nx by ny; zoom values as in the record.
void ISQ_map_window_point(int x, int y, int W, int H, int nx, int ny, const int montage[12], int zoom, float hoff,
                          float voff, int pw, int ph, int current, int total, int *col, int *row, int *num);
