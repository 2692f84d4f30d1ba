// Dragging out rectangles and circles with the pointer grabbed.
#include "widgets/rubber_band.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One cursor for the process, made on the display of the first call and reused for later ones.
Cursor drag_cursor = None;

// The GC and the pointer grab are held only while ok is true.
struct Grab {
  Display *dpy = nullptr;
  Window win = 0;
  GC gc = nullptr;
  Widget w = nullptr;
  bool ok = false;
};

// On failure the GC is already released here, so end_drag must be called only when ok is true.
Grab begin_drag(Widget w) {
  Grab g;
  g.w = w;
  g.dpy = XtDisplay(w);
  g.win = XtWindow(w);
  XGCValues v{};
  // Inverting the same pixels twice restores them, so each outline is erased by drawing it again
  // with the same coordinates.
  v.function = GXinvert;
  g.gc = XtGetGC(w, GCFunction, &v);
  Cursor c = XVQ_drag_cursor(g.dpy);
  // The empty event mask means no pointer events are reported; held_pointer polls the position
  // instead.
  g.ok = XGrabPointer(g.dpy, g.win, False, 0, GrabModeAsync, GrabModeAsync, g.win, c, CurrentTime) == GrabSuccess;
  if (!g.ok) {
    XtReleaseGC(w, g.gc);
    XBell(g.dpy, 100);
  }
  return g;
}

void end_drag(Grab &g) {
  XtReleaseGC(g.w, g.gc);
  XUngrabPointer(g.dpy, CurrentTime);
  XFlush(g.dpy);
}

// The pointer position while a button is held; false once all are up.
bool held_pointer(const Grab &g, int *px, int *py) {
  Window root, child;
  int rx, ry;
  unsigned int mask = 0;
  // A false result means the pointer is on another screen, which ends the drag like a release.
  if (!XQueryPointer(g.dpy, g.win, &root, &child, &rx, &ry, px, py, &mask)) return false;
  return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

// The drag may go any way: from x1 = 50 to px = 20 the left edge is 20 and the width 30.
void draw_rect(const Grab &g, int x1, int y1, int px, int py) {
  const int w = std::abs(px - x1), h = std::abs(py - y1);
  if (w == 0 && h == 0)
    XDrawPoint(g.dpy, g.win, g.gc, x1, y1);
  else
    XDrawRectangle(g.dpy, g.win, g.gc, std::min(x1, px), std::min(y1, py), static_cast<unsigned>(w),
                   static_cast<unsigned>(h));
}

void draw_circle(const Grab &g, int x1, int y1, int r) {
  // The arc takes its bounding box and angles in 64ths of a degree, so 360 * 64 is a full turn.
  XDrawArc(g.dpy, g.win, g.gc, x1 - r, y1 - r, static_cast<unsigned>(2 * r), static_cast<unsigned>(2 * r), 0, 360 * 64);
}

}  // namespace

Cursor XVQ_drag_cursor(Display *dpy) {
  if (drag_cursor != None || dpy == nullptr) return drag_cursor;
  drag_cursor = XCreateFontCursor(dpy, 2);
  Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
  XColor fg{}, bg{};
  if (XParseColor(dpy, cmap, "yellow", &fg) && XParseColor(dpy, cmap, "red", &bg))
    XRecolorCursor(dpy, drag_cursor, &fg, &bg);
  return drag_cursor;
}

void XVQ_drag_rectangle(Widget w, int x1, int y1, int *x2, int *y2) {
  int lx = x1, ly = y1;
  if (w != nullptr && XtWindow(w) != 0) {
    Grab g = begin_drag(w);
    if (g.ok) {
      bool drawn = false;
      int px = 0, py = 0;
      while (held_pointer(g, &px, &py)) {
        // Redrawing only after a move avoids flicker. The old outline is erased before the new one
        // is drawn, and lx, ly must keep describing what is on screen.
        if (px != lx || py != ly) {
          if (drawn) draw_rect(g, x1, y1, lx, ly);
          draw_rect(g, x1, y1, px, py);
          drawn = true;
          lx = px;
          ly = py;
        }
      }
      // Leaves the window as it was before the drag.
      if (drawn) draw_rect(g, x1, y1, lx, ly);
      end_drag(g);
    }
  }
  if (x2 != nullptr) *x2 = lx;
  if (y2 != nullptr) *y2 = ly;
}

void XVQ_drag_circle(Widget w, int x1, int y1, int *radius) {
  int last = 0;
  if (w != nullptr && XtWindow(w) != 0) {
    Grab g = begin_drag(w);
    if (g.ok) {
      bool drawn = false;
      int lx = x1, ly = y1, px = 0, py = 0;
      while (held_pointer(g, &px, &py)) {
        if (px != lx || py != ly) {
          if (drawn) draw_circle(g, x1, y1, last);
          // An offset of (3, 4) gives radius 5.
          int r = static_cast<int>(std::lround(std::hypot(px - x1, py - y1)));
          if (r < 1) r = 0;
          draw_circle(g, x1, y1, r);
          drawn = true;
          last = r;
          // The last position is kept apart from the radius, since different positions can share
          // one radius.
          lx = px;
          ly = py;
        }
      }
      if (drawn) draw_circle(g, x1, y1, last);
      end_drag(g);
    }
  }
  if (radius != nullptr) *radius = last;
}
