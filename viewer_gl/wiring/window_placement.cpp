/*
 * Works out a spot for a shell from its own size and either the reference's box on the root window
 * or the pointer, then clamps it to the screen and applies it; every failure returns before the
 * shell is touched.
 */
#include "viewer_gl/wiring/window_placement.h"

#include <Xm/Xm.h>

#include <algorithm>

namespace {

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
      x = ref.x + ref.w + 5;
      y = ref.y;
      // On a 1280 wide screen, a 300 wide shell beside a 400 wide reference at 800 would run from
      // 1205 to 1505, so it goes to 800 - 300 - 5 = 495.
      if (location != 1 && x + me.w > WidthOfScreen(scr)) x = ref.x - me.w - 5;
      break;
    }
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
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
  // shell larger than the screen lands at 0.
  x = std::clamp(x, 0, std::max(0, WidthOfScreen(scr) - me.w));
  y = std::clamp(y, 0, std::max(0, HeightOfScreen(scr) - me.h));
  XtVaSetValues(shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
  if (XtIsRealized(shell)) XMoveWindow(XtDisplay(shell), XtWindow(shell), x, y);
  return true;
}
