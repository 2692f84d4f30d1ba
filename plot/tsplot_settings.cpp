// The settings of the time-series plots and their reading from the
// environment.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plot/colour_names.h"
#include "plot/tsplot.h"
#include "plot/tsplot_state.h"

// Holds the one settings object that the setters write and the plot builder reads, so a value
// stays in force from plot to plot. Colours and thickness can also come from the environment
// through plot_ts_read_env, unless the program has set its own colours. Series look up colour and
// dash by the same cycle over ncolour entries.
plot_ts_settings plot_ts;

namespace {

// Series never use entry 0: series 0 takes entry 1, and series 1 takes entry 2, the red.
const float default_colours[8][3] = {{0, 0, 0},    {0, 0, 0},      {0.9f, 0, 0},   {0, 0.7f, 0},
                                     {0, 0, 0.9f}, {0.8f, 0, 0.9f}, {0.7f, 0.6f, 0}, {0, 0.7f, 0.7f}};

float clampf(float v, float lo, float hi) {
  // Written as a negated test so that NaN also becomes lo.
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

void default_table() {
  for (int i = 0; i < 100; ++i)
    for (int k = 0; k < 3; ++k) plot_ts.colour[i][k] = i < 8 ? default_colours[i][k] : 0.0f;
}

// The colour of an environment value; false when it is not one.
bool parse_colour(const char *v, float rgb[3]) {
  float a, b, c;
  // A component outside 0 to 1 fails here, and the text then goes on to the name tests.
  if (std::sscanf(v, "rgbi:%f/%f/%f", &a, &b, &c) == 3 && a >= 0 && a <= 1 && b >= 0 && b <= 1 &&
      c >= 0 && c <= 1) {
    rgb[0] = a;
    rgb[1] = b;
    rgb[2] = c;
    return true;
  }
  struct named {
    const char *name;
    float r, g, b;
  };
  static const named names[] = {{"green", 0, 0.8f, 0},      {"red", 0.8f, 0, 0},
                                {"blue", 0, 0, 0.8f},       {"black", 0, 0, 0},
                                {"purple", 0.8f, 0, 0.8f},  {"violet", 0.8f, 0, 0.8f},
                                {"gold", 0.8f, 0.6f, 0},    {"yellow", 0.8f, 0.6f, 0},
                                {"pink", 0.9f, 0.3f, 0.5f}, {"cyan", 0, 0.7f, 0.7f}};
  for (const named &n : names)
    if (strcasecmp(v, n.name) == 0) {
      rgb[0] = n.r;
      rgb[1] = n.g;
      rgb[2] = n.b;
      return true;
    }
  if (v[0] == '#' && v[1] != '\0') {
    const unsigned long x = std::strtoul(v + 1, nullptr, 16);
    // Up to three digits are read as one digit per colour, more as two. For #f80 B is 16, giving
    // 15/15, 8/15 and 0.
    const unsigned long B = std::strlen(v + 1) < 4 ? 16 : 256;
    // Full intensity for the largest digit: divide by B - 1.
    rgb[0] = (float)(x / B / B % B) / (float)(B - 1);
    rgb[1] = (float)(x / B % B) / (float)(B - 1);
    rgb[2] = (float)(x % B) / (float)(B - 1);
    return true;
  }
  return find_color_name(v, &rgb[0], &rgb[1], &rgb[2]) >= 0;
}

}  // namespace

void plot_ts_reset_settings(void) {
  plot_ts.aspect = 1.3f;
  plot_ts.axes = 1;
  plot_ts.naked = 0;
  plot_ts.boxsize = 0.0f;
  plot_ts.noline = 0;
  plot_ts.steps = 0;
  plot_ts.xround = plot_ts.yround = 1;
  plot_ts.xaxis = plot_ts_axis{-1, 0, 0.0f, 0.0f};
  plot_ts.yaxis = plot_ts_axis{-1, 0, 0.0f, 0.0f};
  default_table();
  plot_ts.ncolour = 7;
  plot_ts.user_colours = 0;
  for (int &d : plot_ts.dash) d = 1;
  plot_ts.user_dash = 0;
  plot_ts.thick = 0.004f;
  plot_ts.frame_thick = 0.002f;
  // lo above hi makes an empty range, so no series gets the special thickness.
  plot_ts.special_lo = -666;
  plot_ts.special_hi = -999;
  plot_ts.special_thick = 0.002f;
  plot_ts.extras.clear();
  plot_ts.xmulti.clear();
  plot_ts.xmulti_len.clear();
  plot_ts.xmulti_ptr.clear();
  // The next plot reads the environment again, which can replace the colours and thickness just
  // restored.
  plot_ts.env_read = 0;
}

void plot_ts_set_aspect(float aspect) { plot_ts.aspect = aspect; }
void plot_ts_set_axes(int on) { plot_ts.axes = on; }
void plot_ts_set_naked(int naked) {
  plot_ts.naked = naked;
  // Setting naked back to 0 does not bring the axes back; plot_ts_set_axes does that.
  if (naked) plot_ts.axes = 0;
}
void plot_ts_set_boxsize(float size) { plot_ts.boxsize = size; }
void plot_ts_set_noline(int mode) { plot_ts.noline = mode; }
void plot_ts_set_steps(int on) { plot_ts.steps = on; }
void plot_ts_set_axis_rounding(int xflag, int yflag) {
  plot_ts.xround = xflag;
  plot_ts.yround = yflag;
}
void plot_ts_set_xaxis(int major, int minor, float limit1, float limit2) {
  plot_ts.xaxis = plot_ts_axis{major, minor, limit1, limit2};
}
void plot_ts_set_yaxis(int major, int minor, float limit1, float limit2) {
  plot_ts.yaxis = plot_ts_axis{major, minor, limit1, limit2};
}

int plot_ts_set_colors(int n, const float *red, const float *green, const float *blue) {
  if (n > 0 && red != nullptr && green != nullptr && blue != nullptr) {
    // The table has 100 entries and the colours start at entry 1, so 99 fit.
    const int m = n < 99 ? n : 99;
    for (int i = 0; i < m; ++i) {
      plot_ts.colour[i + 1][0] = red[i];
      plot_ts.colour[i + 1][1] = green[i];
      plot_ts.colour[i + 1][2] = blue[i];
    }
    // The cycle grows but never shrinks here: 3 colours given while ncolour is 7 change series 0
    // to 2, and series 3 to 6 keep their old ones.
    if (plot_ts.ncolour < m) plot_ts.ncolour = m;
    plot_ts.user_colours = 1;
    return m;
  }
  plot_ts.ncolour = 4;
  for (int i = 1; i <= 4; ++i)
    for (int k = 0; k < 3; ++k) plot_ts.colour[i][k] = default_colours[i][k];
  plot_ts.user_colours = 0;
  return 0;
}

// Codes are stored from entry 1 like the colours, and the cycle length is ncolour, not n. With 2
// codes and 7 colours, series 2 uses whatever entry 3 already holds. Without codes the stored ones
// stay but are ignored.
void plot_ts_set_dashes(int n, const int *codes) {
  if (n > 0 && codes != nullptr) {
    const int m = n < 99 ? n : 99;
    for (int i = 0; i < m; ++i) plot_ts.dash[i + 1] = codes[i];
    plot_ts.user_dash = 1;
  } else {
    plot_ts.user_dash = 0;
  }
}

void plot_ts_set_thick(float thick) { plot_ts.thick = clampf(thick, 0.001f, 0.02f); }
void plot_ts_set_frame_thick(float thick) { plot_ts.frame_thick = clampf(thick, 0.0f, 0.005f); }
void plot_ts_set_thick_range(int lo, int hi, float thick) {
  if (lo >= 0 && lo <= hi) {
    plot_ts.special_lo = lo;
    plot_ts.special_hi = hi;
    plot_ts.special_thick = clampf(thick, 0.0f, 0.005f);
  } else {
    plot_ts.special_lo = -666;
    plot_ts.special_hi = -999;
  }
}

void plot_ts_add_xband(int series, float x1, float x2, float red, float green, float blue) {
  // The braces zero the fields that this kind of decoration does not set.
  plot_ts_extra e{};
  e.kind = 1;
  e.series = series;
  e.x1 = x1;
  e.x2 = x2;
  e.red = red;
  e.green = green;
  e.blue = blue;
  plot_ts.extras.push_back(e);
}

void plot_ts_add_box(int series, float x1, float y1, float x2, float y2, float ymid, float red,
                     float green, float blue, float red2, float green2, float blue2) {
  plot_ts_extra e{};
  e.kind = 2;
  e.series = series;
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.y2 = y2;
  e.ymid = ymid;
  e.red = red;
  e.green = green;
  e.blue = blue;
  e.red2 = red2;
  e.green2 = green2;
  e.blue2 = blue2;
  plot_ts.extras.push_back(e);
}

void plot_ts_add_segment(int series, int dash, float x1, float y1, float x2, float y2, float red,
                         float green, float blue) {
  plot_ts_extra e{};
  e.kind = 3;
  e.series = series;
  e.dash = dash;
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.y2 = y2;
  e.red = red;
  e.green = green;
  e.blue = blue;
  plot_ts.extras.push_back(e);
}

void plot_ts_clear_extras(void) {
  plot_ts.extras.clear();
  // clear alone keeps the capacity; this asks for the memory back too.
  plot_ts.extras.shrink_to_fit();
}

int plot_ts_add_xmulti(int n, const float *x) {
  if (n >= 2 && x != nullptr) {
    plot_ts.xmulti.emplace_back(x, x + n);
    plot_ts.xmulti_len.push_back(n);
    // The pointer table is rebuilt from the vectors at each addition so that it matches them in
    // number and order.
    plot_ts.xmulti_ptr.clear();
    for (const std::vector<float> &v : plot_ts.xmulti) plot_ts.xmulti_ptr.push_back(v.data());
  }
  return (int)plot_ts.xmulti.size();
}

// The returned pointers refer to storage held here. Adding an array, clearing or resetting can
// invalidate them, so they should be fetched again afterwards.
void plot_ts_get_xmulti(int *count, const int **lengths, const float *const **arrays) {
  if (count) *count = (int)plot_ts.xmulti.size();
  if (lengths) *lengths = plot_ts.xmulti_len.empty() ? nullptr : plot_ts.xmulti_len.data();
  if (arrays) *arrays = plot_ts.xmulti_ptr.empty() ? nullptr : plot_ts.xmulti_ptr.data();
}

void plot_ts_clear_xmulti(void) {
  plot_ts.xmulti.clear();
  plot_ts.xmulti_len.clear();
  plot_ts.xmulti_ptr.clear();
}

void plot_ts_read_env(void) {
  // Colours set by the program win over the environment. Clearing env_read lets the environment be
  // read once the default colours are restored.
  if (plot_ts.user_colours) {
    plot_ts.env_read = 0;
    return;
  }
  if (plot_ts.env_read) return;
  plot_ts.env_read = 1;
  for (int i = 1; i <= 99; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), "ORNU_SKERROW_COLOR_%02d", i);
    const char *v = std::getenv(name);
    // Later spellings are tried only when the earlier ones are not set: for entry 1 the endings
    // are 01, then 1, then the letter O and 1. A variable that is set but empty ends the search
    // and leaves the entry alone.
    if (v == nullptr && i <= 9) {
      std::snprintf(name, sizeof(name), "ORNU_SKERROW_COLOR_%1d", i);
      v = std::getenv(name);
    }
    if (v == nullptr && i <= 10) {
      std::snprintf(name, sizeof(name), "ORNU_SKERROW_COLOR_O%1d", i);
      v = std::getenv(name);
    }
    if (v == nullptr || v[0] == '\0') continue;
    float rgb[3];
    if (!parse_colour(v, rgb)) {
      std::fprintf(stderr, "** ERROR: %s = %s is not a recognizable color\n", name, v);
      std::fprintf(stderr,
                   "   Recognizable color names include\n"
                   "     green red blue black purple gold pink cyan OR #xxxxxx\n"
                   "   where 'xxxxxx' is 6 hex digits for RGB.\n");
      continue;
    }
    for (int k = 0; k < 3; ++k) plot_ts.colour[i][k] = rgb[k];
    // i only rises, so the cycle ends at the highest entry recognised. Setting entry 2 alone
    // leaves a cycle of two colours, entry 1 keeping its old value.
    plot_ts.ncolour = i;
  }
  const char *t = std::getenv("ORNU_SKERROW_THIK");
  if (t == nullptr) t = std::getenv("ORNU_SKERROW_THICK");
  // Text that is not a number reads as 0 and is raised to 0.001.
  if (t != nullptr) plot_ts.thick = clampf((float)std::strtod(t, nullptr), 0.001f, 0.02f);
}

void plot_ts_series_colour(int j, float *r, float *g, float *b) {
  const int n = plot_ts.ncolour > 0 ? plot_ts.ncolour : 1;
  // Adding n before the second remainder keeps negative j in range. With n = 7, j = 7 gives entry
  // 1 and j = -1 gives entry 7.
  const int e = (j % n + n) % n + 1;
  *r = plot_ts.colour[e][0];
  *g = plot_ts.colour[e][1];
  *b = plot_ts.colour[e][2];
}

// Uses the same cycle as the colours, so colour and dash repeat together.
int plot_ts_series_dash(int j) {
  const int n = plot_ts.ncolour > 0 ? plot_ts.ncolour : 1;
  return plot_ts.dash[(j % n + n) % n + 1];
}
