/*
 * Reads Motif widgets and drives them for the controller tests, partly with XTest input and partly
 * by calling actions and callbacks directly. XTest events take effect only once the event loop
 * runs, so xtest_choose pumps while it waits on viewable, whereas type_into has run the callbacks
 * by the time it returns. Holder supplies a realized shell to build widgets in.
 */
#include "viewer_gl/controllers/tests/gui/gui_support.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "tests/support/gui/private_display.h"

namespace controllers_test {

std::string label_text(Widget w) {
  XmString s = nullptr;
  XtVaGetValues(w, XmNlabelString, &s, nullptr);
  // Both the compound string and the unparsed text are copies owned here, so each is freed once
  // out holds the characters.
  char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string out = t ? t : "";
  XtFree(t);
  XmStringFree(s);
  return out;
}

namespace {
void move_to(Widget w) {
  Dimension wd = 0, ht = 0;
  XtVaGetValues(w, XmNwidth, &wd, XmNheight, &ht, nullptr);
  Position x = 0, y = 0;
  // XTest motion takes root coordinates: for a 100 by 40 widget at root (200, 300), the middle
  // (50, 20) becomes (250, 320).
  XtTranslateCoords(w, static_cast<Position>(wd / 2), static_cast<Position>(ht / 2), &x, &y);
  XTestFakeMotionEvent(XtDisplayOfObject(w), -1, x, y, CurrentTime);
}
}  // namespace

void xtest_click(Widget w) {
  Display *dpy = XtDisplayOfObject(w);
  move_to(w);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

bool viewable(Widget w) {
  Widget holder = XtIsWidget(w) ? w : XtParent(w);
  XWindowAttributes a;
  // The realized test comes first because an unrealized widget has no window to query. IsViewable
  // also requires every ancestor to be mapped.
  return XtIsRealized(holder) && XGetWindowAttributes(XtDisplay(holder), XtWindow(holder), &a) &&
         a.map_state == IsViewable;
}

bool xtest_choose(Widget option_menu, Widget item) {
  Widget button = XmOptionButtonGadget(option_menu);
  if (button == nullptr || item == nullptr) return false;
  if (!ornu_test::wait_until([&] { return viewable(button); }, 5000, nullptr, pump)) return false;
  // A click posts the pull-down (the release comes within the click time);
  // the item is then chosen by its own select action, as the keyboard's
  // select key does, which activates it and unposts the menu.
  xtest_click(button);
  if (!ornu_test::wait_until([&] { return viewable(item); }, 5000, nullptr, pump)) return false;
  // item must be a widget, not a gadget, since its own window goes into the event.
  XEvent ev{};
  ev.xkey.type = KeyPress;
  ev.xkey.display = XtDisplay(item);
  ev.xkey.window = XtWindow(item);
  ev.xkey.time = XtLastTimestampProcessed(XtDisplay(item));
  XtCallActionProc(item, const_cast<char *>("ArmAndActivate"), &ev, nullptr, 0);
  // A short wait, as a menu still up is not yet a failure.
  if (ornu_test::wait_until([&] { return !viewable(item); }, 200, nullptr, pump)) return true;
  // Still posted: the cancel key takes it down.
  Display *dpy = XtDisplay(item);
  const KeyCode esc = XKeysymToKeycode(dpy, XK_Escape);
  XTestFakeKeyEvent(dpy, esc, True, CurrentTime);
  XTestFakeKeyEvent(dpy, esc, False, CurrentTime);
  XFlush(dpy);
  return ornu_test::wait_until([&] { return !viewable(item); }, 5000, nullptr, pump);
}

std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

void type_into(Widget w, const char *text) {
  XmTextFieldSetString(w, const_cast<char *>(text));
  // Callbacks see only the reason; the event pointer is null.
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(w, XmNactivateCallback, &cbs);
}

Holder::Holder() {
  top = widget_kit_test::shell(10, 10, 400, 300);
  // On failure top and area both stay null, so tests check top first.
  if (top == nullptr) return;
  area = XtVaCreateManagedWidget("area", xmRowColumnWidgetClass, top, nullptr);
  XtRealizeWidget(top);
  pump();
}

Holder::~Holder() {
  // Destroying the shell also destroys area and whatever was built in it.
  if (top != nullptr) XtDestroyWidget(top);
  pump();
}

}  // namespace controllers_test
