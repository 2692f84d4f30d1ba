// The viewer's graph windows: row graphs of the image rows at the
// crosshair, the grey map (display grey level per data value, with a
// histogram of the shown image), and the surface graph (the shown image as
// a wire-mesh relief turned with an arrow pad).  Each lives in a plot
// window of its own that the viewer keeps in its aux record; the viewer's
// redisplay redraws them.  GUI thread only.
#pragma once

#include <vector>

#include "widgets/imseq/imseq.h"

struct memplot_record;
struct memplot_window;

// The graphs read the float copy of the shown image that the display
// pipeline keeps (the values after the caller's transforms, turned and
// mirrored) while a bit of shown.need_float_copy is set: 1 row graphs,
// 2 surface graph, 4 grey map.  Sets or clears a bit; clearing the last
// one frees the copy.
void ISQ_graph_need(KDX_imseq *seq, int bit, bool on);
// Sets the display-options panel's "RowGraphs" (which 0) or "SurfGraph"
// (which 1) menu to 0 when the panel is open (a graph window the user
// closed).
void ISQ_graph_menu_reset(KDX_imseq *seq, int which);
// The crosshair in the shown image's pixels: true with *x, *y when the
// caller answered the focus query with a position of 0 or more.
bool ISQ_graph_crosshair(KDX_imseq *seq, int *x, int *y);
// True when the flag marker may be drawn: overlays shown, a non-zero
// opacity and no underlay/overlay mixing.
bool ISQ_graph_marker_on(const KDX_imseq *seq);

// ---- row graphs ----

// The row-graph plot of a float image: rows jbot, jbot-1, ... (at most
// `count`, never above row 0), one box each, non-finite values drawn as 0
// (and set to 0 in the image); with the marker at column xmark of row jbot
// when xmark is inside the image and `marker` is true.  The new active
// plot, or null.
memplot_record *ISQ_rowgraph_plot(MRI_IMAGE *fim, int count, int jbot, int xmark, bool marker);
// Draws, refreshes or closes the row-graph window by the row-graph count.
void ISQ_rowgraph_draw(KDX_imseq *seq);
// The "RowGraphs" menu (data: the viewer).
void ISQ_rowgraph_CB(KDX_arrowval *av, void *seq);
// The menu's text: the value as "%2d  " (one static buffer).
const char *ISQ_rowgraph_label(KDX_arrowval *av, void *data);
// The row-graph window closed by the user: the count and the panel's menu
// go back to 0, and the row graphs no longer need the float copy.
void ISQ_rowgraph_mtdkill(memplot_window *window);

// ---- grey map ----

// The grey-map curves: x and the grey staircase y on 2*nlev+2 points over
// [bot, top], and the square-root histogram h of the values (empty when
// the largest count of bins 1..nlev-1 is 0).  grey[i] is level i's
// intensity on the 16-bit scale.  False when top equals bot or nlev < 1.
bool ISQ_graymap_curves(int nlev, float bot, float top, const int *grey, const float *values, int count,
                        std::vector<float> *x, std::vector<float> *y, std::vector<float> *h);
// Draws or refreshes the grey-map window over the display range
// (shown.bar_bot .. bar_top); nothing on a colour palette.
void ISQ_graymap_draw(KDX_imseq *seq);
// The grey-map window closed by the user: forgotten, and the grey map no
// longer needs the float copy (the copy itself stays).
void ISQ_graymap_mtdkill(memplot_window *window);

// ---- surface graph ----

// The wire-mesh relief of an image as a new active plot named for "imsurf"
// (null for a null image or one below 3 x 3): values times factor (1 or 0:
// unchanged), scaled to rise to 0.85 of the geometric mean of the extents,
// seen from theta and phi degrees; the marker at (column, row) when inside.
memplot_record *plot_image_surface(MRI_IMAGE *im, int column, int row, float factor, float theta, float phi);
// Draws, refreshes or closes the surface-graph window by its mode.
void ISQ_surfgraph_draw(KDX_imseq *seq);
// The "SurfGraph" menu (0 off, 1 surface, 2 upside down).
void ISQ_surfgraph_CB(KDX_arrowval *av, void *seq);
// The surface-graph window closed by the user: the view angles are reset,
// the arrow pad freed, the mode and the panel's menu go back to 0, and the
// surface graph no longer needs the float copy.
void ISQ_surfgraph_mtdkill(memplot_window *window);
// The window's arrow pad: arrows turn the view by 10 degrees (2 with Mod1,
// 90 with Shift or Control), the centre restores 55 and 285.
void ISQ_surfgraph_arrowpad_CB(KDX_arrowpad *pad, void *seq);
// The angle turned into [0, 360).
float ISQ_surfgraph_wrap(float angle);
