// The process-wide table of named overlay colours shared by every display
// context: adding and redefining entries, the extreme entries, and look-ups
// by label or by colour.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/trace.h"
#include "widgets/display_context.h"
#include "widgets/display_context_internal.h"

namespace {

// Created by the first DC_make_overlay_table call and handed to later callers as the same pointer,
// so a colour added through one context shows up in the others.
DC_overlay_table *g_table = nullptr;

// The overlay pixel cache of DC_rgb_to_overlay_pixel.
KDX_DC *g_cache_dc = nullptr;
// No byte colour lies within 4 of -1000, so these starting values cannot pass for a cached colour.
int g_cache_r = -1000, g_cache_g = -1000, g_cache_b = -1000;
unsigned long g_cache_pixel = 0;

// Green differences weigh most and blue least, the largest result being 7 * 255 = 1785. The limit
// of 4 used by the callers allows one step of green, two of red or four of blue.
int distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return 2 * std::abs(r1 - r2) + 4 * std::abs(g1 - g2) + std::abs(b1 - b2);
}

// Allocated with malloc because DC_add_overlay_color releases the strings with free.
char *copy_text(const char *s) {
  const size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  std::memcpy(c, s, n);
  return c;
}

}  // namespace

DC_overlay_table *DC_make_overlay_table(KDX_DC *dc) {
  if (g_table != nullptr) return g_table;
  // Entry 0 points at static storage, so its strings must not be freed; the label search in
  // DC_add_overlay_color starts at 1 and leaves it alone.
  static char none[] = "none";
  // Zeroed memory gives entry 0 the components 0,0,0 and brightness 0, which the nearest-colour
  // searches rely on.
  auto *t = static_cast<DC_overlay_table *>(std::calloc(1, sizeof(DC_overlay_table)));
  t->count = 1;
  t->colors[0] = dc->gray_ramp[0];
  t->pixels[0] = dc->image_pixels[0];
  t->names[0] = t->labels[0] = none;
  g_table = t;
  return t;
}

// Finds the label among entries 1 and up and redefines that entry in place, or appends a new one.
// Returns the index, or -1 on failure. Labels are compared with case here, while
// DC_overlay_index_by_label ignores it: "Red" and "red" make two entries, and the look-up finds
// the earlier one.
int DC_add_overlay_color(KDX_DC *dc, const char *color_text, const char *label) {
  ENTRY("DC_add_overlay_color");
  if (dc == nullptr || dc->overlays == nullptr || color_text == nullptr || color_text[0] == '\0') RETURN(-1);
  if (label == nullptr) label = color_text;
  if (DBG_trace >= 2) {
    char note[600];
    std::snprintf(note, sizeof note, "color=%.256s label=%.256s", color_text, label);
    STATUS(note);
  }
  DC_overlay_table *t = dc->overlays;
  int k = -1;
  for (int i = 1; i < t->count; ++i)
    if (std::strcmp(t->labels[i], label) == 0) {
      k = i;
      break;
    }
  const bool redefine = k > 0;
  if (redefine) {
    // The colour text is compared, not the colour: repeating a definition costs nothing, but
    // "#ff0000" for an entry defined as "red" goes through the whole redefinition.
    if (std::strcmp(t->names[k], color_text) == 0) RETURN(k);
    STATUS("re-defining old color table entry");
  } else {
    STATUS("creating new color table entry");
    // The highest index is 255, so a full table takes no new label but still allows redefinition.
    if (t->count >= 256) RETURN(-1);
    k = t->count;
  }
  XColor cell{};
  if (redefine && dc->visual_class == KDX_TRUE_COLOR) XFreeColors(dc->display, dc->colormap, &t->pixels[k], 1, 0);
  if (dc->visual_class == KDX_PSEUDO_COLOR) {
    if (redefine) {
      // Keeping the cell keeps the pixel value: things already drawn with it change colour once
      // the new colour is stored.
      cell.pixel = t->pixels[k];
    } else {
      unsigned long pix;
      if (XAllocColorCells(dc->display, dc->colormap, True, nullptr, 0, &pix, 1) == 0) RETURN(-1);
      cell.pixel = pix;
    }
  }
  XColor parsed{};
  if (XParseColor(dc->display, dc->colormap, color_text, &parsed) == 0) {
    // A cell allocated for a new entry is given back (it would never be used).
    if (!redefine && dc->visual_class == KDX_PSEUDO_COLOR) XFreeColors(dc->display, dc->colormap, &cell.pixel, 1, 0);
    RETURN(-1);
  }
  if (redefine) {
    std::free(t->names[k]);
    std::free(t->labels[k]);
  } else {
    // Counted after the last failing return, so a new entry that could not be made does not appear
    // in the table.
    t->count++;
  }
  // XStoreColor changes just the components named in these flags.
  parsed.flags = DoRed | DoGreen | DoBlue;
  if (dc->visual_class == KDX_TRUE_COLOR) {
    // Fills in the pixel and replaces the components with those the screen really gives, so the
    // bytes stored below can differ slightly from the text.
    XAllocColor(dc->display, dc->colormap, &parsed);
  } else {
    parsed.pixel = cell.pixel;
    XStoreColor(dc->display, dc->colormap, &parsed);
  }
  if (DBG_trace >= 2) {
    char note[64];
    std::snprintf(note, sizeof note, "overlay color index=%d", k);
    STATUS(note);
  }
  t->colors[k] = parsed;
  t->pixels[k] = parsed.pixel;
  t->names[k] = copy_text(color_text);
  t->labels[k] = copy_text(label);
  // X components have 16 bits; the high byte is kept, 65535 becoming 255.
  t->red[k] = static_cast<unsigned char>(parsed.red >> 8);
  t->green[k] = static_cast<unsigned char>(parsed.green >> 8);
  t->blue[k] = static_cast<unsigned char>(parsed.blue >> 8);
  t->brightness[k] = 0.299f * t->red[k] + 0.587f * t->green[k] + 0.114f * t->blue[k];
  // The colormap has just changed, so the context's colour definition is dropped with its arrays
  // rather than left stale.
  if (dc->visual_class == KDX_PSEUDO_COLOR && dc->color_def != nullptr) {
    std::free(dc->color_def->red);
    std::free(dc->color_def->green);
    std::free(dc->color_def->blue);
    std::free(dc->color_def);
    dc->color_def = nullptr;
  }
  RETURN(k);
}

// Picks the extremes among entries 1 and up, a single colour being all six at once. Adding a
// colour does not call this, so it has to run again after the table changes.
void DC_find_overlay_extremes(DC_overlay_table *t) {
  if (t == nullptr || t->count < 2) return;
  int ib = 1, id = 1, ir = 1, ig = 1, iu = 1, iy = 1;
  if (t->count > 2) {
    // Weighs the 16-bit components by their share of brightness and scores brightness, then how
    // far red, green and blue each exceed the larger of the other two, then red plus green less
    // blue. On that last score yellow reaches 0.886 of full scale and white 0.772.
    auto measures = [t](int i, float m[5]) {
      const float R = t->colors[i].red, G = t->colors[i].green, B = t->colors[i].blue;
      m[0] = 0.299f * R + 0.587f * G + 0.114f * B;
      m[1] = 0.299f * R - std::max(0.587f * G, 0.114f * B);
      m[2] = 0.587f * G - std::max(0.299f * R, 0.114f * B);
      m[3] = 0.114f * B - std::max(0.299f * R, 0.587f * G);
      m[4] = 0.299f * R + 0.587f * G - 0.114f * B;
    };
    float best[5], dark;
    measures(1, best);
    dark = best[0];
    for (int i = 2; i < t->count; ++i) {
      float m[5];
      measures(i, m);
      // Strict comparisons keep the lowest index on a tie.
      if (m[0] > best[0]) best[0] = m[0], ib = i;
      if (m[0] < dark) dark = m[0], id = i;
      if (m[1] > best[1]) best[1] = m[1], ir = i;
      if (m[2] > best[2]) best[2] = m[2], ig = i;
      if (m[3] > best[3]) best[3] = m[3], iu = i;
      if (m[4] > best[4]) best[4] = m[4], iy = i;
    }
  }
  t->brightest = ib;
  t->darkest = id;
  t->reddest = ir;
  t->greenest = ig;
  t->bluest = iu;
  t->yellowest = iy;
  t->brightest_pixel = t->pixels[ib];
  t->darkest_pixel = t->pixels[id];
  t->reddest_pixel = t->pixels[ir];
  t->greenest_pixel = t->pixels[ig];
  t->bluest_pixel = t->pixels[iu];
  t->yellowest_pixel = t->pixels[iy];
}

int DC_overlay_index_by_label(KDX_DC *dc, const char *text) {
  if (dc == nullptr || text == nullptr || dc->overlays == nullptr) return -1;
  // Starts at 0, so "none" is found as entry 0.
  for (int i = 0; i < dc->overlays->count; ++i)
    if (strcasecmp(dc->overlays->labels[i], text) == 0) return i;
  return -1;
}

int DC_overlay_index_for_text(KDX_DC *dc, const char *text) {
  if (dc == nullptr || text == nullptr || text[0] == '\0' || dc->overlays == nullptr) return -1;
  const int by_label = DC_overlay_index_by_label(dc, text);
  if (by_label >= 0) return by_label;
  float rf, gf, bf;
  if (DC_color_text_to_rgb(dc, text, &rf, &gf, &bf) != 0) return -1;
  // The factor 255.9 maps 1.0 to 255 without overflowing a byte; 0.5 becomes 127.
  const int r = static_cast<int>(255.9f * rf), g = static_cast<int>(255.9f * gf), b = static_cast<int>(255.9f * bf);
  const DC_overlay_table *t = dc->overlays;
  int best = 0, bestd = 1 << 30;
  // Entry 0 takes part as black, so a very dark colour can come back as index 0.
  for (int i = 0; i < t->count; ++i) {
    const int d = std::abs(r - t->red[i]) + std::abs(g - t->green[i]) + std::abs(b - t->blue[i]);
    if (d < bestd) best = i, bestd = d;
  }
  return best;
}

void DC_set_fg_overlay(KDX_DC *dc, int i) {
  if (dc == nullptr || dc->overlays == nullptr || i < 0 || i >= dc->overlays->count) return;
  XSetForeground(dc->display, dc->gc, dc->overlays->pixels[i]);
}

void DC_set_bg_overlay(KDX_DC *dc, int i) {
  if (dc == nullptr || dc->overlays == nullptr || i < 0 || i >= dc->overlays->count) return;
  XSetBackground(dc->display, dc->gc, dc->overlays->pixels[i]);
}

unsigned long DC_rgb_to_overlay_pixel(KDX_DC *dc, unsigned char r, unsigned char g, unsigned char b) {
  // Greys bypass the overlay table and its cache.
  if (r == g && g == b) return dc != nullptr ? DC_rgb_to_pixel(dc, r, g, b) : 0;
  if (dc == nullptr || dc->overlays == nullptr || dc->overlays->count == 0) return 0;
  // A colour within 4 of the last one gets that pixel without a search.
  if (g_cache_dc == dc && distance(g_cache_r, g_cache_g, g_cache_b, r, g, b) <= 4) return g_cache_pixel;
  g_cache_dc = dc;
  g_cache_r = r;
  g_cache_g = g;
  g_cache_b = b;
  const DC_overlay_table *t = dc->overlays;
  // Starts from black, which stands for entry 0; (1,0,0) is at distance 2 and takes it at once.
  int best = 0, bestd = distance(0, 0, 0, r, g, b);
  if (bestd > 4) {
    for (int i = 1; i < t->count; ++i) {
      const int d = distance(t->red[i], t->green[i], t->blue[i], r, g, b);
      if (d <= 4) {
        best = i;
        break;
      }
      if (d < bestd) best = i, bestd = d;
    }
  }
  g_cache_pixel = t->pixels[best];
  return g_cache_pixel;
}

// Replaces the colour with the nearest of the allowed overlay colours or the grey of equal
// brightness, whichever is closer. Greys come back unchanged, and the three pointers must not be
// null.
void DC_match_overlay_rgb(KDX_DC *dc, int n, const int *indices, int scale, unsigned char *r, unsigned char *g,
                          unsigned char *b) {
  if (dc == nullptr || (*r == *g && *g == *b) || dc->overlays == nullptr || dc->overlays->count == 0) return;
  const DC_overlay_table *t = dc->overlays;
  const float f = 0.299f * *r + 0.587f * *g + 0.114f * *b;
  // (200,40,40) has brightness 87.84 and so starts from grey 88, at distance 464; an overlay
  // colour has to beat that.
  const int grey = static_cast<int>(f + 0.499f);
  int br = grey, bg = grey, bb = grey;
  int bestd = distance(*r, *g, *b, grey, grey, grey);
  if (bestd > 4) {
    const int m = n > 0 ? n : t->count;
    for (int j = 0; j < m; ++j) {
      const int i = n > 0 ? indices[j] : j;
      // Guards the caller's indices, leaves out "none" and avoids dividing by a zero brightness
      // below.
      if (i <= 0 || i >= t->count || t->brightness[i] <= 0.0f) continue;
      int x = t->red[i], y = t->green[i], z = t->blue[i];
      if (scale) {
        // Brings the entry to the brightness of the input: 40 against an entry of 80 gives 0.5,
        // and its red of 200 becomes 100.
        const float s = f / t->brightness[i];
        // Scaled components keep within a byte.
        x = std::min(255, static_cast<int>(x * s + 0.499f));
        y = std::min(255, static_cast<int>(y * s + 0.499f));
        z = std::min(255, static_cast<int>(z * s + 0.499f));
      }
      const int d = distance(*r, *g, *b, x, y, z);
      if (d <= 4) {
        br = x, bg = y, bb = z;
        break;
      }
      if (d < bestd) br = x, bg = y, bb = z, bestd = d;
    }
  }
  *r = static_cast<unsigned char>(br);
  *g = static_cast<unsigned char>(bg);
  *b = static_cast<unsigned char>(bb);
}
