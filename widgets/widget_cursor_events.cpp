// Cursors, event discarding, management of widget lists and lifecycle
// helpers of the widget kit.
#include <Xm/Xm.h>
#include <sys/select.h>

#include <cstdio>
#include <cstring>

#include "runtime/environ.h"
#include "widgets/widget_helpers.h"

namespace {
// Indexed by glyph number and filled on demand. Entry 0 stays empty, because cursor 0 means none.
Cursor font_cursors[154];
}

void KDX_alter_widget_cursor(Widget w, int cursor, const char *fg, const char *bg) {
  if (ORNU_yesenv("ORNU_DISABLE_CURSORS")) return;
  if (w == nullptr || XtWindowOfObject(w) == 0) return;
  Display *dpy = XtDisplayOfObject(w);
  XVQ_sleep(1);
  Cursor c = None;
  if (cursor > 0) {
    // The lower bound keeps the index within the 154 entries of font_cursors.
    c = static_cast<Cursor>(cursor);
  } else if (cursor < 0 && cursor >= -153) {
    int glyph = -cursor;
    if (font_cursors[glyph] == 0) font_cursors[glyph] = XCreateFontCursor(dpy, static_cast<unsigned>(glyph));
    c = font_cursors[glyph];
  }
  // With None the window shows its parent's cursor.
  XDefineCursor(dpy, XtWindowOfObject(w), c);
  if (c != None && fg != nullptr && bg != nullptr) {
    Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
    XColor cf{}, cb{};
    // Recolouring acts on the cursor itself, so a cached glyph changes in every window that uses
    // it. If either name fails to parse, the colours stay as they are.
    if (XParseColor(dpy, cmap, fg, &cf) && XParseColor(dpy, cmap, bg, &cb)) XRecolorCursor(dpy, c, &cf, &cb);
  }
}

void KDX_set_widget_cursor(Widget w, int cursor) { KDX_alter_widget_cursor(w, cursor, nullptr, nullptr); }

void KDX_discard_events(Widget w, long event_mask) {
  if (w == nullptr || XtWindowOfObject(w) == 0) return;
  Display *dpy = XtDisplayOfObject(w);
  // Brings events the server has already generated into the queue; without it they would arrive
  // after the loop and be handled.
  XSync(dpy, False);
  XEvent ev;
  while (XCheckWindowEvent(dpy, XtWindowOfObject(w), event_mask, &ev)) {
  }
}

// The widget only supplies the display, so it needs no window of its own. Events that no mask
// selects, such as ClientMessage, stay queued.
void KDX_discard_all_events(Widget w, long event_mask) {
  if (w == nullptr) return;
  Display *dpy = XtDisplayOfObject(w);
  XSync(dpy, False);
  XEvent ev;
  while (XCheckMaskEvent(dpy, event_mask, &ev)) {
  }
}

void KDX_manage_widgets(Widget *widgets, int count) {
  if (widgets == nullptr) return;
  for (int i = 0; i < count; ++i)
    if (widgets[i] != nullptr) XtManageChild(widgets[i]);
}

void KDX_unmanage_widgets(Widget *widgets, int count) {
  if (widgets == nullptr) return;
  for (int i = 0; i < count; ++i)
    if (widgets[i] != nullptr) XtUnmanageChild(widgets[i]);
}

// Uses select without descriptors as a timer: 1500 gives 1 s and 500000 microseconds. No X events
// are dispatched meanwhile, and a signal can end the wait early.
void XVQ_sleep(int msec) {
  if (msec < 1) return;
  struct timeval tv;
  tv.tv_sec = msec / 1000;
  tv.tv_usec = (msec % 1000) * 1000;
  select(0, nullptr, nullptr, nullptr, &tv);
}

void XVQ_XtPopdown(Widget w) {
  if (w == nullptr) return;
  XVQ_sleep(1);
  Widget s = w;
  while (s != nullptr && !XtIsShell(s)) s = XtParent(s);
  if (s != nullptr) XtPopdown(s);
  XVQ_sleep(1);
}

void XVQ_destroy_nullify_CB(Widget, XtPointer variable, XtPointer) {
  if (variable != nullptr) *static_cast<Widget *>(variable) = nullptr;
}

// The variable must outlive the widget, or be withdrawn with XVQ_destroy_nullify_cancel before its
// storage goes away.
void XVQ_destroy_nullify(Widget w, Widget *variable) {
  if (w == nullptr || variable == nullptr) return;
  XtAddCallback(w, XmNdestroyCallback, XVQ_destroy_nullify_CB, variable);
}

// Xt removes a callback only when both procedure and data match, so pass the same variable as at
// registration.
void XVQ_destroy_nullify_cancel(Widget w, Widget *variable) {
  if (w == nullptr || variable == nullptr) return;
  XtRemoveCallback(w, XmNdestroyCallback, XVQ_destroy_nullify_CB, variable);
}

int KDX_file_openable(const char *name) {
  if (name == nullptr || name[0] == '\0') return 0;
  // Update mode is tried first because it needs both rights; it neither creates nor truncates the
  // file.
  if (FILE *fp = std::fopen(name, "r+")) {
    std::fclose(fp);
    return 2;
  }
  if (FILE *fp = std::fopen(name, "r")) {
    std::fclose(fp);
    return 1;
  }
  return 0;
}
