/*
 * Draws graphs of pixel rows from the displayed image in a window of their own. The menu callback
 * stores the row count and forces a redisplay, which calls ISQ_rowgraph_draw; that asks the owner
 * for the focus point, has ISQ_rowgraph_plot build the plot, and opens, refreshes or closes the
 * window. A count of 0 means no window, and closing the window sets the count back to 0.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "image/mri_nonfinite.h"
#include "plot/memplot.h"
#include "plot/plotpak.h"
#include "plot/tsplot.h"
#include "runtime/messages.h"
#include "widgets/arrow_value.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/plot_rgb_window.h"
#include "widgets/plot_window.h"
#include "widgets/plot_x11.h"

namespace {
bool live(const KDX_imseq *seq) { return seq != nullptr && seq->live_state >= 2; }
}  // namespace

// Rows run from jbot towards row 0 and stop there: count 3 with jbot 1 plots rows 1 and 0. The
// caller owns the returned plot.
memplot_record *ISQ_rowgraph_plot(MRI_IMAGE *fim, int count, int jbot, int xmark, bool marker) {
  if (fim == nullptr || fim->kind != MRI_float || count < 1 || jbot < 0 || jbot >= fim->ny) return nullptr;
  const int nx = fim->nx, nrow = std::min(count, jbot + 1);
  float *v = mri_float_ptr(fim);
  std::vector<const float *> rows;
  for (int i = 0; i < nrow; ++i) {
    float *r = v + static_cast<size_t>(jbot - i) * nx;
    // This changes the image itself: NaN and infinite pixels become 0 in fim, as the plot reads
    // straight from its rows.
    THD_zero_nonfinite_floats(nx, r);
    rows.push_back(r);
  }
  plot_ts_set_thick(0.0034567f);
  memplot_record *mp = plot_ts_mem(nx, nullptr, nrow, 1, rows.data(), "Column (pixels)", nullptr, nullptr, nullptr);
  if (mp == nullptr || !marker || xmark < 0 || xmark >= nx) return mp;
  const float x = static_cast<float>(xmark), y = rows[0][xmark];
  float xbot = 0, xtop = 0, ybot = 0, ytop = 0;
  // Reads the coordinate range left by plot_ts_mem, so it must follow that call. An x range of 0
  // to 255 gives dx = 4.08; dy is also multiplied by nrow, so a y range of 0 to 100 with 3 rows
  // gives 4.8.
  plotpak_getset(nullptr, nullptr, nullptr, nullptr, &xbot, &xtop, &ybot, &ytop);
  const float dx = static_cast<float>(0.016 * std::fabs(xtop - xbot));
  const float dy = static_cast<float>(nrow * 0.016 * std::fabs(ytop - ybot));
  memplot_set_thick(0.004f);
  memplot_set_color(0.8f, 0.0f, 0.2f);
  plotpak_line(x - dx, y, x + dx, y);
  plotpak_line(x, y - dy, x, y + dy);
  plotpak_line(x - dx, y - dy, x + dx, y + dy);
  plotpak_line(x + dx, y - dy, x - dx, y + dy);
  memplot_set_color(0.2f, 0.0f, 0.8f);
  plotpak_line(x + dx, y - dy, x + dx, y + dy);
  plotpak_line(x + dx, y + dy, x - dx, y + dy);
  plotpak_line(x - dx, y + dy, x - dx, y - dy);
  plotpak_line(x - dx, y - dy, x + dx, y - dy);
  memplot_set_color(0.0f, 0.0f, 0.0f);
  memplot_set_thick(0.0f);
  return mp;
}

void ISQ_rowgraph_draw(KDX_imseq *seq) {
  if (!live(seq)) return;
  if (seq->aux.rowgraph_count == 0) {
    memplot_window *w = seq->aux.rowgraph_window;
    // Cleared before deletion, so code called while the window goes down cannot reach it through
    // seq.
    seq->aux.rowgraph_window = nullptr;
    if (w != nullptr) memplot_window_delete(w);
    return;
  }
  MRI_IMAGE *fim = seq->shown.float_copy;
  if (fim == nullptr) return;
  int at[3];
  ISQ_query_focus(seq, at);
  if (at[0] < 0 || at[1] < 0) {
    ERROR_message("in ISQ_rowgraph_draw: xim=%d yim=%d", at[0], at[1]);
    return;
  }
  int xim = at[0], yim = at[1];
  // The owner's point is in displayed orientation, while the float image is stored unflipped. The
  // row is checked next; a column outside the image merely loses its marker in ISQ_rowgraph_plot.
  ISQ_unflipxy(seq, &xim, &yim);
  if (yim < 0 || yim >= fim->ny) {
    ERROR_message("in ISQ_rowgraph_draw: jbot=%d", yim);
    return;
  }
  memplot_record *mp = ISQ_rowgraph_plot(fim, seq->aux.rowgraph_count, yim, xim, ISQ_graph_marker_on(seq));
  if (mp == nullptr) {
    ERROR_message("in ISQ_rowgraph_draw: can't make plot_ts_mem");
    return;
  }
  // An open window is reused: its old plot is deleted and it takes over the new one.
  if (memplot_window *w = seq->aux.rowgraph_window) {
    memplot_delete(w->plot);
    w->plot = mp;
    memplot_window_redraw(w);
    return;
  }
  memplot_set_X11_drawfunc(memplot_to_window_CB);
  memplot_window *w = memplot_to_window(seq->context->display, mp, ISQ_rowgraph_mtdkill);
  if (w == nullptr) {
    // No window took the plot, so it is still owned here and must be freed.
    memplot_delete(mp);
    return;
  }
  w->userdata = seq;
  seq->aux.rowgraph_window = w;
}

// The need flag is set before the redisplay, so the float copy can be made in the same pass.
// ISQ_DRIVE_NEW_IMAGE drops the cached image even though the index is unchanged.
void ISQ_rowgraph_CB(KDX_arrowval *av, void *s) {
  auto *seq = static_cast<KDX_imseq *>(s);
  if (seq == nullptr || seq->live_state < 1 || av == nullptr || av->int_value == seq->aux.rowgraph_count) return;
  seq->aux.rowgraph_count = av->int_value;
  ISQ_graph_need(seq, 1, av->int_value >= 1);
  ISQ_redisplay(seq, -1, ISQ_DRIVE_NEW_IMAGE);
}

// The text sits in one static buffer, so it is valid until the next call.
const char *ISQ_rowgraph_label(KDX_arrowval *av, void *) {
  static char text[16];
  std::snprintf(text, sizeof text, "%2d  ", av != nullptr ? av->int_value : 0);
  return text;
}

// Runs when the window is being closed, so it forgets the pointer and does not delete the window.
// The zero count keeps the next redraw from opening it again.
void ISQ_rowgraph_mtdkill(memplot_window *w) {
  if (w == nullptr) return;
  auto *seq = static_cast<KDX_imseq *>(w->userdata);
  if (seq == nullptr || seq->live_state < 1) return;
  if (seq->aux.rowgraph_window == w) seq->aux.rowgraph_window = nullptr;
  ISQ_graph_menu_reset(seq, 0);
  // Bit 1 of the float-copy need stays set until the menu callback clears it.
  seq->aux.rowgraph_count = 0;
}
