// Time-series plots: one or more data series turned into a finished
// in-memory plot (rounded axes with ticks and labels, axis labels, title,
// legend, series as lines, steps or box markers in cycling colours, extra
// decorations, one box or one box per series), and the process-wide
// settings that shape them.  GUI thread only.
#pragma once

#include "plot/memplot.h"

// One decoration drawn by the next plot: kind 1 vertical band, 2 filled
// box, 3 line segment.
struct plot_ts_extra {
  int kind, series;
  float x1, x2, red, green, blue, y1, y2, ymid, red2, green2, blue2;
  int dash;
};

void plot_ts_set_aspect(float aspect);
void plot_ts_set_axes(int on);
// Non-zero also turns the axes off; 1 keeps the title, 2 or more drops it.
void plot_ts_set_naked(int naked);
void plot_ts_set_boxsize(float size);
void plot_ts_set_noline(int mode);
void plot_ts_set_steps(int on);
void plot_ts_set_axis_rounding(int xflag, int yflag);
// Explicit axes for the next plot only (a negative major means automatic).
void plot_ts_set_xaxis(int major, int minor, float limit1, float limit2);
void plot_ts_set_yaxis(int major, int minor, float limit1, float limit2);
// n > 0 with all three arrays: copies min(n, 99) colours and returns that
// number; otherwise restores the four default colours and returns 0.
int plot_ts_set_colors(int n, const float *red, const float *green, const float *blue);
void plot_ts_set_dashes(int n, const int *codes);
void plot_ts_set_thick(float thick);
void plot_ts_set_frame_thick(float thick);
void plot_ts_set_thick_range(int lo, int hi, float thick);
void plot_ts_add_xband(int series, float x1, float x2, float red, float green, float blue);
void plot_ts_add_box(int series, float x1, float y1, float x2, float y2, float ymid, float red,
                     float green, float blue, float red2, float green2, float blue2);
void plot_ts_add_segment(int series, int dash, float x1, float y1, float x2, float y2, float red,
                         float green, float blue);
void plot_ts_clear_extras(void);
// n >= 2 with the array: appends a copy; returns the number of arrays (the
// unchanged number otherwise).
int plot_ts_add_xmulti(int n, const float *x);
// Each location is written when given; the arrays stay owned here.
void plot_ts_get_xmulti(int *count, const int **lengths, const float *const **arrays);
void plot_ts_clear_xmulti(void);
// Reads series colours (ORNU_SKERROW_COLOR_nn) and the default thickness
// (ORNU_SKERROW_THIK, ORNU_SKERROW_THICK) once; unrecognisable colours get a
// message on standard error and leave their entry unchanged.
void plot_ts_read_env(void);
// Puts every setting back to its initial value (tests and new sessions).
void plot_ts_reset_settings(void);

// The colour of series j (counted from 0) and its dash code.
void plot_ts_series_colour(int j, float *r, float *g, float *b);
int plot_ts_series_dash(int j);

// Builds the plot of ny series of nx points (x null: 0..nx-1); mask bit 1
// one box per series, bit 2 a y scale per series; labels, title and names
// may be null.  The new plot (active, owned by the plot list) or null when
// nx < 2, ny < 1, y is null or the x values span no range.
memplot_record *plot_ts_mem(int nx, const float *x, int ny, int mask, const float *const *y,
                            const char *xlabel, const char *ylabel, const char *title,
                            const char *const *names);
// A box marker of shape t around the user point (x, y).
void plot_ts_draw_box(int t, float x, float y);
