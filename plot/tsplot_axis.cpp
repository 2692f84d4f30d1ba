// Axis ranges and tick counts of the time-series plots.
#include <cmath>

#include "plot/tsplot_state.h"

// Chooses axis ends and tick counts, changing the ends in place. The larger power of ten of the
// two ends (250 gives 100, zero gives 0) is the starting spacing for plot_ts_round_range, and the
// flags in plot_ts decide whether the axis functions round at all.
float plot_ts_power(float v) {
  if (v == 0.0f) return 0.0f;
  return (float)std::pow(10.0, std::floor(std::log10(std::fabs((double)v)) + 0.000001));
}

void plot_ts_round_range(float &a, float &b, float P, int &major, int &minor) {
  // A width beyond the float range (or a spacing that gives no finite
  // count) keeps the spacing; ends that would round beyond it stay as given.
  const float q = (b - a) / P;
  // Narrow ranges get a finer spacing: 0 to 2.5 with P = 1 gives k = 1 and spacing 0.2, so the
  // axis ends at 2.6 with 13 major intervals.
  const int k = (std::isfinite(q) && std::fabs(q) < 2.0e9f) ? (int)q - 1 : -1;
  switch (k) {
    case 0: P *= 0.1f; break;
    case 1: P *= 0.2f; break;
    case 2: P *= 0.25f; break;
    case 3:
    case 4: P *= 0.5f; break;
    default: break;
  }
  const float ra = std::floor(a / P) * P, rb = std::ceil(b / P) * P;
  const float m = std::floor((rb - ra) / P + 0.5f);
  if (!std::isfinite(ra) || !std::isfinite(rb) || !(m >= 0.0f && m < 2.0e9f)) {
    major = 1;
    minor = 10;
    return;
  }
  a = ra;
  b = rb;
  major = (int)m;
  minor = major < 3 ? 10 : (major < 6 ? 5 : 2);
}

void plot_ts_auto_xaxis(float xmin, float xmax, float &left, float &right, int &major, int &minor) {
  const float P = std::fmax(plot_ts_power(xmin), plot_ts_power(xmax));
  left = xmin;
  right = xmax;
  if (P != 0.0f && plot_ts.xround >= 1) {
    plot_ts_round_range(left, right, P, major, minor);
  } else {
    major = 1;
    const float w = xmax - xmin;
    const float n = std::round(w);
    // A nearly whole width up to 200 gets one minor interval per unit, which suits index axes.
    minor = (std::fabs(w - n) < 0.01f && n < 201.0f) ? (int)n : 10;
  }
}

void plot_ts_auto_yaxis(float &a, float &b, int &major, int &minor) {
  const float P = std::fmax(plot_ts_power(a), plot_ts_power(b));
  if (P != 0.0f && plot_ts.yround >= 1) {
    plot_ts_round_range(a, b, P, major, minor);
  } else if (plot_ts.yround == 0) {
    // Unrounded y axes get half a percent of room at each end.
    const float w = b - a;
    a -= 0.005f * w;
    b += 0.005f * w;
    major = 1;
    minor = 10;
  }
}

int plot_ts_label_code(int xmajor, int ymajor) {
  return (xmajor >= 1 && ymajor >= 1) ? 1 : xmajor >= 1 ? 2 : ymajor >= 1 ? 3 : 0;
}
