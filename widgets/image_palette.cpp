// The two image ramps of a display context (grey, following the gamma, and
// colour, sampled from a published colour scale), their loading into the
// server and the adjustments the image viewer binds to its controls.
#include <strings.h>

#include <cmath>
#include <cstdlib>

#include "widgets/colour_scale_tables.h"
#include "widgets/display_context.h"

namespace {

// No ramp colour is full black or full white.
unsigned short clamp16(long v) {
  // The limits are 255 * 256 and 1 * 256, so the high byte of a clamped value lies between 1 and
  // 255.
  if (v >= 65280) return 65280;
  if (v < 257) return 256;
  return static_cast<unsigned short>(v);
}

// Reads the environment at each build, so a changed value counts from the next rebuild. Case is
// ignored, and an unset or unknown name gives the turbo scale.
const float (*chosen_scale())[3] {
  const char *name = std::getenv("ORNU_IMAGE_COLORSCALE");
  if (name != nullptr) {
    if (strcasecmp(name, "Magma") == 0) return kDC_magma_scale;
    if (strcasecmp(name, "Plasma") == 0) return kDC_plasma_scale;
    if (strcasecmp(name, "Viridis") == 0) return kDC_viridis_scale;
  }
  return kDC_turbo_scale;
}

XColor *loaded_ramp(KDX_DC *dc) { return dc->use_color_ramp ? dc->color_ramp : dc->gray_ramp; }

// Stores a grey level as given (the adjustments store theirs unclamped) and
// its clamped colour.
void set_gray(KDX_DC *dc, int i, int level) {
  // Keeping the raw level makes a step reversible: 65000 plus 1000 is stored as 66000 and shown as
  // 65280, and taking 1000 off gives 65000 again.
  dc->gray_levels[i] = level;
  dc->gray_ramp[i].red = dc->gray_ramp[i].green = dc->gray_ramp[i].blue = clamp16(level);
}

// Uses only the two end levels. The absolute value gives a reversed ramp, whose levels fall, the
// same range.
int gray_range(KDX_DC *dc) {
  const int n = dc->image_color_count;
  return std::abs(dc->gray_levels[n - 1] - dc->gray_levels[0]);
}

// The average step between entries, in whole units. Levels from 8448 to 65024 over 256 entries
// give 56576 / 256 = 221.
int gray_spacing(KDX_DC *dc) {
  const int n = dc->image_color_count;
  return std::abs((dc->gray_levels[n - 1] - dc->gray_levels[0]) / n);
}

void scale_color_ramp(KDX_DC *dc, int k) {
  // Positive k darkens: 1 multiplies by 0.995, -1 by 1.005. The results overwrite the ramp, so
  // steps compound, and what clamping cuts off returns only when the ramp is rebuilt.
  const double f = 1.0 - 0.005 * k;
  for (int i = 0; i < dc->image_color_count; ++i) {
    XColor &c = dc->color_ramp[i];
    c.red = clamp16(static_cast<long>(c.red * f));
    c.green = clamp16(static_cast<long>(c.green * f));
    c.blue = clamp16(static_cast<long>(c.blue * f));
  }
}

// Level i + i*d + base for every grey entry.
void stretch_gray(KDX_DC *dc, int d, int base) {
  for (int i = 0; i < dc->image_color_count; ++i) set_gray(dc, i, dc->gray_levels[i] + base + i * d);
}

}  // namespace

void DC_build_color_ramp(KDX_DC *dc) {
  const int n = dc->image_color_count;
  const float(*scale)[3] = chosen_scale();
  // At gamma 1.555 the exponent is 1 and the scale is used as it stands.
  const double e = dc->gamma / 1.555;
  for (int i = 0; i < n; ++i) {
    // Spreads the entries over the 256 rows of the scale: with n = 4 they take rows 0, 85, 170 and
    // 255.
    int k = static_cast<int>(rintf(static_cast<float>(i) * 255.4f / static_cast<float>(n - 1)));
    if (k < 0) k = 0;
    if (k > 255) k = 255;
    unsigned short comp[3];
    for (int c = 0; c < 3; ++c) {
      const double v = scale[k][c];
      // Zero is handled apart because its logarithm is not finite.
      const double p = v <= 0.0 ? 0.0 : (e == 1.0 ? v : std::exp(e * std::log(v)));
      const long byte = static_cast<long>(p * static_cast<double>(255.4f));
      comp[c] = clamp16(byte * 256);
    }
    XColor &x = dc->color_ramp[i];
    x.red = comp[0];
    x.green = comp[1];
    x.blue = comp[2];
    x.flags = DoRed | DoGreen | DoBlue;
    // On TrueColor the pixel is left to XAllocColor, which fills it in when the ramp is loaded.
    if (dc->visual_class == KDX_PSEUDO_COLOR) x.pixel = dc->image_pixels[i];
  }
}

// Levels rise evenly from bottom and are then bent by the gamma. With bottom 33, gamma 1 and 256
// entries, the first is 33 * 256 = 8448 and the last 254 * 256 = 65024.
void DC_build_gray_ramp(KDX_DC *dc) {
  const int n = dc->image_color_count;
  double bottom = 33.0;
  if (const char *s = std::getenv("ORNU_GRAYSCALE_BOT")) {
    const double v = std::strtod(s, nullptr);  // text that is no number reads as 0
    if (v >= 0.0 && v < 255.0) bottom = v;
  }
  const float step = static_cast<float>((255.0 - bottom) / n);
  for (int i = 0; i < n; ++i) {
    const float x = (static_cast<float>(i) * step + static_cast<float>(bottom)) / 255.0f;
    const float level = static_cast<float>(255.0 * std::exp(dc->gamma * std::log(static_cast<double>(x)))) + 0.5f;
    const int lv = static_cast<int>(level);
    set_gray(dc, i, clamp16(static_cast<long>(lv) * 256));
    dc->gray_ramp[i].flags = DoRed | DoGreen | DoBlue;
    if (dc->visual_class == KDX_PSEUDO_COLOR) dc->gray_ramp[i].pixel = dc->image_pixels[i];
  }
}

void DC_load_image_colors(KDX_DC *dc) {
  const int n = dc->image_color_count;
  XColor *ramp = loaded_ramp(dc);
  // PseudoColor cells are recoloured in place, so pixels already drawn change with them. TrueColor
  // pixels encode their colour, so new values are allocated and images must be converted again to
  // show them.
  if (dc->visual_class == KDX_PSEUDO_COLOR) {
    XStoreColors(dc->display, dc->colormap, ramp, n);
  } else {
    for (int i = 0; i < n; ++i) {
      // Skipped on the first load, when image_pixels holds no allocated colours yet.
      if (dc->colors_allocated) XFreeColors(dc->display, dc->colormap, &dc->image_pixels[i], 1, 0);
      XAllocColor(dc->display, dc->colormap, &ramp[i]);
      dc->image_pixels[i] = ramp[i].pixel;
    }
    dc->colors_allocated = 1;
  }
  for (int i = 0; i < n; ++i) {
    dc->image_red[i] = static_cast<unsigned char>(ramp[i].red >> 8);
    dc->image_green[i] = static_cast<unsigned char>(ramp[i].green >> 8);
    dc->image_blue[i] = static_cast<unsigned char>(ramp[i].blue >> 8);
  }
}

void DC_use_gray_ramp(KDX_DC *dc) {
  dc->use_color_ramp = 0;
  DC_load_image_colors(dc);
}

void DC_use_color_ramp(KDX_DC *dc) {
  dc->use_color_ramp = 1;
  DC_load_image_colors(dc);
}

// Rebuilds both ramps from scratch, which also discards earlier rotations, reversals, shifts and
// stretches.
void DC_set_gamma(KDX_DC *dc, double gamma) {
  dc->gamma = gamma > 0.0 ? gamma : dc->initial_gamma;
  DC_build_gray_ramp(dc);
  DC_build_color_ramp(dc);
  DC_load_image_colors(dc);
}

void DC_ramp_rotate(KDX_DC *dc, int k) {
  const int n = dc->image_color_count;
  XColor *ramp = loaded_ramp(dc);
  static unsigned short r[256], g[256], b[256];
  static int lv[256];
  for (int j = 0; j < n; ++j) {
    // The second modulo keeps the index in range for negative differences: j = 0, k = 1, n = 256
    // gives -1, then 255.
    const int from = (((j - k) % n) + n) % n;
    r[j] = ramp[from].red;
    g[j] = ramp[from].green;
    b[j] = ramp[from].blue;
    lv[j] = dc->gray_levels[from];
  }
  for (int j = 0; j < n; ++j) {
    ramp[j].red = r[j];
    ramp[j].green = g[j];
    ramp[j].blue = b[j];
    // The grey levels move only with the grey ramp; while the colour ramp is loaded they must keep
    // matching the untouched gray_ramp. Pixel values stay in their entries, as only colours move.
    if (!dc->use_color_ramp) dc->gray_levels[j] = lv[j];
  }
  DC_load_image_colors(dc);
}

// Copies through scratch arrays, since swapping in one pass would read entries already
// overwritten. Their static storage relies on the single GUI thread.
void DC_ramp_reverse(KDX_DC *dc) {
  const int n = dc->image_color_count;
  XColor *ramp = loaded_ramp(dc);
  static unsigned short r[256], g[256], b[256];
  static int lv[256];
  for (int j = 0; j < n; ++j) {
    r[j] = ramp[n - 1 - j].red;
    g[j] = ramp[n - 1 - j].green;
    b[j] = ramp[n - 1 - j].blue;
    lv[j] = dc->gray_levels[n - 1 - j];
  }
  for (int j = 0; j < n; ++j) {
    ramp[j].red = r[j];
    ramp[j].green = g[j];
    ramp[j].blue = b[j];
    if (!dc->use_color_ramp) dc->gray_levels[j] = lv[j];
  }
  DC_load_image_colors(dc);
}

// Positive k darkens either ramp. With a grey spacing of 221, k = 1 lowers every level by 442.
void DC_ramp_brightness(KDX_DC *dc, int k) {
  if (dc->use_color_ramp)
    scale_color_ramp(dc, k);
  else
    stretch_gray(dc, 0, -2 * k * gray_spacing(dc));
  DC_load_image_colors(dc);
}

// Changes the colour ramp even while the grey one is loaded; the change then shows when the colour
// ramp is next loaded.
void DC_color_ramp_scale(KDX_DC *dc, int k) {
  scale_color_ramp(dc, k);
  DC_load_image_colors(dc);
}

void DC_gray_shift(KDX_DC *dc, int k) {
  if (dc->use_color_ramp) return;
  stretch_gray(dc, 0, k * gray_spacing(dc));
  DC_load_image_colors(dc);
}

// Turns the ramp about entry 0, moving entry i by i * d. A range of 56576 gives 884 * -2 / 256 =
// -6 for k = 1, so positive k lowers the upper entries.
void DC_gray_stretch(KDX_DC *dc, int k) {
  if (dc->use_color_ramp) return;
  int d = ((gray_range(dc) >> 6) * (-2 * k)) / dc->image_color_count;
  // A narrow range can divide down to 0; this fallback keeps the control working on a nearly flat
  // ramp.
  if (d == 0) d = -2 * k;
  stretch_gray(dc, d, 0);
  DC_load_image_colors(dc);
}

void DC_gray_stretch_plain(KDX_DC *dc, int k) {
  if (dc->use_color_ramp) return;
  int d = ((gray_range(dc) >> 6) * k) / dc->image_color_count;
  if (d == 0) d = k;
  stretch_gray(dc, d, 0);
  DC_load_image_colors(dc);
}

void DC_gray_stretch_offset(KDX_DC *dc, int k) {
  if (dc->use_color_ramp) return;
  const int n = dc->image_color_count;
  const int range = gray_range(dc);
  int d = ((range >> 6) * k) / n;
  if (d == 0) d = k;
  // Also moves the whole ramp down for positive k. With range 56576, n = 256 and k = 1, d is 3 and
  // the offset -221: entry 0 falls by 221 and entry 255 rises by 544.
  stretch_gray(dc, d, -(range * k / n));
  DC_load_image_colors(dc);
}
