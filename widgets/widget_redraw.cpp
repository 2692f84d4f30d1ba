// Forced redraws and exposes of widget trees.
#include <X11/IntrinsicP.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstring>

#include "runtime/environ.h"
#include "runtime/startup.h"
#include "widgets/widget_helpers.h"

namespace {

// Below zero means not read yet. KDX_x11_redraw_mode sets it once to 0, 1 or 4, so a later change
// of the environment variable has no effect.
int redraw_mode = -1;
int force_mode = -1;
// Becomes 1 only inside KDX_x11_redraw_mode, so the event handler prints nothing until something
// has asked for the mode.
int verbose = 0;
int first_force = 0;
bool remanage_announced = false;
bool handler_busy = false;

// Mode 4 with source 0 remanages only the widget passed in and returns before the recursion. The
// event handler passes source 1, so from there mode 4 clears windows just as mode 1 does.
void force_expose_tree(Widget w, int source, int mode) {
  if (source == 0 && mode == 4) {
    if (!remanage_announced || verbose) std::fprintf(stderr, "== x11 : remanage_widget %d\n", 0);
    remanage_announced = true;
    remanage_widget(w);
    return;
  }
  if (w == nullptr || XtWindowOfObject(w) == 0) return;
  // Zero width and height stretch the area to the window's edges, and True asks the server for
  // Expose events, which is what makes the widget draw itself again.
  XClearArea(XtDisplayOfObject(w), XtWindowOfObject(w), 0, 0, 0, 0, True);
  XSync(XtDisplayOfObject(w), False);
  if (XtIsComposite(w)) {
    WidgetList children = nullptr;
    Cardinal n = 0;
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    for (Cardinal i = 0; i < n; ++i) force_expose_tree(children[i], source, mode);
  }
}

}  // namespace

// Only the first letter counts for yes and no, so "nope" gives 0 and "Yes" gives 1. REMANAGE must
// match exactly: "remanage" is reported and gives 0.
int KDX_parse_redraw_mode(const char *value) {
  if (value == nullptr) return 0;
  if (value[0] == 'N' || value[0] == 'n') return 0;
  if (value[0] == 'Y' || value[0] == 'y') return 1;
  if (std::strcmp(value, "REMANAGE") == 0) return 4;
  std::fprintf(stderr, "** invalid ORNU_DO_X11_REDRAW %s (should be yes/no)\n", value);
  return 0;
}

int KDX_x11_redraw_mode(void) {
  if (redraw_mode >= 0) return redraw_mode;
  redraw_mode = KDX_parse_redraw_mode(my_getenv("ORNU_DO_X11_REDRAW"));
  if (ORNU_yesenv("ORNU_X11_REDRAW_VERB")) {
    verbose = 1;
    std::fprintf(stderr, "++ have x11_redraw mode %d, platform quirk %d, with verbosity\n", redraw_mode,
                 machine_is_mac_quirk());
  }
  return redraw_mode;
}

void KDX_expose_widget(Widget w) {
  // The class expose method is called directly below, so the widget must already be realized,
  // managed and have a window to draw in. The redraw mode plays no part here.
  if (w == nullptr || !XtIsWidget(w) || !XtIsRealized(w) || !XtIsManaged(w) || XtWindow(w) == 0) return;
  Display *dpy = XtDisplay(w);
  XSync(dpy, False);
  int width = 0, height = 0;
  KDX_widget_geom(w, &width, &height, nullptr, nullptr);
  if (width > 0 && height > 0) {
    XEvent ev{};
    ev.xexpose.type = Expose;
    ev.xexpose.display = dpy;
    ev.xexpose.window = XtWindow(w);
    ev.xexpose.width = width;
    ev.xexpose.height = height;
    // A count of 0 marks the last Expose of a series; expose methods that wait for the last one
    // would otherwise skip drawing.
    ev.xexpose.count = 0;
    XtExposeProc expose = XtClass(w)->core_class.expose;
    if (expose != nullptr) expose(w, &ev, nullptr);
  }
  XFlush(dpy);
}

void KDX_force_expose(Widget w, int source) {
  if (force_mode < 0) force_mode = KDX_x11_redraw_mode();
  if (force_mode == 0) return;
  if (first_force == 0) std::fprintf(stderr, "== have forceExpose, source %d, choice %d\n", source, force_mode);
  ++first_force;
  force_expose_tree(w, source, force_mode);
}

void remanage_widget(Widget w) {
  if (w == nullptr || XtWindowOfObject(w) == 0) {
    std::fprintf(stderr, "** remanage_widget, bad things, man\n");
    return;
  }
  // Unmanaging first is what matters: managing a child that is already managed does nothing,
  // whereas the pair makes the parent lay it out again.
  XtUnmanageChild(w);
  XtManageChild(w);
}

void KDX_send_expose(Widget w, int depth) {
  // Any nonzero mode lets the events through, 4 as well as 1. A widget without a window ends the
  // walk for its whole subtree.
  if (KDX_x11_redraw_mode() == 0 || w == nullptr || XtWindowOfObject(w) == 0) return;
  Display *dpy = XtDisplayOfObject(w);
  XEvent ev{};
  ev.xexpose.type = Expose;
  ev.xexpose.display = dpy;
  ev.xexpose.window = XtWindowOfObject(w);
  ev.xexpose.send_event = True;
  int width = 0, height = 0;
  KDX_widget_geom(w, &width, &height, nullptr, nullptr);
  ev.xexpose.width = width;
  ev.xexpose.height = height;
  XSendEvent(dpy, XtWindowOfObject(w), False, ExposureMask, &ev);
  XSync(dpy, False);
  if (XtIsComposite(w)) {
    WidgetList children = nullptr;
    Cardinal n = 0;
    XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    for (Cardinal i = 0; i < n; ++i) KDX_send_expose(children[i], depth + 1);
  }
}

void ORNU_widget_expose_EV(Widget w, XtPointer, XEvent *ev, Boolean *) {
  if (verbose) std::printf("ORNU_widget_expose_EV\n");
  // A call that arrives while another is still running is dropped. Every path after the flag is
  // set must reach the reset at the end, or all later events would be ignored.
  if (handler_busy || w == nullptr || ev == nullptr) return;
  handler_busy = true;
  if (XtWindowOfObject(w) != 0) {
    XEvent dropped;
    int i = 0;
    // ConfigureNotify events already queued for this window are discarded, so a burst of resizes
    // costs one redraw, made for the event in hand.
    while (XCheckTypedWindowEvent(XtDisplayOfObject(w), XtWindowOfObject(w), ConfigureNotify, &dropped)) {
      if (verbose) std::printf("waiting for events to clear - iteration %d\n", i);
      ++i;
    }
  }
  switch (ev->type) {
    case ConfigureNotify:
      if (verbose) std::printf("ConfigureNotify arrived: resizing widgets\n");
      KDX_force_expose(w, 1);
      break;
    case DestroyNotify:
      if (verbose) std::printf("DestroyNotify\n");
      break;
    case UnmapNotify:
      if (verbose) std::printf("UnmapNotify\n");
      break;
    case MapNotify:
      if (verbose) std::printf("MapNotify\n");
      break;
    case ReparentNotify:
      if (verbose) std::printf("ReparentNotify\n");
      break;
    case GravityNotify:
      if (verbose) std::printf("GravityNotify\n");
      break;
    case CirculateNotify:
      if (verbose) std::printf("CirculateNotify\n");
      break;
    default:
      if (verbose) std::printf("not ConfigureNotify event\n");
      break;
  }
  handler_busy = false;
}
