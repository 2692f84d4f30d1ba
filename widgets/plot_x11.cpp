/*
 * Draws in-memory plots into X drawables with Xlib, keeping its state in statics. memplot_to_X11
 * first looks for a substitute function bound to the drawable; without one it gets a GC and visual
 * through memplot_X11_setup, works out scales from the drawable's size or the clip rectangle, and
 * turns the elements into X requests. Line segments are gathered in g_segments and must be flushed
 * before the GC's colour or width changes. One GC and one visual are cached for the display used
 * last, so memplot_X11_forget_display has to run before that display is closed. Nothing here
 * locks.
 */
#include "widgets/plot_x11.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xdbe.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/environ.h"

namespace {

Display *g_display = nullptr;
GC g_gc = nullptr;
memplot_X11_visual *g_visual = nullptr;
Drawable g_target = 0;
// -1 until memplot_X11_dbe_check has decided, then 0 or 1 for the rest of the process, whatever
// display is used later.
int g_dbe = -1;
// Target rectangle x1, y1, x2, y2 of the next plot; all zeros means the whole drawable.
int g_clip[4] = {0, 0, 0, 0};
int g_fill_rects = 0;
memplot_X11_drawfunc g_pending = nullptr;
std::vector<std::pair<Drawable, memplot_X11_drawfunc>> g_substitutes;
int g_debug = 0;

// A full array is flushed, so one polyline has at most 1023 segments, that is 1024 points.
constexpr int kSegmentMax = 1023;
XSegment g_segments[kSegmentMax];
int g_segment_count = 0;

// Xlib's default handler ends the process on an error. Requests that may fail therefore clear this
// flag, install flag_error, send, call XSync so that the error arrives now, put the old handler
// back and only then read the flag.
int g_error_flag = 0;
int flag_error(Display *, XErrorEvent *) {
  g_error_flag = 1;
  return 0;
}

int top_bit(unsigned long mask) {
  int top = -1;
  for (int k = 0; k < 64 && (mask >> k) != 0; ++k)
    if ((mask >> k) & 1UL) top = k;
  return top;
}

// Distance from bit 7, the top of an 8-bit channel, to the top bit of the mask. Mask 0xff0000 has
// top bit 23 and gives -16, a left shift; mask 0x1f gives 3, a right shift. An empty mask gives 8,
// which shifts the whole value out.
int shift_of(unsigned long mask) { return mask == 0 ? 8 : 7 - top_bit(mask); }

// The mask removes low bits that do not fit: 255 under mask 0x7e0 is shifted left by 3 to 0x7f8
// and cut to 0x7e0.
unsigned long channel(unsigned char v, int shift, unsigned long mask) {
  const unsigned long x = v;
  return (shift < 0 ? x << -shift : x >> shift) & mask;
}

bool same_point(short ax, short ay, short bx, short by) { return ax == bx && ay == by; }

// Whether segment j continues segment j-1 as given or reversed.
bool chains(const XSegment &prev, const XSegment &s) {
  return same_point(s.x1, s.y1, prev.x2, prev.y2) || same_point(s.x2, s.y2, prev.x2, prev.y2);
}

// Sends the gathered segments with the GC as it stands now, joining runs whose ends meet into
// polylines, and empties the array.
void flush_segments(Display *display) {
  const int n = g_segment_count;
  XSegment *seg = g_segments;
  int i = 0;
  while (i < n) {
    int j = i + 1;
    while (j < n) {
      if (same_point(seg[j].x1, seg[j].y1, seg[j - 1].x2, seg[j - 1].y2)) {
        ++j;
      } else if (same_point(seg[j].x2, seg[j].y2, seg[j - 1].x2, seg[j - 1].y2)) {
        // Turn the segment round so that x2, y2 is its free end; the next comparison and the point
        // list both rely on that.
        std::swap(seg[j].x1, seg[j].x2);
        std::swap(seg[j].y1, seg[j].y2);
        ++j;
      } else {
        break;
      }
    }
    // The start of the first segment, then the end of each: (0,0)-(5,5) and (9,0)-(5,5) become the
    // points (0,0), (5,5), (9,0).
    if (j - i >= 2) {
      std::vector<XPoint> pts;
      pts.reserve(static_cast<size_t>(j - i + 1));
      pts.push_back(XPoint{seg[i].x1, seg[i].y1});
      for (int k = i; k < j; ++k) pts.push_back(XPoint{seg[k].x2, seg[k].y2});
      XDrawLines(display, g_target, g_gc, pts.data(), static_cast<int>(pts.size()), CoordModeOrigin);
      if (g_debug) std::fprintf(stderr, "memplot_to_X11: polyline of %d segments\n", j - i);
      i = j;
      continue;
    }
    // A run of segments that do not chain, up to the start of the next chain.
    int k = i + 1;
    while (k < n && !(k + 1 < n && chains(seg[k], seg[k + 1]))) ++k;
    // k is at least i + 1, so the loop moves on. With A, B, C, D where only C and D meet, A and B
    // go out here and C-D as a polyline in the next round.
    XDrawSegments(display, g_target, g_gc, seg + i, k - i);
    i = k;
  }
  g_segment_count = 0;
}

// X points and segments hold 16-bit coordinates; a plain cast would wrap 40000 round to -25536, on
// the other side of the drawable.
short to_short(int v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<short>(v);
}

void set_line_attributes(Display *display, int width, int cap) {
  XGCValues v;
  v.line_width = width;
  v.cap_style = cap;
  v.join_style = JoinBevel;
  XChangeGC(display, g_gc, GCLineWidth | GCCapStyle | GCJoinStyle, &v);
}

}  // namespace

// A TrueColor record comes zeroed from calloc, so its three arrays are null and free ignores them.
void memplot_X11_free_visual(memplot_X11_visual *visual) {
  if (visual == nullptr) return;
  std::free(visual->red);
  std::free(visual->green);
  std::free(visual->blue);
  std::free(visual);
}

memplot_X11_visual *memplot_X11_visual_info(Display *display, Drawable drawable) {
  if (display == nullptr || drawable == 0) return nullptr;
  // Window attributes can be asked only of a window, so a back buffer is first traced to the
  // window it belongs to.
  const Drawable window = memplot_X11_buffer_window(display, drawable);

  XWindowAttributes attr;
  std::memset(&attr, 0, sizeof attr);
  g_error_flag = 0;
  XErrorHandler old = XSetErrorHandler(flag_error);
  Status ok = XGetWindowAttributes(display, window, &attr);
  XSync(display, False);
  XSetErrorHandler(old);
  if (g_error_flag || ok == 0) {
    // A pixmap: describe its root window.
    Window root = 0;
    int x, y;
    unsigned int w, h, b, d;
    g_error_flag = 0;
    old = XSetErrorHandler(flag_error);
    ok = XGetGeometry(display, drawable, &root, &x, &y, &w, &h, &b, &d);
    XSync(display, False);
    XSetErrorHandler(old);
    if (g_error_flag || ok == 0) return nullptr;
    std::memset(&attr, 0, sizeof attr);
    if (XGetWindowAttributes(display, root, &attr) == 0) return nullptr;
  }
  // An InputOnly window reports depth 0 and cannot be drawn on.
  if (attr.depth == 0 || attr.visual == nullptr) return nullptr;

  XVisualInfo tmpl;
  tmpl.visualid = XVisualIDFromVisual(attr.visual);
  int nvis = 0;
  XVisualInfo *vis = XGetVisualInfo(display, VisualIDMask, &tmpl, &nvis);
  if (vis == nullptr || nvis < 1) return nullptr;
  const int vclass = vis[0].c_class;
  const int map_entries = vis[0].colormap_size;
  XFree(vis);

  if (vclass == TrueColor) {
    auto *v = static_cast<memplot_X11_visual *>(std::calloc(1, sizeof(memplot_X11_visual)));
    v->classKIND = TrueColor;
    v->depth = attr.depth;
    v->red_mask = attr.visual->red_mask;
    v->green_mask = attr.visual->green_mask;
    v->blue_mask = attr.visual->blue_mask;
    v->red_shift = shift_of(v->red_mask);
    v->green_shift = shift_of(v->green_mask);
    v->blue_shift = shift_of(v->blue_mask);
    return v;
  }
  if (vclass != PseudoColor || map_entries < 1) return nullptr;

  std::vector<XColor> cells(static_cast<size_t>(map_entries));
  for (int i = 0; i < map_entries; ++i) cells[i].pixel = static_cast<unsigned long>(i);
  XQueryColors(display, attr.colormap, cells.data(), map_entries);
  std::vector<unsigned char> r(map_entries), g(map_entries), b(map_entries);
  for (int i = 0; i < map_entries; ++i) {
    r[i] = static_cast<unsigned char>(cells[i].red >> 8);
    g[i] = static_cast<unsigned char>(cells[i].green >> 8);
    b[i] = static_cast<unsigned char>(cells[i].blue >> 8);
  }
  // Drop the run of black entries at the end of the colour map but keep one black. Black at 1,
  // colours up to 15 and black from 16 on gives 16 entries; black at 5 and nothing else after it
  // gives 6.
  int keep = map_entries;
  int first_black = -1;
  for (int i = 0; i < map_entries && first_black < 0; ++i)
    if (r[i] == 0 && g[i] == 0 && b[i] == 0) first_black = i;
  if (first_black >= 0) {
    int last = first_black;
    for (int i = first_black + 1; i < map_entries; ++i)
      if (r[i] != 0 || g[i] != 0 || b[i] != 0) last = i;
    // Entry 0 and all entries after it are black, so there is no colour to choose from.
    if (last == 0) return nullptr;
    keep = last + 1;
  }
  auto *v = static_cast<memplot_X11_visual *>(std::calloc(1, sizeof(memplot_X11_visual)));
  v->classKIND = PseudoColor;
  v->depth = attr.depth;
  v->ncolour = keep;
  v->red = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(keep)));
  v->green = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(keep)));
  v->blue = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(keep)));
  std::memcpy(v->red, r.data(), static_cast<size_t>(keep));
  std::memcpy(v->green, g.data(), static_cast<size_t>(keep));
  std::memcpy(v->blue, b.data(), static_cast<size_t>(keep));
  return v;
}

unsigned long memplot_X11_rgb_to_pixel(unsigned char r, unsigned char g, unsigned char b,
                                       const memplot_X11_visual *visual) {
  if (visual == nullptr) return 0;
  if (visual->classKIND == TrueColor)
    return channel(r, visual->red_shift, visual->red_mask) | channel(g, visual->green_shift, visual->green_mask) |
           channel(b, visual->blue_shift, visual->blue_mask);
  if (visual->classKIND != PseudoColor || visual->ncolour < 1) return 0;
  unsigned long best = 0;
  int best_distance = 1 << 30;
  for (int i = 0; i < visual->ncolour; ++i) {
    // Green counts four times and red twice as much as blue. For (100,100,100) the entry
    // (110,100,100) is 20 away and (100,106,100) is 24, so the first wins; on a tie the lower
    // index stays.
    const int d = 2 * std::abs(r - visual->red[i]) + 4 * std::abs(g - visual->green[i]) + std::abs(b - visual->blue[i]);
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<unsigned long>(i);
      if (d == 0) break;
    }
  }
  return best;
}

// Makes the GC and visual anew only when the display changes; another drawable on the same display
// just becomes the target of flush_segments.
void memplot_X11_setup(Display *display, Drawable drawable) {
  if (display == nullptr) return;
  if (display != g_display) {
    memplot_X11_free_visual(g_visual);
    g_visual = memplot_X11_visual_info(display, drawable);
    // The GC belongs to the old display, so it is freed before g_display is replaced.
    if (g_gc != nullptr && g_display != nullptr) XFreeGC(g_display, g_gc);
    XGCValues v;
    v.function = GXcopy;
    v.fill_style = FillSolid;
    g_gc = XCreateGC(display, drawable, GCFunction | GCFillStyle, &v);
    g_display = display;
  }
  g_target = drawable;
}

// Without this call before the display is closed, the next memplot_X11_setup would free the GC on
// a closed connection. Does nothing for a display that is not the cached one.
void memplot_X11_forget_display(Display *display) {
  if (display == nullptr || display != g_display) return;
  memplot_X11_free_visual(g_visual);
  g_visual = nullptr;
  if (g_gc != nullptr) XFreeGC(g_display, g_gc);
  g_gc = nullptr;
  g_display = nullptr;
  g_target = 0;
}

// Asks the server once; a value of ORNU_NO_XDBE starting with y or Y turns double buffering off
// without asking.
void memplot_X11_dbe_check(Display *display) {
  if (g_dbe >= 0 || display == nullptr) return;
  const char *no = my_getenv("ORNU_NO_XDBE");
  if (no != nullptr && (no[0] == 'y' || no[0] == 'Y')) {
    g_dbe = 0;
    return;
  }
  int major = 0, minor = 0;
  g_dbe = XdbeQueryExtension(display, &major, &minor) ? 1 : 0;
}

int memplot_X11_dbe_state(void) { return g_dbe; }

// Returns the window behind a back buffer, and the drawable itself when it is no back buffer, the
// query fails or double buffering is not in use.
Drawable memplot_X11_buffer_window(Display *display, Drawable drawable) {
  if (g_dbe != 1 || display == nullptr || drawable == 0) return drawable;
  g_error_flag = 0;
  XErrorHandler old = XSetErrorHandler(flag_error);
  XdbeBackBufferAttributes *a = XdbeGetBackBufferAttributes(display, drawable);
  XSync(display, False);
  XSetErrorHandler(old);
  Drawable result = drawable;
  if (a != nullptr) {
    if (!g_error_flag && a->window != 0) result = a->window;
    XFree(a);
  }
  return result;
}

// The setup comes first because the pixel is looked up in g_visual. X shows the new background
// only when the window is next cleared or exposed.
void memplot_X11_set_background(Display *display, Window window, unsigned char r, unsigned char g, unsigned char b) {
  if (display == nullptr || window == 0) return;
  memplot_X11_setup(display, window);
  const Drawable w = memplot_X11_buffer_window(display, window);
  XSetWindowBackground(display, w, memplot_X11_rgb_to_pixel(r, g, b, g_visual));
}

// Places and scales the next plot; it sets no clip on the GC, so elements beyond the rectangle
// still show. An empty or reversed rectangle means the whole drawable.
void memplot_X11_set_clip(int x1, int y1, int x2, int y2) {
  if (x1 < x2 && y1 < y2) {
    g_clip[0] = x1;
    g_clip[1] = y1;
    g_clip[2] = x2;
    g_clip[3] = y2;
  } else {
    g_clip[0] = g_clip[1] = g_clip[2] = g_clip[3] = 0;
  }
}

void memplot_X11_set_fill_rects(int on) { g_fill_rects = on; }

// Gives 0 for all three values on a failed query, which memplot_to_X11 takes as nothing to draw
// on. Null result pointers are skipped.
void memplot_X11_drawable_size(Display *display, Drawable drawable, int *width, int *height, int *depth) {
  Window root;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, b = 0, d = 0;
  if (display != nullptr && drawable != 0) {
    g_error_flag = 0;
    XErrorHandler old = XSetErrorHandler(flag_error);
    const Status ok = XGetGeometry(display, drawable, &root, &x, &y, &w, &h, &b, &d);
    XSync(display, False);
    XSetErrorHandler(old);
    if (g_error_flag || ok == 0) w = h = d = 0;
  }
  if (width != nullptr) *width = static_cast<int>(w);
  if (height != nullptr) *height = static_cast<int>(h);
  if (depth != nullptr) *depth = static_cast<int>(d);
}

void memplot_set_X11_drawfunc(memplot_X11_drawfunc func) { g_pending = func; }
// Null again once a draw has bound the function to its drawable.
memplot_X11_drawfunc memplot_get_X11_drawfunc(void) { return g_pending; }
void memplot_X11_set_debug(int on) { g_debug = on; }
int memplot_X11_get_debug(void) { return g_debug; }

void memplot_to_X11(Display *display, Drawable drawable, memplot_record *plot, int start, int end, int mask) {
  if (display == nullptr || drawable == 0 || plot == nullptr || plot->element_count < 1) return;
  const int count = plot->element_count;
  if (start < 0) start = 0;
  if (start >= count) return;
  // An end outside the list, or not after start, means to the last element: with 10 elements,
  // start 4 and end 0 draw 4 to 9.
  if (!(start < end && end <= count)) end = count;

  // Drawables bound to a substitute go to it.
  if (g_pending != nullptr) {
    memplot_X11_drawfunc f = g_pending;
    // Cleared before the call so that only this drawable gets the function; the binding then lasts
    // until it is replaced or memplot_X11_forget_drawable removes it.
    g_pending = nullptr;
    bool found = false;
    for (auto &entry : g_substitutes)
      if (entry.first == drawable) {
        entry.second = f;
        found = true;
      }
    if (!found) g_substitutes.emplace_back(drawable, f);
    f(display, drawable, plot, start, end, mask);
    return;
  }
  for (const auto &entry : g_substitutes)
    if (entry.first == drawable && entry.second != nullptr) {
      entry.second(display, drawable, plot, start, end, mask);
      return;
    }

  memplot_X11_setup(display, drawable);
  int w = 0, h = 0, d = 0;
  memplot_X11_drawable_size(display, memplot_X11_buffer_window(display, drawable), &w, &h, &d);
  // The cached GC and visual may come from another drawable, and X refuses a GC on a drawable of a
  // different depth. The rectangle is cleared here too, so it does not carry over to a later plot.
  if (g_visual == nullptr || g_gc == nullptr || w < 1 || d != g_visual->depth) {
    memplot_X11_set_clip(0, 0, 0, 0);
    return;
  }

  float xscale, yscale, xoff = 0.0f, yoff = 0.0f;
  if (g_clip[0] < g_clip[2] && g_clip[1] < g_clip[3]) {
    xscale = static_cast<float>(g_clip[2] - g_clip[0]);
    yscale = static_cast<float>(g_clip[3] - g_clip[1]);
    xoff = static_cast<float>(g_clip[0]);
    yoff = static_cast<float>(g_clip[1]);
  } else {
    const float aspect = plot->aspect > 0.0f ? plot->aspect : 1.3f;
    // The 0.001 keeps the far edge inside: at width 520 and aspect 1.3, x = 1.3 maps to just under
    // 520 and truncates to column 519, the last one.
    xscale = (static_cast<float>(w) - 0.001f) / aspect;
    yscale = static_cast<float>(h) - 0.001f;
  }
  // Unless free aspect is asked for, both axes take the smaller scale: an 800 by 400 window with
  // aspect 1.3 fills about 520 columns from the left.
  if (!(mask & MEMPLOT_FREE_ASPECT)) xscale = yscale = std::fmin(xscale, yscale);
  auto col = [&](float x) { return to_short(static_cast<int>(x * xscale + xoff)); };
  // Plot y grows upwards and X rows grow downwards, so y = 1 is the top row.
  auto row = [&](float y) { return to_short(static_cast<int>((1.0f - y) * yscale + yoff)); };

  const bool erase = (mask & MEMPLOT_ERASE) != 0;
  // Erasing draws the same shapes in white; element colours are then ignored.
  if (erase) XSetForeground(display, g_gc, memplot_X11_rgb_to_pixel(255, 255, 255, g_visual));
  set_line_attributes(display, 0, CapButt);

  const float tscale = std::sqrt(std::fabs(xscale * yscale));
  // The thickness start value is negative and only thicknesses of 0 or more are compared with it,
  // so the first of these always sets the width.
  float previous_colour = -1.0f, previous_thick = -666.0f;
  g_segment_count = 0;
  for (int i = start; i < end; ++i) {
    const memplot_element &e = plot->elements[i];
    if (!erase && e.colour != previous_colour) {
      flush_segments(display);
      previous_colour = e.colour;
      // Packed as 0xRRGGBB; a float holds every integer up to 24 bits exactly, so no colour bit is
      // lost.
      const long c = static_cast<long>(e.colour);
      const auto r = static_cast<unsigned char>((c >> 16) & 255), g = static_cast<unsigned char>((c >> 8) & 255),
                 b = static_cast<unsigned char>(c & 255);
      XSetForeground(display, g_gc, memplot_X11_rgb_to_pixel(r, g, b, g_visual));
    }
    // A negative thick marks an element with a code instead of a line width; such shapes keep the
    // width set before them.
    const int code = e.thick < 0.0f ? memplot_element_code(e) : 0;
    if (e.thick >= 0.0f && e.thick != previous_thick) {
      flush_segments(display);
      previous_thick = e.thick;
      // Thickness scales with the plot: 0.01 at a scale of 399.999 gives 3.99, cut to 3, the first
      // width with round caps. Width 0 is X's thin line.
      int width = static_cast<int>(tscale * e.thick);
      if (width < 0) width = 0;
      set_line_attributes(display, width, width >= 3 ? CapRound : CapButt);
    }
    if (code == 1 || code == 5) {
      const short c1 = col(e.x1), c2 = col(e.x2), r1 = row(e.y1), r2 = row(e.y2);
      // X wants the top left corner and a size, while the element may give its two corners in
      // either order.
      const short left = c1 < c2 ? c1 : c2, top = r1 < r2 ? r1 : r2;
      const auto rw = static_cast<unsigned short>(std::abs(c1 - c2)),
                 rh = static_cast<unsigned short>(std::abs(r1 - r2));
      if (rw == 0 && rh == 0)
        XDrawPoint(display, drawable, g_gc, c1, r1);
      else if (code == 5 || g_fill_rects)
        XFillRectangle(display, drawable, g_gc, left, top, rw, rh);
      else
        XDrawRectangle(display, drawable, g_gc, left, top, rw, rh);
    } else if (code == 2 || code == 4) {
      const short cx = col(e.x1), cy = row(e.y1);
      // x2 is the radius, scaled on each axis, so a circle becomes an ellipse under free aspect.
      const int rx = std::abs(static_cast<int>(xscale * e.x2)), ry = std::abs(static_cast<int>(yscale * e.x2));
      if (rx == 0 && ry == 0)
        XDrawPoint(display, drawable, g_gc, cx, cy);
      else if (code == 4)
        XFillArc(display, drawable, g_gc, cx - rx, cy - ry, static_cast<unsigned>(2 * rx),
                 static_cast<unsigned>(2 * ry), 0, 23040);
      else
        XDrawArc(display, drawable, g_gc, cx - rx, cy - ry, static_cast<unsigned>(2 * rx),
                 static_cast<unsigned>(2 * ry), 0, 23040);
    } else if (code == 3) {
      // opacity changes have no X form
    } else {
      // Waiting segments may reach the server after shapes that follow them in the list; this does
      // not show, since both have the same colour.
      if (g_segment_count == kSegmentMax) flush_segments(display);
      g_segments[g_segment_count++] = XSegment{col(e.x1), row(e.y1), col(e.x2), row(e.y2)};
    }
  }
  flush_segments(display);
  // The rectangle serves one plot only.
  memplot_X11_set_clip(0, 0, 0, 0);
  set_line_attributes(display, 0, CapButt);
}

void memplot_X11_forget_drawable(Drawable drawable) {
  for (size_t i = 0; i < g_substitutes.size(); ++i)
    if (g_substitutes[i].first == drawable) {
      // Stopping at the first match is enough because a drawable is entered only once. X can reuse
      // the id of a destroyed drawable, which would otherwise inherit the old function.
      g_substitutes.erase(g_substitutes.begin() + static_cast<long>(i));
      return;
    }
}
