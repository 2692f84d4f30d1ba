// Widget geometry, visuals and visibility.
#include <Xm/Xm.h>

#include "widgets/widget_helpers.h"

// For a null or non-widget argument the outputs are left untouched, so callers should initialise
// them. x and y are relative to the parent.
void KDX_widget_geom(Widget w, int *width, int *height, int *x, int *y) {
  if (w == nullptr || !XtIsWidget(w)) return;
  XSync(XtDisplay(w), False);
  XVQ_sleep(1);
  Dimension ww = 0, hh = 0;
  Position xx = 0, yy = 0;
  if (XtIsRealized(w)) {
    XtVaGetValues(w, XmNwidth, &ww, XmNheight, &hh, XmNx, &xx, XmNy, &yy, nullptr);
  } else {
    XtWidgetGeometry pref{};
    // Before realization the actual size may not be settled yet, so the widget is asked what it
    // would prefer.
    XtQueryGeometry(w, nullptr, &pref);
    ww = pref.width;
    hh = pref.height;
    xx = pref.x;
    yy = pref.y;
  }
  if (width != nullptr) *width = ww;
  if (height != nullptr) *height = hh;
  if (x != nullptr) *x = xx;
  if (y != nullptr) *y = yy;
}

Colormap KDX_widget_colormap(Widget w) {
  if (w == nullptr || !XtIsWidget(w)) return 0;
  XSync(XtDisplay(w), False);
  Colormap cmap = 0;
  XtVaGetValues(w, XmNcolormap, &cmap, nullptr);
  return cmap;
}

int KDX_widget_depth(Widget w) {
  if (w == nullptr || !XtIsWidget(w)) return 0;
  XSync(XtDisplay(w), False);
  int depth = 0;
  XtVaGetValues(w, XmNdepth, &depth, nullptr);
  return depth;
}

Visual *KDX_widget_visual(Widget w) {
  if (w == nullptr || !XtIsWidget(w)) return nullptr;
  // The visual is a shell resource, so the search climbs to the root of the widget tree. It passes
  // through popup shells, and a dialog therefore reports its application shell's visual.
  Widget top = w;
  while (XtParent(top) != nullptr) top = XtParent(top);
  Visual *visual = nullptr;
  XtVaGetValues(top, XmNvisual, &visual, nullptr);
  return visual;
}

void KDX_set_widget_colormap(Widget w, Colormap cmap) {
  if (w == nullptr || !XtIsWidget(w)) return;
  XSync(XtDisplay(w), False);
  XtVaSetValues(w, XmNcolormap, cmap, nullptr);
}

Boolean KDX_widget_visible(Widget w) {
  if (w == nullptr || !XtIsWidget(w) || XtWindow(w) == 0) return False;
  XWindowAttributes wa{};
  if (!XGetWindowAttributes(XtDisplay(w), XtWindow(w), &wa)) return False;
  // IsViewable requires every ancestor to be mapped as well. A window hidden behind others still
  // counts as visible.
  return wa.map_state == IsViewable;
}
