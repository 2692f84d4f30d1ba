// Two variants of the time-series plot: the frame of a live plot (fixed
// axis ranges, frame and legend, no data) with data added in pieces, and a
// plot of one series with error bars.  Both follow the time-series
// settings.  GUI thread only.
#pragma once

#include "plot/memplot.h"

// The parameters of a live plot: its frame (plot coordinates) and its
// rounded ranges (data units).
struct plot_ts_live {
  float frame_left, frame_right, frame_bottom, frame_top;
  float xbot, xtop, ybot, ytop;
};

// Builds the empty framed plot "Tsplot" (or a free variant of the name) for
// |ny| series (ny < 0: one box per series) over x xbot..xtop and y
// ybot..ytop, and fills params.  The new plot (active, owned by the plot
// list), or null when ny is 0 or a range is empty or reversed.
memplot_record *plot_ts_live_mem(int ny, const char *xlabel, const char *ylabel, const char *title,
                                 const char *const *names, float xbot, float xtop, float ybot, float ytop,
                                 plot_ts_live *params);
// Appends lines for nx points of |ny| series to the live plot (ny < 0: one
// box per series), skipping pairs with values of 1e10 or more in
// magnitude.  The index of the first new element, or -1 when nothing could
// be added (arguments missing, nx < 2, ny 0, or the plot not in the list).
int plot_ts_live_add_mem(memplot_record *plot, const plot_ts_live *params, int nx, const float *x, int ny,
                         const float *const *y);
// The plot "tsplot" of n points (x null: 0..n-1) with bars of +/- dy (bars
// only for n < 334, caps always, nothing where dy is 0; points with a value
// of 1e10 or more in magnitude are skipped and do not set the y range); the
// new active plot, or null when n < 2, y or dy is null or the x values span no range.
memplot_record *plot_ts_errorbar_mem(int n, const float *x, const float *y, const float *dy, const char *xlabel,
                                     const char *ylabel, const char *title);
