/*
 * Builds plot records in memory and hands them to plot windows, either complete or as a live plot
 * that grows. Each opener makes the record first and then the window; once the window exists it
 * owns the record, and until then the opener must delete it on failure. The live pair shares a
 * plot_ts_live record through the window's userdata: plot_ts_live_open stores it, and
 * plot_ts_live_add reads it to place new points.
 */
#include "widgets/tsplot_windows.h"

#include <cstdlib>

#include "plot/tsplot.h"
#include "widgets/plot_x11.h"

memplot_window *plot_ts_live_open(Display *display, int ny, const char *xlabel, const char *ylabel, const char *title,
                                  const char *const *names, float xbot, float xtop, float ybot, float ytop,
                                  memplot_window_killfunc kill) {
  if (display == nullptr) return nullptr;
  auto *params = static_cast<plot_ts_live *>(std::calloc(1, sizeof(plot_ts_live)));
  memplot_record *plot = plot_ts_live_mem(ny, xlabel, ylabel, title, names, xbot, xtop, ybot, ytop, params);
  // No window owns anything yet, so each failure path releases what has been made so far: here
  // only params, below the plot as well.
  if (plot == nullptr) {
    std::free(params);
    return nullptr;
  }
  memplot_window *w = memplot_to_window(display, plot, kill);
  if (w == nullptr) {
    memplot_delete(plot);
    std::free(params);
    return nullptr;
  }
  w->userdata = params;
  return w;
}

void plot_ts_live_add(memplot_window *window, int nx, const float *x, int ny, const float *const *y) {
  if (window == nullptr || !window->alive || window->userdata == nullptr) return;
  const auto *params = static_cast<const plot_ts_live *>(window->userdata);
  // start marks where the new lines begin in the record, and a negative value means nothing was
  // added. The lines stay in the record even if the window cannot be drawn to now.
  const int start = plot_ts_live_add_mem(window->plot, params, nx, x, ny, y);
  if (start < 0 || window->drawing == nullptr || XtWindow(window->drawing) == 0) return;
  memplot_to_X11(XtDisplay(window->drawing), XtWindow(window->drawing), window->plot, start, 0, MEMPLOT_FREE_ASPECT);
}

void plot_ts_window(Display *display, int nx, const float *x, int ny, const float *const *y, const char *xlabel,
                    const char *ylabel, const char *title, const char *const *names, memplot_window_killfunc kill) {
  if (display == nullptr) return;
  // The signs are options, folded into mask bits before the counts are made positive: nx = -100
  // and ny = -3 give mask 3 with 100 points of 3 series.
  const int mask = (ny < 0 ? 1 : 0) + (nx < 0 ? 2 : 0);
  memplot_record *plot = plot_ts_mem(std::abs(nx), x, std::abs(ny), mask, y, xlabel, ylabel, title, names);
  if (plot == nullptr) return;
  if (memplot_to_window(display, plot, kill) == nullptr) memplot_delete(plot);
}

memplot_window *plot_ts_errorbar_window(Display *display, int n, const float *x, const float *y, const float *dy,
                                        const char *xlabel, const char *ylabel, const char *title,
                                        memplot_window_killfunc kill) {
  if (display == nullptr) return nullptr;
  memplot_record *plot = plot_ts_errorbar_mem(n, x, y, dy, xlabel, ylabel, title);
  if (plot == nullptr) return nullptr;
  memplot_window *w = memplot_to_window(display, plot, kill);
  if (w == nullptr) memplot_delete(plot);
  return w;
}
