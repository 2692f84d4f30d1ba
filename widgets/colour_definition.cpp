// Pixel values to colours and back: arithmetic on the channel masks for
// TrueColor, a snapshot of the colormap searched for the nearest entry for
// PseudoColor, each direction with its one-entry cache.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "widgets/display_context.h"

namespace {

// The context of the last conversion, shared by both caches.
KDX_DC *g_last_dc = nullptr;
// Zero starting values are harmless: g_last_dc is null until a conversion stores it, and black is
// answered before this cache is compared.
unsigned char g_tc_r, g_tc_g, g_tc_b;
unsigned long g_tc_pixel;
// These lie outside 0..255, so a colour is at least 7000 away by distance() and cannot match
// before the first search.
int g_pc_r = -1000, g_pc_g = -1000, g_pc_b = -1000;
unsigned long g_pc_pixel;

// Accepts null, as on the first load. A TrueColor definition leaves the three arrays null, which
// free() ignores.
void free_colordef(DC_colordef *cd) {
  if (cd == nullptr) return;
  std::free(cd->red);
  std::free(cd->green);
  std::free(cd->blue);
  std::free(cd);
}

// The channel's bits of full white: the eight bits that end at the mask's
// top bit, within the mask.
unsigned long white_bits(unsigned long mask) {
  // h is the position of the mask's top bit. Mask 0xf800 with shift -8 gives h = 15, so eight is
  // 0xff00 and the result 0xf800; mask 0x1f with shift 3 gives h = 4 and 255 >> 3 = 0x1f.
  const int h = 7 - DC_mask_shift(mask);
  if (h < 0) return 0;
  const unsigned long eight = (h < 8) ? (255UL >> (7 - h)) : (255UL << (h - 7));
  return mask & eight;
}

// Green weighs most and blue least. The limit of 4 used by the search therefore admits a step of 1
// in green, 2 in red or 4 in blue alone.
int distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return 2 * std::abs(r1 - r2) + 4 * std::abs(g1 - g2) + std::abs(b1 - b2);
}

// A positive shift moves right, a negative one left, so passing the negated shift undoes the move,
// apart from the bits lost on the way.
unsigned long shift_channel(unsigned long v, int shift) { return shift >= 0 ? v >> shift : v << (-shift); }

}  // namespace

// Builds the new definition completely before freeing the old one. The error returns leave
// dc->color_def as it was, possibly null, so callers test it afterwards.
void reload_DC_colordef(KDX_DC *dc) {
  if (dc == nullptr || dc->visual_info == nullptr) {
    std::fprintf(stderr, "reload_DC_colordef: entry values are NULL\n");
    return;
  }
  const XVisualInfo *vi = dc->visual_info;
  if (vi->c_class == TrueColor) {
    auto *cd = static_cast<DC_colordef *>(std::calloc(1, sizeof(DC_colordef)));
    cd->visual_class = KDX_TRUE_COLOR;
    cd->depth = vi->depth;
    cd->red_mask = vi->red_mask;
    cd->green_mask = vi->green_mask;
    cd->blue_mask = vi->blue_mask;
    cd->red_shift = DC_mask_shift(cd->red_mask);
    cd->green_shift = DC_mask_shift(cd->green_mask);
    cd->blue_shift = DC_mask_shift(cd->blue_mask);
    cd->white_pixel = white_bits(cd->red_mask) | white_bits(cd->green_mask) | white_bits(cd->blue_mask);
    free_colordef(dc->color_def);
    dc->color_def = cd;
    return;
  }
  if (vi->c_class == PseudoColor) {
    const int n = vi->colormap_size;
    std::vector<XColor> cells(static_cast<size_t>(n > 0 ? n : 0));
    // XQueryColors reads the pixel field of each cell to know which entry to fetch, so the indices
    // must be set before the call.
    for (int i = 0; i < n; ++i) cells[i].pixel = static_cast<unsigned long>(i);
    if (n > 0) XQueryColors(dc->display, dc->colormap, cells.data(), n);
    auto *cd = static_cast<DC_colordef *>(std::calloc(1, sizeof(DC_colordef)));
    cd->visual_class = KDX_PSEUDO_COLOR;
    cd->depth = vi->depth;
    // At least one zeroed byte is allocated even for an empty colormap, because DC_rgb_to_pixel
    // reads entry 0 without looking at the count.
    cd->red = static_cast<unsigned char *>(std::calloc(n > 0 ? n : 1, 1));
    cd->green = static_cast<unsigned char *>(std::calloc(n > 0 ? n : 1, 1));
    cd->blue = static_cast<unsigned char *>(std::calloc(n > 0 ? n : 1, 1));
    cd->white_index = cd->black_index = -1;
    for (int i = 0; i < n; ++i) {
      // X colour components have 16 bits; the high byte is kept, so 65535 becomes 255.
      cd->red[i] = static_cast<unsigned char>(cells[i].red >> 8);
      cd->green[i] = static_cast<unsigned char>(cells[i].green >> 8);
      cd->blue[i] = static_cast<unsigned char>(cells[i].blue >> 8);
      const bool white = cd->red[i] == 255 && cd->green[i] == 255 && cd->blue[i] == 255;
      const bool black = cd->red[i] == 0 && cd->green[i] == 0 && cd->blue[i] == 0;
      // The first white and the first black entry win; -1 remains when there is none, and the
      // lookup then falls back to the nearest entry.
      if (white && cd->white_index < 0) cd->white_index = i;
      if (black && cd->black_index < 0) cd->black_index = i;
    }
    cd->color_count = n;
    // Drops the run of black entries at the end from the search. With 256 entries, black at 0 and
    // the last other colour at 199, k stops at 199 and color_count is 200. The arrays keep all n
    // entries, which DC_pixel_to_rgb still indexes.
    if (cd->black_index >= 0 && cd->black_index < n - 1) {
      int k = n - 1;
      while (k > cd->black_index && cd->red[k] == 0 && cd->green[k] == 0 && cd->blue[k] == 0) --k;
      // The loop stops at black_index, so k reaches 0 only if entry 0 and all later ones are
      // black. The previous definition then stays in place.
      if (k == 0) {
        std::fprintf(stderr, "reload_DC_colordef: colormap is all black?\n");
        free_colordef(cd);
        return;
      }
      cd->color_count = k + 1;
    }
    free_colordef(dc->color_def);
    dc->color_def = cd;
    return;
  }
  std::fprintf(stderr, "reload_DC_colordef: illegal Visual class %s\n", DC_visual_class_name(vi->c_class));
}

unsigned long DC_rgb_to_pixel(KDX_DC *dc, unsigned char r, unsigned char g, unsigned char b) {
  if (dc->color_def == nullptr) reload_DC_colordef(dc);
  DC_colordef *cd = dc->color_def;
  if (cd == nullptr) return 0;
  if (cd->visual_class == KDX_TRUE_COLOR) {
    if (r == 0 && g == 0 && b == 0) return 0;
    if (r == 255 && g == 255 && b == 255) return cd->white_pixel;
    if (g_last_dc == dc && r == g_tc_r && g == g_tc_g && b == g_tc_b) return g_tc_pixel;
    // Each shift lines up the channel's top bit with its mask, and the mask cuts off what does not
    // fit. With masks 0xf800, 0x7e0, 0x1f and shifts -8, -3, 3, the colour 200, 100, 50 gives
    // 0xc800 | 0x320 | 6 = 0xcb26.
    const unsigned long px = (shift_channel(r, cd->red_shift) & cd->red_mask) |
                             (shift_channel(g, cd->green_shift) & cd->green_mask) |
                             (shift_channel(b, cd->blue_shift) & cd->blue_mask);
    g_last_dc = dc;
    g_tc_r = r;
    g_tc_g = g;
    g_tc_b = b;
    g_tc_pixel = px;
    return px;
  }
  if (cd->visual_class == KDX_PSEUDO_COLOR) {
    if (r == 0 && g == 0 && b == 0 && cd->black_index >= 0) return static_cast<unsigned long>(cd->black_index);
    if (r == 255 && g == 255 && b == 255 && cd->white_index >= 0) return static_cast<unsigned long>(cd->white_index);
    // Unlike the TrueColor cache this one matches within a tolerance, so a near neighbour of the
    // last searched colour gets the same pixel without a search.
    if (g_last_dc == dc && distance(g_pc_r, g_pc_g, g_pc_b, r, g, b) <= 4) return g_pc_pixel;
    g_last_dc = dc;
    g_pc_r = r;
    g_pc_g = g;
    g_pc_b = b;
    int best = 0, bestd = distance(cd->red[0], cd->green[0], cd->blue[0], r, g, b);
    if (bestd > 4) {
      // Stops at the first entry within 4, even if a later one is closer. Otherwise the smallest
      // distance wins, and the lower index on a tie.
      for (int i = 1; i < cd->color_count; ++i) {
        const int d = distance(cd->red[i], cd->green[i], cd->blue[i], r, g, b);
        if (d <= 4) {
          best = i;
          break;
        }
        if (d < bestd) {
          best = i;
          bestd = d;
        }
      }
    }
    g_pc_pixel = static_cast<unsigned long>(best);
    return g_pc_pixel;
  }
  return 0;
}

// Leaves the outputs untouched when there is no definition or the colormap is empty, so callers
// should preset them.
void DC_pixel_to_rgb(KDX_DC *dc, unsigned long pixel, unsigned char *r, unsigned char *g, unsigned char *b) {
  if (dc->color_def == nullptr) reload_DC_colordef(dc);
  DC_colordef *cd = dc->color_def;
  if (cd == nullptr) return;
  if (cd->visual_class == KDX_PSEUDO_COLOR) {
    // Pixel values beyond the colormap read as its last entry.
    const int n = dc->visual_info != nullptr ? dc->visual_info->colormap_size : 0;
    if (n <= 0) return;
    const unsigned long i = pixel < static_cast<unsigned long>(n) ? pixel : static_cast<unsigned long>(n - 1);
    *r = cd->red[i];
    *g = cd->green[i];
    *b = cd->blue[i];
  } else if (cd->visual_class == KDX_TRUE_COLOR) {
    // Black and white are matched whole because narrow channels do not scale up to 255: five full
    // bits, 0xf800 shifted right by 8, give only 248.
    if (pixel == 0) {
      *r = *g = *b = 0;
    } else if (pixel == cd->white_pixel) {
      *r = *g = *b = 255;
    } else {
      *r = static_cast<unsigned char>(shift_channel(pixel & cd->red_mask, -cd->red_shift) & 0xff);
      *g = static_cast<unsigned char>(shift_channel(pixel & cd->green_mask, -cd->green_shift) & 0xff);
      *b = static_cast<unsigned char>(shift_channel(pixel & cd->blue_mask, -cd->blue_shift) & 0xff);
    }
  }
}

// The result is borrowed: it points into the ramp, the overlay table or the static record, which
// the next call with use_definition overwrites.
XColor *DC_pixel_to_XColor(KDX_DC *dc, unsigned long pixel, int use_definition) {
  static XColor record;
  if (dc->color_def == nullptr) reload_DC_colordef(dc);
  XColor *ramp = dc->use_color_ramp ? dc->color_ramp : dc->gray_ramp;
  if (!use_definition) {
    for (int i = 0; i < dc->image_color_count; ++i)
      if (dc->image_pixels[i] == pixel) return &ramp[i];
    if (DC_overlay_table *t = dc->overlays) {
      for (int i = 0; i < t->count; ++i)
        if (t->pixels[i] == pixel) return &t->colors[i];
    }
    // An unknown pixel yields the ramp's first entry rather than null.
    return &ramp[0];
  }
  DC_colordef *cd = dc->color_def;
  unsigned char r = 0, g = 0, b = 0;
  if (cd != nullptr && cd->visual_class == KDX_TRUE_COLOR && (pixel == 0 || pixel == cd->white_pixel)) {
    // The same values that wide() gives for 0 and 255: black is 256, not 0, and white is 255 * 256
    // = 65280.
    const unsigned short v = pixel == 0 ? 256 : 65280;
    record.red = record.green = record.blue = v;
    return &record;
  }
  DC_pixel_to_rgb(dc, pixel, &r, &g, &b);
  auto wide = [](unsigned char v) { return static_cast<unsigned short>(v == 0 ? 256 : v * 256); };
  record.red = wide(r);
  record.green = wide(g);
  record.blue = wide(b);
  return &record;
}
