/*
 * Draws time-series plots into memplot records: text and legends are placed on the plot, while
 * data go through the mapping that plotpak_set installs. A live plot takes two steps.
 * plot_ts_live_mem rounds the ranges, draws the empty frame and hands both back in a plot_ts_live
 * record; plot_ts_live_add_mem then rebuilds the same mapping from that record on each call and
 * appends lines. Stacked boxes line up only if both calls get the same negative ny.
 * plot_ts_errorbar_mem does axes, line and bars in one call. Colours, thicknesses and axis choices
 * come from the shared plot_ts settings.
 */
#include "plot/tsplot_variants.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "plot/plotpak.h"
#include "plot/tsplot.h"
#include "plot/tsplot_state.h"

namespace {

constexpr float kBig = 1.e10f;

// Keeps NaN and infinite limits out of the plotpak_set mapping.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }
void black() { memplot_set_color(0.0f, 0.0f, 0.0f); }
void series_colour(int j) {
  float r, g, b;
  plot_ts_series_colour(j, &r, &g, &b);
  memplot_set_color(r, g, b);
}
// The comparison is false for NaN as well, so this one test drops NaN, infinities and huge values.
bool small(float v) { return std::fabs(v) < kBig; }

// The x label centred at (xl, bottom - 0.06), the y label upright at (yx, yy).
void labels(const char *xlabel, const char *ylabel, float xl, float bottom, float yx, float yy) {
  black();
  if (xlabel != nullptr && xlabel[0] != '\0') plotpak_pwritf(xl, bottom - 0.06f, xlabel, 16, 0, 0);
  if (ylabel != nullptr && ylabel[0] != '\0') plotpak_pwritf(yx, yy, ylabel, 16, 90, 0);
}

// The lines of one series between consecutive points that are all small.
void series_lines(int nx, const float *x, const float *y) {
  // A rejected point removes the segments on both sides of it, and nothing bridges the gap.
  for (int k = 1; k < nx; ++k)
    if (small(x[k - 1]) && small(x[k]) && small(y[k - 1]) && small(y[k])) plotpak_line(x[k - 1], y[k - 1], x[k], y[k]);
}

// Box i of n in the frame of the parameters.
void set_box(const plot_ts_live &p, int i, int n, float fx) {
  // The n boxes and the n - 1 gaps of 0.07 h between them fill the frame exactly: for n = 2 and a
  // frame of 0.1 to 0.95, h = 0.85 / 2.07 = 0.411. Box 0 is the lowest.
  const float h = (p.frame_top - p.frame_bottom) / (n * 1.07f - 0.07f);
  const float b0 = p.frame_bottom + 1.07f * i * h;
  plotpak_set(p.frame_left * fx, p.frame_right * fx, b0, b0 + h, p.xbot, p.xtop, finite_or_zero(p.ybot),
              finite_or_zero(p.ytop), 1);
}

}  // namespace

memplot_record *plot_ts_live_mem(int ny, const char *xlabel, const char *ylabel, const char *title,
                                 const char *const *names, float xbot, float xtop, float ybot, float ytop,
                                 plot_ts_live *params) {
  // The negated comparisons also refuse NaN limits, and nothing has been created yet at this
  // point.
  if (ny == 0 || !(xbot < xtop) || !(ybot < ytop) || params == nullptr) return nullptr;
  plot_ts_read_env();
  plot_ts_settings &S = plot_ts;
  // Level 1 drops the names and axis labels but keeps the title; level 2 drops the title too. This
  // has to come before have_title, which decides the frame's height.
  if (S.naked) {
    names = nullptr;
    xlabel = ylabel = nullptr;
    if (S.naked >= 2) title = nullptr;
  }
  const bool have_title = title != nullptr && title[0] != '\0';

  float xl, xr;
  int xmajor, xminor;
  plot_ts_auto_xaxis(xbot, xtop, xl, xr, xmajor, xminor);
  int ymajor = 1, yminor = 10;
  plot_ts_auto_yaxis(ybot, ytop, ymajor, yminor);

  const float aspect = S.aspect;
  memplot_create_unique("Tsplot", aspect);
  memplot_set_thick(S.frame_thick * 1.5f);
  float left = names != nullptr ? 0.13f : 0.15f, right = names != nullptr ? 1.11f : 1.27f;
  float bottom = have_title ? 0.09f : 0.1f, top = have_title ? 0.93f : 0.95f;
  if (S.naked) {
    left = 0.0f;
    right = 1.3f;
    bottom = 0.0f;
    top = have_title ? 0.89f : 0.98f;
  }
  // The frame's x positions are laid out for an aspect of 1.3 and scaled to the actual one: at
  // aspect 2.6 a left edge of 0.15 becomes 0.3.
  const float fx = aspect / 1.3f;
  labels(xlabel, ylabel, 0.5f * (left + right), bottom, left - 0.1f, 0.5f * (bottom + top));
  if (have_title && !S.naked) plotpak_pwritf(left, top + 0.01f, title, 18, 0, -2);
  *params = plot_ts_live{left, right, bottom, top, xl, xr, ybot, ytop};

  auto legend = [&](int i, float ypos) {
    const char *name = names[i];
    series_colour(i);
    memplot_set_thick(S.thick * 1.234f);
    plotpak_phline(right + 0.008f, ypos, right + 0.042f, ypos);
    black();
    // Names of 11 characters or more get the smaller text.
    const int size = std::strlen(name) < 11 ? 12 : 9;
    memplot_set_thick(size * S.frame_thick / 13.9f);
    plotpak_pwritf(right + 0.048f, ypos, name, size, 0, -1);
  };

  if (ny > 0) {
    if (names != nullptr) {
      // k counts only the series that have a name, so unnamed ones leave no hole in the legend,
      // while the colour still follows the series index i.
      int k = 0;
      for (int i = 0; i < ny; ++i)
        if (names[i] != nullptr && names[i][0] != '\0') legend(i, top - 0.05f * k++);
    }
    plotpak_set(left * fx, right * fx, bottom, top, finite_or_zero(xl), finite_or_zero(xr), finite_or_zero(ybot),
                finite_or_zero(ytop), 1);
    if (S.axes) {
      black();
      plotpak_perimm(xmajor, xminor, ymajor, yminor, plot_ts_label_code(xmajor, ymajor));
    }
  } else {
    const int n = -ny;
    const float h = (top - bottom) / (n * 1.07f - 0.07f);
    if (names != nullptr)
      for (int i = 0; i < n; ++i) {
        const float b0 = bottom + 1.07f * i * h;
        if (names[i] != nullptr && names[i][0] != '\0') legend(i, 0.7f * (b0 + h) + 0.3f * b0);
      }
    // The power is 0 for a limit of 0, so a zero ybot leaves the choice to ytop. A range of 0 to 3
    // gives P = 1, m = 3 and 6 minor divisions; if P is still 0, the default of 5 stays and the
    // division is skipped.
    const float pb = plot_ts_power(ybot), pt = plot_ts_power(ytop);
    const float P = pb > 0.0f ? std::fmin(pb, pt) : pt;
    int bminor = 5;
    if (P != 0.0f) {
      const int m = (int)std::floor((ytop - ybot) / P + 0.5f);
      bminor = m == 1 ? 5 : m == 2 ? 4 : m == 3 ? 6 : m;
    }
    // From the top box down to box 0, the only one that gets x labels.
    for (int i = n - 1; i >= 0; --i) {
      set_box(*params, i, n, fx);
      if (S.axes) {
        black();
        plotpak_perimm(xmajor, xminor, 1, bminor, (i == 0 && xmajor >= 1) ? 2 : 0);
      }
      if (ybot < 0.0f && ytop > 0.0f) {
        plotpak_setlin(5);
        plotpak_line(xl, 0.0f, xr, 0.0f);
        plotpak_setlin(1);
      }
    }
  }
  if (S.naked && have_title) plotpak_pwritf_phys(left + 0.05f, top + 0.02f, title, 18, 0, -1);
  return memplot_get_active();
}

int plot_ts_live_add_mem(memplot_record *plot, const plot_ts_live *params, int nx, const float *x, int ny,
                         const float *const *y) {
  if (plot == nullptr || params == nullptr || nx < 2 || ny == 0 || x == nullptr || y == nullptr) return -1;
  const int n = ny < 0 ? -ny : ny;
  // Checked before anything is drawn, so a null series cannot leave the plot partly extended.
  for (int i = 0; i < n; ++i)
    if (y[i] == nullptr) return -1;
  plot_ts_read_env();
  // Selection goes by name, so the pointer is compared afterwards to make sure that the active
  // plot is the caller's.
  if (memplot_select(plot->name) != 0 || memplot_get_active() != plot) return -1;
  // Taken before drawing, this count is the index of the first element added.
  const int start = plot->element_count;
  // The aspect is read from the settings, not from params, so it must still be the one the frame
  // was built with.
  const float fx = plot_ts.aspect / 1.3f;
  memplot_set_thick(plot_ts.thick);
  if (ny < 0) {
    for (int i = n - 1; i >= 0; --i) {
      set_box(*params, i, n, fx);
      series_colour(i);
      series_lines(nx, x, y[i]);
    }
  } else {
    plotpak_set(params->frame_left * fx, params->frame_right * fx, params->frame_bottom, params->frame_top,
                params->xbot, params->xtop, finite_or_zero(params->ybot), finite_or_zero(params->ytop), 1);
    for (int i = 0; i < n; ++i) {
      series_colour(i);
      series_lines(nx, x, y[i]);
    }
  }
  memplot_set_thick(0.0f);
  black();
  return start;
}

memplot_record *plot_ts_errorbar_mem(int n, const float *x, const float *y, const float *dy, const char *xlabel,
                                     const char *ylabel, const char *title) {
  if (n < 2 || y == nullptr || dy == nullptr) return nullptr;
  plot_ts_read_env();
  plot_ts_settings &S = plot_ts;

  std::vector<float> xgen;
  // Inverted start values: if no x is usable, xmax stays below xmin and the range test below
  // returns null.
  float xmin = 1.e38f, xmax = -1.e38f;
  if (x != nullptr) {
    for (int i = 0; i < n; ++i)
      if (small(x[i])) {
        xmin = std::fmin(xmin, x[i]);
        xmax = std::fmax(xmax, x[i]);
      }
    if (!(xmax > xmin)) return nullptr;
  } else {
    xgen.resize(static_cast<size_t>(n));
    std::iota(xgen.begin(), xgen.end(), 0.0f);
    x = xgen.data();
    xmin = 0.0f;
    xmax = (float)(n - 1);
  }
  float xl, xr;
  int xmajor, xminor;
  if (S.xaxis.major >= 0) {
    xl = S.xaxis.limit1;
    xr = S.xaxis.limit2;
    xmajor = S.xaxis.major;
    xminor = S.xaxis.minor;
  } else {
    plot_ts_auto_xaxis(xmin, xmax, xl, xr, xmajor, xminor);
  }

  float ybot = 1.e38f, ytop = -1.e38f;
  for (int i = 0; i < n; ++i) {
    ybot = std::fmin(ybot, y[i]);
    ytop = std::fmax(ytop, y[i]);
  }
  // fmin and fmax pass over NaN, so the start values survive only when every y is NaN; the range
  // then becomes 0 to 0 and is widened next.
  if (ybot > ytop) ybot = ytop = 0.0f;
  ybot = finite_or_zero(ybot);
  ytop = finite_or_zero(ytop);
  if (ytop <= ybot) {
    // A flat series gets room on both sides: all y = 2 gives d = 0.2 and a range of 1.8 to 2.2.
    const float d = 0.05f * std::fabs(ybot) + 0.1f;
    ytop = ybot + d;
    ybot = ybot - d;
  }
  int ymajor = 1, yminor = 10;
  if (S.yaxis.major >= 0) {
    ybot = S.yaxis.limit1;
    ytop = S.yaxis.limit2;
    ymajor = S.yaxis.major;
    yminor = S.yaxis.minor;
  } else {
    plot_ts_auto_yaxis(ybot, ytop, ymajor, yminor);
  }
  // Manual axes last for one plot; the early null returns above leave them set for the next call.
  S.xaxis.major = -1;
  S.yaxis.major = -1;

  const float aspect = S.aspect;
  memplot_create_unique("tsplot", aspect);
  memplot_set_thick(S.frame_thick);
  const bool have_title = title != nullptr && title[0] != '\0';
  const float left = 0.15f, right = 1.27f;
  const float bottom = have_title ? 0.09f : 0.1f, top = have_title ? 0.93f : 0.95f;
  labels(xlabel, ylabel, 0.71f, bottom, 0.05f, 0.5f * (bottom + top));
  if (have_title) plotpak_pwritf(0.16f, top + 0.01f, title, 18, 0, -2);

  const float fx = aspect / 1.3f;
  plotpak_set(left * fx, right * fx, bottom, top, xl, xr, ybot, ytop, 1);
  if (S.axes) {
    black();
    memplot_set_thick(S.frame_thick);
    plotpak_perimm(xmajor, xminor, ymajor, yminor, plot_ts_label_code(xmajor, ymajor));
  }
  series_colour(0);
  memplot_set_thick(S.thick);
  series_lines(n, x, y);

  series_colour(1);
  memplot_set_thick(0.0f);
  // Half the width of a cap, in x units: an axis of 0 to 300 gives about 1, so caps are about 2
  // wide.
  const float w = (xr - xl) * 0.00333f;
  for (int i = 0; i < n; ++i) {
    if (!small(x[i]) || !small(y[i]) || !small(dy[i]) || dy[i] == 0.0f) continue;
    plotpak_line(x[i] - w, y[i] - dy[i], x[i] + w, y[i] - dy[i]);
    plotpak_line(x[i] - w, y[i] + dy[i], x[i] + w, y[i] + dy[i]);
    if (n < 334) plotpak_line(x[i], y[i] - dy[i], x[i], y[i] + dy[i]);
  }
  black();
  return memplot_get_active();
}
