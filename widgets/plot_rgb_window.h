// Plots drawn into windows through RGB images: a substitute drawing
// function for the X plot renderer that draws the plot anti-aliased into an
// rgb image (at twice the size, then halved) and puts the image into the
// window.  GUI thread only.
#pragma once

#include <X11/Xlib.h>

#include "plot/memplot.h"
#include "widgets/display_context.h"

// Registers the display context every later call converts with (null: the
// first context of the process is used).
void memplot_window_set_DC(KDX_DC *dc);

// Draws the whole plot into the window (or pixmap), filling it with the
// plot on white; start, end and mask are ignored (the substitute-function
// signature of memplot_to_X11).  Nothing for a drawable below 19 pixels in
// either direction, with no usable display context (a message once), or
// when the drawable's depth differs from the context's.  Drawables below
// 2048 pixels in both directions are drawn at twice their size and halved.
void memplot_to_window_CB(Display *display, Drawable window, memplot_record *plot, int start, int end, int mask);
