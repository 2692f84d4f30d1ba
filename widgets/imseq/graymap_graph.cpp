/*
 * Works out the curves of the grey map and shows them in a plot window. ISQ_graymap_draw asks for
 * the float copy, has ISQ_graymap_curves turn the display range and grey levels into a staircase
 * plus an optional histogram, then swaps the plot of the open window or opens a new one. The
 * window is held in seq->aux and leads back to the viewer through userdata, by which
 * ISQ_graymap_mtdkill finds the viewer that has to forget it.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "plot/memplot.h"
#include "plot/tsplot.h"
#include "widgets/imseq/display_options.h"
#include "widgets/imseq/graphs.h"
#include "widgets/imseq/save_button_label.h"
#include "widgets/plot_window.h"

bool ISQ_graymap_curves(int nlev, float bot, float top, const int *grey, const float *values, int count,
                        std::vector<float> *x, std::vector<float> *y, std::vector<float> *h) {
  if (nlev < 1 || grey == nullptr) return false;
  const float d = (top - bot) / nlev;
  if (d == 0.0f || !std::isfinite(d)) return false;
  const int np = 2 * nlev + 2;
  x->assign(np, 0.0f);
  y->assign(np, 0.0f);
  h->clear();
  (*x)[0] = bot;
  // Two points per level make flat steps: 4 levels over 0 to 8 give x = 0, 0, 2, 2, 4, 4, 6, 6, 8,
  // 8, where the two end points repeat the first and last grey.
  for (int i = 0; i < nlev; ++i) {
    (*x)[2 * i + 1] = bot + i * d;
    (*x)[2 * i + 2] = bot + (i + 1) * d;
    const float g = std::clamp(grey[i] / 256.0f, 0.0f, 255.0f);
    (*y)[2 * i + 1] = (*y)[2 * i + 2] = g;
  }
  (*x)[np - 1] = top;
  (*y)[0] = (*y)[1];
  (*y)[np - 1] = (*y)[np - 2];
  if (values == nullptr || count <= 0) return true;
  std::vector<int> bins(nlev, 0);
  const float scale = nlev / (top - bot);
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) continue;  // no bin for a value that is not a number
    const double b = std::trunc((static_cast<double>(values[i]) - bot) * scale);
    // Values outside the range count in the end bins. With 4 levels over 0 to 8, the value 5 gives
    // 2.5 and bin 2, while 8 gives 4 and is put in bin 3.
    const int k = b >= nlev ? nlev - 1 : (b < 0 ? 0 : static_cast<int>(b));
    ++bins[k];
  }
  int hmax = 0;
  // Bin 0 is left out of the peak, so a crowded lowest bin can't flatten the others; its own bar
  // is capped at 255 below.
  if (nlev >= 2)
    for (int k = 1; k < nlev; ++k) hmax = std::max(hmax, bins[k]);
  if (hmax <= 0) return true;
  const float s = static_cast<float>(255.0 / std::sqrt(static_cast<double>(hmax)));
  h->assign(np, 0.0f);
  for (int k = 0; k < nlev; ++k)
    (*h)[2 * k + 1] = (*h)[2 * k + 2] = std::min(255.0f, s * std::sqrt(static_cast<float>(bins[k])));
  return true;
}

void ISQ_graymap_draw(KDX_imseq *seq) {
  if (seq == nullptr || seq->live_state < 2 || seq->context == nullptr || seq->context->use_color_ramp) return;
  ISQ_graph_need(seq, 4, true);
  KDX_DC *dc = seq->context;
  const int nlev = std::clamp(dc->image_color_count, 1, 256);
  const MRI_IMAGE *fim = seq->shown.float_copy;
  std::vector<float> x, y, h;
  const bool ok = ISQ_graymap_curves(nlev, seq->shown.bar_bot, seq->shown.bar_top, dc->gray_levels,
                                     fim != nullptr ? mri_float_ptr(const_cast<MRI_IMAGE *>(fim)) : nullptr,
                                     fim != nullptr ? static_cast<int>(fim->nvox) : 0, &x, &y, &h);
  if (!ok) return;
  const float *series[2] = {y.data(), h.data()};
  plot_ts_set_thick(0.002468f);
  memplot_record *mp = plot_ts_mem(static_cast<int>(x.size()), x.data(), h.empty() ? 1 : 2, 0, series, "Data Value",
                                   h.empty() ? "GrayLevel" : "GrayLevel\\red/Histogram\\black", nullptr, nullptr);
  if (mp == nullptr) {
    std::fprintf(stderr, "*** error in ISQ_graymap_draw: can't make plot_ts_mem\n");
    return;
  }
  // An open window stays where it is and gets the new plot; the plot it held has to be freed
  // before the pointer is overwritten.
  if (memplot_window *w = seq->aux.graymap_window) {
    memplot_delete(w->plot);
    w->plot = mp;
    memplot_window_redraw(w);
    return;
  }
  memplot_window *w = memplot_to_window(dc->display, mp, ISQ_graymap_mtdkill);
  if (w == nullptr) {
    memplot_delete(mp);
    return;
  }
  w->userdata = seq;
  seq->aux.graymap_window = w;
  seq->graymap_window = w->top;
  ISQ_place_widget(seq->shell, w->top);
}

void ISQ_graymap_mtdkill(memplot_window *w) {
  if (w == nullptr) return;
  auto *seq = static_cast<KDX_imseq *>(w->userdata);
  if (seq == nullptr || seq->live_state < 1) return;
  if (seq->aux.graymap_window == w) seq->aux.graymap_window = nullptr;
  seq->graymap_window = nullptr;
  seq->shown.need_float_copy &= ~4;  // the copy itself stays
}
