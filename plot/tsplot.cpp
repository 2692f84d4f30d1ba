// The time-series plot builder.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "plot/memplot.h"
#include "plot/plotpak.h"
#include "plot/tsplot.h"
#include "plot/tsplot_state.h"

namespace {

// Builds a time-series plot by working out ranges first and then issuing drawing calls against a
// newly created memplot. plot_ts_mem settles the x range, the y ranges, the frame and the labels,
// and then draws decorations, axes and series, with plot_ts_draw_box supplying the markers. The
// shared plot_ts state steers every stage; explicit axes and decorations are used up by a finished
// build, while the other settings stay. plotpak_set has to run before anything given in data
// coordinates, since it fixes their mapping to the frame. Colour, thickness and line style persist
// between drawing calls, so steps set what they need and put dashes back to 1.
constexpr float kBig = 1.e10f;

// Keeps NaN and infinity out of the limits handed to plotpak_set.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

void black() { memplot_set_color(0.0f, 0.0f, 0.0f); }

void series_colour(int j) {
  float r, g, b;
  plot_ts_series_colour(j, &r, &g, &b);
  memplot_set_color(r, g, b);
}

// A marker held back for drawing in mixed order. The series is kept because it decides both colour
// and shape.
struct collected_point {
  float x, y;
  int series;
};

// Both ends count as inside, and NaN fails. With lo above hi nothing passes, so x tests take xlo
// and xhi rather than xleft and xright.
bool inside(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Directions in steps of 22.5 degrees. Entry 16 repeats the direction of entry 0, so the circle's
// last piece can read k + 1 and close without wrapping.
float cos_table[17], sin_table[17];
bool tables_filled = false;

}  // namespace

void plot_ts_draw_box(int t, float x, float y) {
  if (!tables_filled) {
    for (int k = 0; k <= 16; ++k) {
      cos_table[k] = (float)std::cos(k * 22.5 * M_PI / 180.0);
      sin_table[k] = (float)std::sin(k * 22.5 * M_PI / 180.0);
    }
    tables_filled = true;
  }
  float px, py;
  // The centre is converted to physical coordinates and the shape's offsets are added there, so
  // the axis scales do not stretch a marker.
  plotpak_zzphys(x, y, &px, &py);
  // A dash code of 0 asks for markers even while boxsize is 0; the fallback radius gives those a
  // size.
  const float s = plot_ts.boxsize > 0.0f ? plot_ts.boxsize : 0.006f;
  int shape = t % 7;
  // The remainder of a negative t is negative or zero, so such a t gets the diamond of shape 0.
  if (shape < 0) shape = 0;
  // Vertices are multiples of the radius s. The modulo joins the last vertex back to the first and
  // closes the outline.
  auto poly = [&](const float (*v)[2], int n) {
    for (int k = 0; k < n; ++k) {
      const int j = (k + 1) % n;
      plotpak_phline(px + v[k][0] * s, py + v[k][1] * s, px + v[j][0] * s, py + v[j][1] * s);
    }
  };
  switch (shape) {
    case 0: {
      const float v[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
      poly(v, 4);
      break;
    }
    case 1:
      for (int k = 0; k < 16; ++k)
        plotpak_phline(px + s * cos_table[k], py + s * sin_table[k], px + s * cos_table[k + 1],
                       py + s * sin_table[k + 1]);
      break;
    case 2: {
      const float v[3][2] = {{0, 1}, {-0.866f, -0.5f}, {0.866f, -0.5f}};
      poly(v, 3);
      break;
    }
    case 3: {
      float v[16][2];
      // Even corners lie at full radius and odd ones at half, which gives an eight-pointed star:
      // corner 0 at 0 degrees and radius 1, corner 1 at 22.5 degrees and radius 0.5.
      for (int m = 0; m < 8; ++m) {
        v[2 * m][0] = cos_table[2 * m];
        v[2 * m][1] = sin_table[2 * m];
        v[2 * m + 1][0] = 0.5f * cos_table[2 * m + 1];
        v[2 * m + 1][1] = 0.5f * sin_table[2 * m + 1];
      }
      poly(v, 16);
      break;
    }
    case 4: {
      const float v[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
      poly(v, 4);
      break;
    }
    case 5: {
      const float v[3][2] = {{0, -1}, {-0.866f, 0.5f}, {0.866f, 0.5f}};
      poly(v, 3);
      break;
    }
    default: {
      const float v[6][2] = {{0, 1}, {-0.866f, 0.5f}, {-0.866f, -0.5f}, {0, -1}, {0.866f, -0.5f}, {0.866f, 0.5f}};
      poly(v, 6);
      break;
    }
  }
}

// All refusals come before the plot is created, so a null result leaves no new plot behind. Arrays
// stored by plot_ts_add_xmulti are not used up here and serve later plots until they are cleared.
memplot_record *plot_ts_mem(int nx, const float *x, int ny, int mask, const float *const *y,
                            const char *xlabel, const char *ylabel, const char *title,
                            const char *const *names) {
  if (nx < 2 || ny < 1 || y == nullptr) return nullptr;
  for (int j = 0; j < ny; ++j)
    if (y[j] == nullptr) return nullptr;
  // Must come before colours and thickness are used, since it may change both in plot_ts.
  plot_ts_read_env();
  plot_ts_settings &S = plot_ts;
  if (S.naked) {
    names = nullptr;
    xlabel = ylabel = nullptr;
    if (S.naked >= 2) title = nullptr;
  }
  const bool have_title = title != nullptr && title[0] != '\0';

  // x data and range.
  std::vector<float> xgen;
  const int nmulti = (int)S.xmulti.size();
  float xmin, xmax;
  // Stored x arrays replace the x argument completely. The range covers all finite values in them,
  // including values past nx that are not drawn.
  if (nmulti > 0) {
    xmin = 1.e38f;
    xmax = -1.e38f;
    for (const std::vector<float> &v : S.xmulti)
      for (float a : v)
        if (std::isfinite(a)) {
          xmin = std::fmin(xmin, a);
          xmax = std::fmax(xmax, a);
        }
    if (!(xmin <= xmax)) xmin = xmax = 0.0f;
    if (xmin == xmax) {
      // xmax is set first because it needs the old xmin: a single value of 5 gives the range 4 to
      // 6.
      xmax = xmin + 1.0f;
      xmin = xmin - 1.0f;
    }
  } else if (x != nullptr) {
    xmin = 1.e38f;
    xmax = -1.e38f;
    // The comparison is false for NaN and infinity as well as for values of 1e10 and more, so none
    // of them stretches the range.
    for (int i = 0; i < nx; ++i)
      if (std::fabs(x[i]) < kBig) {
        xmin = std::fmin(xmin, x[i]);
        xmax = std::fmax(xmax, x[i]);
      }
    // Catches both equal x values and a search that found nothing usable, where xmax is still
    // below xmin. The decorations were meant for this plot and go with it.
    if (!(xmax > xmin)) {
      plot_ts_clear_extras();
      return nullptr;
    }
  } else {
    xgen.resize(nx);
    std::iota(xgen.begin(), xgen.end(), 0.0f);
    // x now points into xgen, which therefore has to live until the series are drawn.
    x = xgen.data();
    xmin = 0.0f;
    xmax = (float)(nx - 1);
  }
  // Series beyond the last stored array share that array: with two arrays, series 1 and 2 both use
  // the second. The length is cut to nx because each y series has only nx values.
  auto series_x = [&](int j, int &len) -> const float * {
    if (nmulti > 0) {
      const int k = j < nmulti - 1 ? j : nmulti - 1;
      len = std::min(S.xmulti_len[k], nx);
      return S.xmulti[k].data();
    }
    len = nx;
    return x;
  };

  // x axis.
  float xleft, xright;
  int xmajor, xminor;
  if (S.xaxis.major >= 0) {
    xleft = S.xaxis.limit1;
    xright = S.xaxis.limit2;
    xmajor = S.xaxis.major;
    xminor = S.xaxis.minor;
  } else {
    plot_ts_auto_xaxis(xmin, xmax, xleft, xright, xmajor, xminor);
  }
  // Explicit limits may run from high to low. The legend and the y label then change sides.
  const bool reversed = xleft > xright;
  const float xlo = std::fmin(xleft, xright), xhi = std::fmax(xleft, xright);

  // y ranges.
  std::vector<float> lo(ny), hi(ny);
  float ybot = 1.e38f, ytop = -1.e38f;
  for (int j = 0; j < ny; ++j) {
    float a = 1.e38f, b = -1.e38f;
    for (int i = 0; i < nx; ++i)
      if (std::fabs(y[j][i]) < kBig) {
        a = std::fmin(a, y[j][i]);
        b = std::fmax(b, y[j][i]);
      }
    // A series with no usable value is centred on 0, not on the search's huge start values.
    if (a > b) a = b = 0.0f;
    // A flat series gets a range with some height: a constant 10 gives d = 1 and the range 9 to
    // 11. b is computed before a is lowered.
    if (a >= b) {
      const float d = 0.05f * std::fabs(a) + 0.5f;
      b = a + d;
      a = a - d;
    }
    lo[j] = a;
    hi[j] = b;
    ybot = std::fmin(ybot, a);
    ytop = std::fmax(ytop, b);
  }
  ybot = finite_or_zero(ybot);
  ytop = finite_or_zero(ytop);
  if (ytop <= ybot) {
    const float d = 0.05f * std::fabs(ybot) + 0.5f;
    ytop = ybot + d;
    ybot = ybot - d;
  }
  // Without bit 2 every series takes the common range, even when each has its own box.
  if (!(mask & 2))
    for (int j = 0; j < ny; ++j) {
      lo[j] = ybot;
      hi[j] = ytop;
    }

  // y axis.
  int ymajor = 1, yminor = 10;
  if (S.yaxis.major >= 0) {
    ybot = S.yaxis.limit1;
    ytop = S.yaxis.limit2;
    ymajor = S.yaxis.major;
    yminor = S.yaxis.minor;
    // Explicit limits override the separate scales of mask bit 2 too.
    for (int j = 0; j < ny; ++j) {
      lo[j] = ybot;
      hi[j] = ytop;
    }
  } else {
    plot_ts_auto_yaxis(ybot, ytop, ymajor, yminor);
    for (int j = 0; j < ny; ++j) {
      int a = 0, b = 0;
      // Only the adjusted range is wanted here; the counts in a and b are dropped, and separate
      // boxes work out their own ticks when drawn.
      plot_ts_auto_yaxis(lo[j], hi[j], a, b);
    }
  }
  // A negative major means automatic, so the explicit axes end with this plot.
  S.xaxis.major = -1;
  S.yaxis.major = -1;

  // The plot and its frame.
  const float aspect = S.aspect;
  memplot_create_unique("tsplot", aspect);
  memplot_set_thick(S.frame_thick);
  float left, right, bottom = 0.1f, top = 0.95f;
  if (S.naked) {
    left = 0.0f;
    right = 1.3f;
    bottom = 0.0f;
    top = have_title ? 0.89f : 0.98f;
  } else {
    // With names the frame is narrower on the legend's side: the right edge moves from 1.27 to
    // 1.11, or the left edge from 0.03 to 0.19 when x is reversed.
    if (names == nullptr) {
      left = reversed ? 0.03f : 0.15f;
      right = reversed ? 1.15f : 1.27f;
    } else {
      left = reversed ? 0.19f : 0.13f;
      right = reversed ? 1.17f : 1.11f;
    }
    if (have_title) {
      bottom = 0.09f;
      top = 0.93f;
    }
  }
  // The frame edges are written for a width of 1.3. An aspect of 2.6 gives a factor of 2 for the
  // edges passed to plotpak_set.
  const float fx = aspect / 1.3f;

  // Labels.
  black();
  if (xlabel != nullptr && xlabel[0] != '\0')
    plotpak_pwritf(0.5f * (left + right), bottom - 0.06f, xlabel, 16, 0, 0);
  if (ylabel != nullptr && ylabel[0] != '\0') {
    if (reversed)
      plotpak_pwritf(right + 0.1f, 0.5f * (bottom + top), ylabel, 16, -90, 0);
    else
      plotpak_pwritf(left - 0.1f, 0.5f * (bottom + top), ylabel, 16, 90, 0);
  }
  if (have_title && !S.naked) plotpak_pwritf(left, top + 0.01f, title, 18, 0, -2);

  // Draws a sample line, markers at its ends when the series has markers, and the name. Null or
  // empty names draw nothing.
  auto legend = [&](int j, float ypos) {
    const char *name = names[j];
    if (name == nullptr || name[0] == '\0') return;
    const float l1 = reversed ? left - 0.008f : right + 0.008f;
    const float l2 = reversed ? left - 0.041f : right + 0.041f;
    const float tx = reversed ? left - 0.049f : right + 0.049f;
    const int dash = S.user_dash ? plot_ts_series_dash(j) : 1;
    series_colour(j);
    memplot_set_thick(S.thick * 1.234f);
    if (S.user_dash) plotpak_setlin(dash);
    plotpak_phline(l1, ypos, l2, ypos);
    if (S.user_dash) plotpak_setlin(1);
    if (S.boxsize > 0.0f || dash == 0) {
      memplot_set_thick(S.frame_thick);
      plot_ts_draw_box(j, l1, ypos);
      plot_ts_draw_box(j, l2, ypos);
    }
    black();
    const size_t len = std::strlen(name);
    // Longer names get smaller letters, 11 for up to 8 characters and 6 from 15 on, and the stroke
    // shrinks with them: size 11 at frame thickness 0.002 gives about 0.0016.
    const int s = len <= 8 ? 11 : len <= 10 ? 9 : len <= 12 ? 8 : len <= 14 ? 7 : 6;
    memplot_set_thick(s * S.frame_thick / 13.9f);
    plotpak_pwritf(tx, ypos, name, s, 0, reversed ? 1 : -1);
  };

  auto extras_for = [&](int series, bool separate, float yb, float yt) {
    for (const plot_ts_extra &e : S.extras) {
      // Separate boxes show only vertical bands, either those of their own series or those with a
      // negative series. A single box shows every decoration.
      if (separate && !(e.kind == 1 && (e.series == series || e.series < 0))) continue;
      float ax, ay, bx, by;
      switch (e.kind) {
        case 1:
          memplot_set_thick(0.0f);
          memplot_set_color(e.red, e.green, e.blue);
          plotpak_zzphys(e.x1, yb, &ax, &ay);
          plotpak_zzphys(e.x2, yt, &bx, &by);
          memplot_fill_box(ax, ay, bx, by);
          break;
        case 2:
          memplot_set_thick(0.0f);
          memplot_set_color(e.red, e.green, e.blue);
          plotpak_zzphys(e.x1, e.y1, &ax, &ay);
          plotpak_zzphys(e.x2, e.y2, &bx, &by);
          memplot_fill_box(ax, ay, bx, by);
          memplot_set_color(e.red2, e.green2, e.blue2);
          plotpak_line(e.x1, e.y1, e.x2, e.y1);
          plotpak_line(e.x2, e.y1, e.x2, e.y2);
          plotpak_line(e.x2, e.y2, e.x1, e.y2);
          plotpak_line(e.x1, e.y2, e.x1, e.y1);
          // The middle line needs ymid strictly between the two edges, so a ymid on an edge or
          // outside leaves it out.
          if (e.ymid > std::fmin(e.y1, e.y2) && e.ymid < std::fmax(e.y1, e.y2)) {
            memplot_set_thick(0.004f);
            plotpak_line(e.x1, e.ymid, e.x2, e.ymid);
          }
          break;
        case 3:
          memplot_set_color(e.red, e.green, e.blue);
          memplot_set_thick(0.004f);
          // Codes below 2 become 1, codes 2 to 4 pass through and larger ones are held at 5.
          plotpak_setlin(e.dash < 2 ? 1 : (e.dash < 5 ? e.dash : 5));
          plotpak_line(e.x1, e.y1, e.x2, e.y2);
          if (e.dash >= 2) plotpak_setlin(1);
          break;
      }
    }
  };

  const bool one_box = !(mask & 1) || ny == 1;
  // Mixing the order matters only when markers of several series share one box without lines;
  // otherwise later series would cover earlier ones throughout.
  const bool random_order = one_box && ny >= 2 && S.noline != 0 && S.boxsize > 0.0f &&
                            [] {
                              const char *v = std::getenv("ORNU_SKERROW_RANBOX");
                              return v != nullptr && (v[0] == 'y' || v[0] == 'Y');
                            }();
  std::vector<collected_point> collected;

  auto draw_series = [&](int j, float ylo, float yhi, bool separate) {
    const bool special = j >= S.special_lo && j <= S.special_hi;
    const float thick = special ? S.special_thick : S.thick;
    memplot_set_thick(thick);
    series_colour(j);
    const int dash = S.user_dash ? plot_ts_series_dash(j) : 1;
    int len = 0;
    const float *xs = series_x(j, len);
    const float *ys = y[j];
    // A dash code of 0 means markers without a line, whatever noline says.
    const bool lines = S.noline == 0 && dash != 0;
    if (lines) {
      if (S.user_dash) plotpak_setlin(dash);
      if (S.steps) {
        // The step outline rises from the bottom of the range at the first point and returns there
        // after the last.
        plotpak_line(xs[0], ylo, xs[0], ys[0]);
        for (int i = 0; i + 1 < len; ++i) {
          plotpak_line(xs[i], ys[i], xs[i + 1], ys[i]);
          plotpak_line(xs[i + 1], ys[i], xs[i + 1], ys[i + 1]);
        }
        if (len >= 2) {
          // The last step has no following x, so it repeats the previous width: x values ending in
          // 3, 4 close at 5.
          const float xe = 2.0f * xs[len - 1] - xs[len - 2];
          plotpak_line(xs[len - 1], ys[len - 1], xe, ys[len - 1]);
          plotpak_line(xe, ys[len - 1], xe, ylo);
        }
      } else {
        // A segment is dropped, not clipped, unless both ends are inside. One outlying point
        // therefore removes the segments on either side of it.
        for (int i = 1; i < len; ++i)
          if (inside(xs[i - 1], xlo, xhi) && inside(xs[i], xlo, xhi) && inside(ys[i - 1], ylo, yhi) &&
              inside(ys[i], ylo, yhi))
            plotpak_line(xs[i - 1], ys[i - 1], xs[i], ys[i]);
      }
      if (S.user_dash) plotpak_setlin(1);
    }
    if (S.boxsize > 0.0f || dash == 0) {
      memplot_set_thick((!separate || lines) ? S.frame_thick : thick);
      for (int i = 0; i < len; ++i) {
        // Only noline 2 leaves out markers beyond the frame.
        if (S.noline == 2 && !(inside(xs[i], xlo, xhi) && inside(ys[i], ylo, yhi))) continue;
        if (random_order)
          collected.push_back(collected_point{xs[i], ys[i], j});  // geometric growth
        else
          plot_ts_draw_box(j, xs[i], ys[i]);
      }
    }
    memplot_set_thick(S.thick);
  };

  if (one_box) {
    if (names != nullptr) {
      float ypos = top;
      // Entries go down from the top in steps of 0.05. Unnamed series take no step, so the legend
      // has no gaps.
      for (int j = 0; j < ny; ++j)
        if (names[j] != nullptr && names[j][0] != '\0') {
          legend(j, ypos);
          ypos -= 0.05f;
        }
    }
    plotpak_set(left * fx, right * fx, bottom, top, xleft, xright, finite_or_zero(ybot),
                finite_or_zero(ytop), 1);
    // Decorations come before axes and series so that their filled areas lie underneath.
    extras_for(-1, false, ybot, ytop);
    if (S.axes) {
      black();
      memplot_set_thick(S.frame_thick);
      plotpak_perimm(xmajor, xminor, ymajor, yminor, plot_ts_label_code(xmajor, ymajor));
    }
    for (int j = 0; j < ny; ++j) draw_series(j, ybot, ytop, false);
    const size_t n = collected.size();
    if (random_order && n > 0) {
      std::vector<char> drawn(n, 0);
      auto draw_point = [&](size_t k) {
        if (drawn[k]) return;
        drawn[k] = 1;
        series_colour(collected[k].series);
        memplot_set_thick(S.frame_thick);
        plot_ts_draw_box(collected[k].series, collected[k].x, collected[k].y);
      };
      // Random picks may repeat and the drawn flags skip the repeats, so this pass usually leaves
      // some points over.
      if (n >= 2)
        for (size_t p = 0; p < 4 * n / 5; ++p) draw_point((size_t)lrand48() % n);
      size_t g = 1;
      if (n >= 10) {
        g = n / 5;
        while (std::gcd(g, n) != 1) ++g;
      }
      size_t k = n / 7;
      for (size_t c = 0; c < n; ++c) {
        draw_point(k % n);
        k += g;
      }
      memplot_set_thick(S.thick);
    }
  } else {
    // Boxes are separated by 7 percent of their height, with no gap after the last: three boxes
    // and two gaps make 3.14 h.
    const float h = (top - bottom) / (ny * 1.07f - 0.07f);
    auto box_bottom = [&](int j) { return bottom + 1.07f * j * h; };
    if (names != nullptr)
      for (int j = 0; j < ny; ++j) legend(j, 0.7f * (box_bottom(j) + h) + 0.3f * box_bottom(j));
    if (ny >= 10 && ny < 20) plotpak_labmod(0, 7);
    else if (ny >= 20) plotpak_labmod(0, 5);
    for (int j = ny - 1; j >= 0; --j) {
      const float b0 = box_bottom(j), b1 = b0 + h;
      plotpak_set(left * fx, right * fx, b0, b1, xleft, xright, finite_or_zero(lo[j]),
                  finite_or_zero(hi[j]), 1);
      memplot_set_thick(0.0f);
      extras_for(j, true, lo[j], hi[j]);
      int bmaj = ymajor, bmin = yminor;
      // Each box gets one major interval, with minor ones counted in the smaller power of ten of
      // its ends. A range of -1 to 2 has P = 1 and n = 3, which becomes 6 minor intervals. An
      // explicit major of 0 keeps the given counts.
      if (ymajor >= 1) {
        const float plo = plot_ts_power(lo[j]), phi = plot_ts_power(hi[j]);
        const float P = plo > 0.0f ? std::fmin(plo, phi) : phi;
        if (P != 0.0f) {
          const int n = (int)std::floor((hi[j] - lo[j]) / P + 0.5f);
          bmin = n == 1 ? 5 : n == 2 ? 4 : n == 3 ? 6 : n;
        } else {
          bmin = 5;
        }
        bmaj = 1;
      }
      if (S.axes) {
        black();
        memplot_set_thick(0.0f);
        // Box 0 is the lowest, and it alone may carry x labels.
        plotpak_perimm(xmajor, xminor, bmaj, bmin, plot_ts_label_code(j == 0 ? xmajor : 0, bmaj));
      }
      // The dotted zero line is drawn only when 0 lies strictly inside the box.
      if (lo[j] < 0.0f && hi[j] > 0.0f) {
        memplot_set_thick(0.0f);
        plotpak_setlin(3);
        plotpak_line(xlo, 0.0f, xhi, 0.0f);
        plotpak_setlin(1);
      }
      draw_series(j, lo[j], hi[j], true);
      black();
    }
  }

  memplot_set_thick(S.frame_thick);
  black();
  if (S.naked && have_title) plotpak_pwritf_phys(left + 0.05f, top + 0.02f, title, 18, 0, -1);
  memplot_set_thick(0.0f);
  black();
  plot_ts_clear_extras();
  return memplot_get_active();
}
