// Time-series plots in plot windows: a live plot whose data are added in
// pieces (each piece drawn straight into the window), and a plot of one
// series with error bars.  GUI thread only.
#pragma once

#include <X11/Xlib.h>

#include "plot/tsplot_variants.h"
#include "widgets/plot_window.h"

// The plot_ts_mem plot of |nx| points of |ny| series in a new plot window
// (which owns it): a negative ny puts each series in its own box, a
// negative nx gives each series its own y scale.  Nothing when the display
// is absent or no plot can be made.
void plot_ts_window(Display *display, int nx, const float *x, int ny, const float *const *y, const char *xlabel,
                    const char *ylabel, const char *title, const char *const *names, memplot_window_killfunc kill);

// Opens a window with the empty framed plot (see plot_ts_live_mem); its
// user data is the plot_ts_live record, which the owner frees (for example
// in the kill callback) with std::free.  Null when the display is absent,
// ny is 0, a range is empty or no window could be opened.
memplot_window *plot_ts_live_open(Display *display, int ny, const char *xlabel, const char *ylabel, const char *title,
                                  const char *const *names, float xbot, float xtop, float ybot, float ytop,
                                  memplot_window_killfunc kill);
// Adds lines for the points to the window's plot and draws only the new
// lines; nothing for a closed window or bad arguments.
void plot_ts_live_add(memplot_window *window, int nx, const float *x, int ny, const float *const *y);
// The error-bar plot in a new window, or null.
memplot_window *plot_ts_errorbar_window(Display *display, int n, const float *x, const float *y, const float *dy,
                                        const char *xlabel, const char *ylabel, const char *title,
                                        memplot_window_killfunc kill);
