#include "viewer_gl/controls/window_placement.h"

#include <Xm/Xm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/environ.h"
#include "widgets/widget_helpers.h"

namespace {

bool g_expose_busy = false;  // re-entry flag of PLIV_expose_EV

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// Size of a widget (its resources; 0 before it has any).
Box size_of(Widget w) {
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  return {0, 0, static_cast<int>(wd), static_cast<int>(ht)};
}

// Place and size of a realized widget's window on its root window.
bool screen_box(Widget w, Box *b) {
  if (w == nullptr || !XtIsRealized(w)) return false;
  Display *dpy = XtDisplay(w);
  Window child = 0;
  int rx = 0, ry = 0;
  if (!XTranslateCoordinates(dpy, XtWindow(w), RootWindowOfScreen(XtScreen(w)), 0, 0, &rx, &ry, &child)) return false;
  *b = size_of(w);
  b->x = rx;
  b->y = ry;
  return true;
}

}  // namespace

bool PLIV_PlaceBesideBox(int rx, int ry, int rw, int rh, int w, int h, int sw, int sh, bool left_too, int *x,
                         int *y) {
  // Along the other axis the window starts at the reference's edge and is
  // kept on the screen.
  const int along_y = std::clamp(ry, 0, std::max(0, sh - h)), along_x = std::clamp(rx, 0, std::max(0, sw - w));
  struct Spot {
    int x, y;
    bool allowed;
  } const spots[] = {
      {rx + rw + 5, along_y, true},
      {rx - w - 5, along_y, left_too},
      {along_x, ry + rh + 5, true},
      {along_x, ry - h - 5, true},
  };
  for (const Spot &s : spots)
    if (s.allowed && s.x >= 0 && s.y >= 0 && s.x + w <= sw && s.y + h <= sh) {
      *x = s.x;
      *y = s.y;
      return true;
    }
  // Where it fits whole in none, the spot that, kept on the screen, covers
  // the least of the reference (a controller a little wider than the room
  // beside a large viewer hides only its edge); never one inside it.
  auto covered = [&](int px, int py) {
    const long ox = std::min(px + w, rx + rw) - std::max(px, rx), oy = std::min(py + h, ry + rh) - std::max(py, ry);
    return ox > 0 && oy > 0 ? ox * oy : 0L;
  };
  const long whole = static_cast<long>(std::min(w, rw)) * std::min(h, rh);
  long best = whole;
  for (const Spot &s : spots) {
    if (!s.allowed) continue;
    const int px = std::clamp(s.x, 0, std::max(0, sw - w)), py = std::clamp(s.y, 0, std::max(0, sh - h));
    const long c = covered(px, py);
    if (c < best) {
      best = c;
      *x = px;
      *y = py;
    }
  }
  return best < whole;
}

bool PLIV_PositionWindowRelative_current(Widget shell, Widget reference, int location) {
  if (shell == nullptr) return false;
  Screen *scr = XtScreen(shell);
  const Box me = size_of(shell);
  int x = 0, y = 0;
  switch (location) {
    case 1:
    case 4:
    case 8: {
      Box ref;
      if (!screen_box(reference, &ref)) return false;
      // Never over the reference: clamping a place beside a window that
      // fills the screen's width would put this one on top of it.
      if (!PLIV_PlaceBesideBox(ref.x, ref.y, ref.w, ref.h, me.w, me.h, WidthOfScreen(scr), HeightOfScreen(scr),
                               location != 1, &x, &y))
        return false;
      break;
    }
    case 5:  // the dataset lists' code, given no geometry of its own: at the pointer, as 6
    case 6: {
      Window root = 0, child = 0;
      int px = 0, py = 0, wx = 0, wy = 0;
      unsigned int mask = 0;
      if (!XQueryPointer(XtDisplay(shell), RootWindowOfScreen(scr), &root, &child, &px, &py, &wx, &wy, &mask))
        return false;
      x = px - me.w / 2;
      y = py + 5 - me.h;
      break;
    }
    default: return false;
  }
  x = std::clamp(x, 0, std::max(0, WidthOfScreen(scr) - me.w));
  y = std::clamp(y, 0, std::max(0, HeightOfScreen(scr) - me.h));
  XtVaSetValues(shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
  if (XtIsRealized(shell)) XMoveWindow(XtDisplay(shell), XtWindow(shell), x, y);
  return true;
}

void PLIV_expose_EV(Widget w, void *, void *event, char *) {
  if (g_expose_busy) return;
  g_expose_busy = true;
  const auto *ev = static_cast<const XEvent *>(event);
  if (ev != nullptr && ev->type == ConfigureNotify && w != nullptr) {
    KDX_force_expose(static_cast<Widget>(w), 0);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB"))
      std::printf("++ add ConfigureNotify handler for object controller\n");
  }
  g_expose_busy = false;
}
