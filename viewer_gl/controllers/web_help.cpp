#include "viewer_gl/controllers/web_help.h"

#include <X11/cursorfont.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>

#include "atlas/web_queries.h"
#include "surface/log/message_log.h"
#include "viewer/common_fields.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

Cursor g_cup = None;

// The widget (or gadget) under the pointer at a release seen on the
// grab window: the deepest window there, then the gadget at that point.
Widget widget_at(Display *dpy, const XButtonEvent &ev) {
  Window root = DefaultRootWindow(dpy), from = root, child = None;
  int x = ev.x_root, y = ev.y_root;
  Widget found = nullptr;
  for (;;) {
    int cx = 0, cy = 0;
    if (!XTranslateCoordinates(dpy, root, from, ev.x_root, ev.y_root, &cx, &cy, &child)) break;
    if (Widget w = XtWindowToWidget(dpy, from)) {
      found = w;
      x = cx;
      y = cy;
    }
    if (child == None) break;
    from = child;
  }
  if (found != nullptr && XmIsManager(found))
    if (Widget g = XmObjectAtPoint(found, static_cast<Position>(x), static_cast<Position>(y))) found = g;
  return found;
}

// Lets the user click a control with the cup cursor: the pointer is
// grabbed on w's window and the events are taken through the toolkit, so
// time-outs and other windows' events go on meanwhile.  Null when the grab
// failed or the click fell outside the application's windows.
Widget track_click(Widget w) {
  Display *dpy = XtDisplay(w);
  if (g_cup == None) g_cup = XCreateFontCursor(dpy, XC_coffee_mug);
  if (XtGrabPointer(w, True, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None, g_cup,
                    CurrentTime) != GrabSuccess)
    return nullptr;
  XtAppContext app = XtWidgetToApplicationContext(w);
  Widget target = nullptr;
  for (;;) {
    XEvent ev;
    XtAppNextEvent(app, &ev);
    if (ev.type == ButtonRelease) {
      target = widget_at(dpy, ev.xbutton);
      break;
    }
    if (ev.type == ButtonPress || ev.type == KeyPress || ev.type == KeyRelease) continue;
    XtDispatchEvent(&ev);
  }
  XtUngrabPointer(w, CurrentTime);
  return target;
}

}  // namespace

const char PLIV_WebHelpButtonHelp[] =
    "Click the coffee cup on any button \nlabel, menu, etc. to go to the corresponding online help.\n"
    "Clicking on table cells might take you to the help for the\nentire table or the GUI section the table is in. "
    "You might\nget a more focused result by clicking on the table's headings.\n"
    "At the moment, this button will not deliver any puppies.";

void PLIV_click_webhelp_CB(Widget w, XtPointer, XtPointer) {
  static const char FuncName[] = "PLIV_click_webhelp_CB";
  if (w == nullptr) return;
  Widget target = track_click(w);
  const char *name = target != nullptr ? PLIV_Widget_Help_Name(target) : nullptr;
  if (name == nullptr) {
    char text[300];
    std::snprintf(text, sizeof text, "Could not find web help where you clicked (%s).Try again in vicinity.",
                  target != nullptr ? XtName(target) : "nothing");
    std::fprintf(stderr, "++     Notice %s (%s:%d):\n%s\n", FuncName, __FILE__, __LINE__, text);
    if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, text, FuncName, MLK_Notice, MLA_PopUp);
    return;
  }
  const std::string url = PLIV_WebHelpAddress(name);
  open_url_in_browser(url.c_str());
}
