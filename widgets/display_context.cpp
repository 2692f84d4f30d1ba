/*
 * Keeps a register of drawing contexts and wraps the Xlib calls that work on one: matching a
 * widget to its visual, setting up its GC and measuring glyphs in its font. The setters change the
 * GC shared by all users of that context, so a colour or line setting lasts until the next change.
 * The glyph functions go through char_extents and give 0 when there is nothing to measure.
 */
#include "widgets/display_context.h"

#include "widgets/display_context_internal.h"

#include <Xm/Xm.h>

#include <cstdio>
#include <vector>

namespace {
KDX_DC *g_first_context = nullptr;
// Every context made: they live, reachable, for the rest of the process.
std::vector<KDX_DC *> &all_contexts() {
  // Made on first use and never deleted, so no destructor takes the list away at exit.
  static auto *list = new std::vector<KDX_DC *>;
  return *list;
}
}  // namespace

// The first context stays the first whatever is added later. Duplicates are not looked for.
void DC_remember_context(KDX_DC *dc) {
  if (g_first_context == nullptr) g_first_context = dc;
  all_contexts().push_back(dc);
}

KDX_DC *DC_first_context(void) { return g_first_context; }

// The table follows the X class numbers, StaticGray 0 to DirectColor 5. The strings are static and
// must not be freed.
const char *DC_visual_class_name(int visual_class) {
  static const char *const names[] = {"StaticGray",  "GrayScale", "StaticColor",
                                      "PseudoColor", "TrueColor", "DirectColor"};
  return (visual_class >= 0 && visual_class <= 5) ? names[visual_class] : "unknown";
}

// The shift that brings the mask's highest bit to bit 7: positive is left, negative right. For
// 0xFF0000 the top bit is 23, giving -16; for 0x1F it is 4, giving 3. An empty mask gives 8.
int DC_mask_shift(unsigned long mask) {
  int top = -1;
  for (int i = 0; i < static_cast<int>(8 * sizeof mask); ++i)
    if (mask & (1UL << i)) top = i;
  return 7 - top;
}

void DC_apply_visual_to_widget(Widget w, KDX_DC *dc) {
  if (w == nullptr || dc == nullptr || !XtIsWidget(w)) return;
  // Visual, colormap and depth go together, since X refuses a window whose three do not match.
  XtVaSetValues(w, XmNvisual, dc->visual, XmNcolormap, dc->colormap, XmNdepth, dc->depth, XmNscreen, dc->screen,
                XmNbackground, 0, XmNborderColor, 0, nullptr);
}

void DC_set_fg_pixel(KDX_DC *dc, unsigned long pixel) { XSetForeground(dc->display, dc->gc, pixel); }

void DC_set_fg_named(KDX_DC *dc, const char *name) {
  XColor any, near;
  // near receives the colour the screen can show, with its allocated pixel; any gets the exact
  // database values and is not used. On failure the foreground stays as it was.
  if (XAllocNamedColor(dc->display, dc->colormap, name, &near, &any) != 0)
    XSetForeground(dc->display, dc->gc, near.pixel);
  else
    std::fprintf(stderr, "\n** XAllocNamedColor problem: %s **\n", name);
}

// Also sets bevelled joins each time. Width 0 is let through and is X's thin line; negative widths
// change nothing.
void DC_set_line_width(KDX_DC *dc, int width) {
  if (width < 0) return;
  XGCValues v;
  v.line_width = width;
  v.join_style = JoinBevel;
  XChangeGC(dc->display, dc->gc, GCLineWidth | GCJoinStyle, &v);
}

void DC_set_line_style(KDX_DC *dc, int style) {
  XGCValues v;
  v.line_style = style;
  XChangeGC(dc->display, dc->gc, GCLineStyle, &v);
}

namespace {
// On false *cs is left unset, so callers must test the result before reading it.
bool char_extents(KDX_DC *dc, char c, XCharStruct *cs) {
  if (dc == nullptr || c == '\0' || dc->font == nullptr) return false;
  int dir, asc, desc;
  XTextExtents(dc->font, &c, 1, &dir, &asc, &desc, cs);
  return true;
}
}  // namespace

int DC_glyph_height(KDX_DC *dc, char c) {
  XCharStruct cs;
  return char_extents(dc, c, &cs) ? cs.ascent + cs.descent : 0;
}

void DC_glyph_ascent_descent(KDX_DC *dc, char c, int *ascent, int *descent) {
  XCharStruct cs;
  const bool ok = char_extents(dc, c, &cs);
  if (ascent != nullptr) *ascent = ok ? cs.ascent : 0;
  if (descent != nullptr) *descent = ok ? cs.descent : 0;
}

int DC_glyph_width(KDX_DC *dc, char c) {
  XCharStruct cs;
  return char_extents(dc, c, &cs) ? cs.width : 0;
}

// Without a list of sizes from the window manager any positive size will do. With one, a single
// entry must fit both width and height.
bool DC_icon_size_ok(int width, int height, KDX_DC *dc) {
  if (width <= 0 || height <= 0) return false;
  XIconSize *sizes = nullptr;
  int count = 0;
  if (XGetIconSizes(dc->display, RootWindowOfScreen(dc->screen), &sizes, &count) == 0 || count <= 0 ||
      sizes == nullptr) {
    if (sizes != nullptr) XFree(sizes);
    return true;
  }
  bool ok = false;
  for (int i = 0; i < count && !ok; ++i) {
    const XIconSize &s = sizes[i];
    auto fits = [](int v, int lo, int hi, int inc) {
      // With 16 to 48 in steps of 16, 32 fits and 40 does not (24 % 16 is 8). A step of 0 takes
      // only the minimum, which also avoids dividing by zero.
      return v >= lo && v <= hi && (inc <= 0 ? v == lo : (v - lo) % inc == 0);
    };
    ok = fits(width, s.min_width, s.max_width, s.width_inc) && fits(height, s.min_height, s.max_height, s.height_inc);
  }
  XFree(sizes);
  return ok;
}

void print_motif_version(void) {
  std::fprintf(stderr, "-- Motif source = %s, USING_LESSTIF = %d\n", "Motif", 0);
  // The version of the Motif headers compiled against, not of the library loaded at run time.
  std::fprintf(stderr, "   %s\n", XmVERSION_STRING);
}
