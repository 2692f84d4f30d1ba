/*
 * Handles window-structure events for controller forms and the file dialog. Each handler first
 * throws away the configure events queued for its window, then acts on the one it was given, so a
 * burst of resizes ends in one redraw. A static busy flag, one per handler and shared by the
 * widgets it serves, makes nested calls return at once. Setting ORNU_X11_REDRAW_VERB traces the
 * steps on stderr.
 */
#include "viewer_gl/controllers/controller_expose.h"

#include <Xm/Xm.h>

#include <cstdio>

#include "runtime/environ.h"
#include "runtime/ni_memory.h"
#include "widgets/widget_helpers.h"

void PLIV_surfcont_expose_EV(Widget w, XtPointer, XEvent *ev, Boolean *) {
  static bool busy = false;
  // Negative until the first resize is seen. Being static, the height is one for the forms this
  // handler serves, not one per form.
  static int held_height = -1;
  const bool verbose = ORNU_yesenv("ORNU_X11_REDRAW_VERB");
  if (verbose) std::fprintf(stderr, "-- PLIV_surfcont_expose_EV\n");
  if (busy || ev == nullptr) return;
  busy = true;
  if (XtIsRealized(w)) {
    XEvent drop;
    // XCheckTypedWindowEvent does not block: it removes a matching event or returns false, which
    // ends the loop. The short sleep gives further events of the same drag time to arrive.
    for (int i = 1; XCheckTypedWindowEvent(XtDisplay(w), XtWindow(w), ConfigureNotify, &drop); ++i) {
      if (verbose) std::fprintf(stderr, "waiting for events to clear - iteration %d\n", i);
      NI_sleep(10);
    }
  }
  switch (ev->type) {
    case ConfigureNotify: {
      int height = 0;
      KDX_widget_geom(w, nullptr, &height, nullptr, nullptr);
      // The first height, say 600, is stored; when a later resize brings 700 the form is set back
      // to 600. The width is left to change.
      if (held_height < 0) {
        held_height = height;
        if (verbose) std::fprintf(stderr, "-- SC: first hold height is %d\n", held_height);
      } else {
        XtVaSetValues(w, XmNheight, static_cast<Dimension>(held_height), nullptr);
        if (verbose) std::fprintf(stderr, "-- SC: new height %d, reset to old %d\n", height, held_height);
      }
      if (verbose) std::fprintf(stderr, "-- ConfigureNotify event for resizing object controller2\n");
      KDX_force_expose(w, 0);
      break;
    }
    case DestroyNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: DestroyNotify\n"); break;
    case UnmapNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: UnmapNotify\n"); break;
    case MapNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: MapNotify\n"); break;
    case ReparentNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: ReparentNotify\n"); break;
    case GravityNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: GravityNotify\n"); break;
    case CirculateNotify: if (verbose) std::fprintf(stderr, "-- C2 evt: CirculateNotify\n"); break;
    default: if (verbose) std::fprintf(stderr, "-- C2 evt: other\n"); break;
  }
  busy = false;
}

void PLIV_file_expose_EV(Widget w, XtPointer, XEvent *ev, Boolean *) {
  static bool busy = false;
  const bool verbose = ORNU_yesenv("ORNU_X11_REDRAW_VERB");
  if (verbose) std::fprintf(stderr, "-- PLIV_file_expose_EV\n");
  if (busy || ev == nullptr) return;
  busy = true;
  if (XtIsRealized(w)) {
    XEvent drop;
    // There is no pause between events here, so the loop ends as soon as the queue holds no more
    // of them.
    for (int i = 1; XCheckTypedWindowEvent(XtDisplay(w), XtWindow(w), ConfigureNotify, &drop); ++i)
      if (verbose) std::fprintf(stderr, "... waiting for events to clear - iteration %d ...\n", i);
  }
  const char *what = nullptr;
  switch (ev->type) {
    case ConfigureNotify:
      KDX_force_expose(w, 1);
      what = "ConfigureNotify event";
      break;
    case DestroyNotify: what = "DestroyNotify"; break;
    case UnmapNotify: what = "UnmapNotify"; break;
    case MapNotify: what = "MapNotify"; break;
    case ReparentNotify: what = "ReparentNotify"; break;
    case GravityNotify: what = "GravityNotify"; break;
    case CirculateNotify: what = "CirculateNotify"; break;
    default: what = "not ConfigureNotify event"; break;
  }
  if (verbose) std::fprintf(stderr, "-- SC file: %s\n", what);
  busy = false;
}
