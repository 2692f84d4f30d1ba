// Registration of help texts and hints, and the shared help window.
#include "widgets/context_help.h"

#include <Xm/DialogS.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/Xm.h>
#include <Xm/AtomMgr.h>

#include <cstdlib>
#include <cstring>

#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"
#include "widgets/lite_clue.h"
#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"

namespace {

bool help_off = false;
int hint_state = -1;  // -1 undecided, 0 on, 1 killed
Widget hint_widget = nullptr;
Widget help_shell = nullptr;
Widget help_button = nullptr;
Cursor hand_cursor = None;

// The shared windows live under the top level of the first widget that
// asked for them; when that goes, the next request makes new ones.
void forget_hint_CB(Widget, XtPointer, XtPointer) { hint_widget = nullptr; }
// The button is a child of the shell and is destroyed with it, so both pointers must be cleared
// together.
void forget_help_CB(Widget, XtPointer, XtPointer) {
  help_shell = nullptr;
  help_button = nullptr;
}

void free_text_CB(Widget, XtPointer text, XtPointer) { std::free(text); }

void add_help(Widget w, const char *text) {
  // A copy, not the caller's pointer: callers pass texts built for the call (the help registry's), which would dangle.
  char *copy = strdup(text);
  // Both callbacks share the one copy: the first shows it, the second frees it. Registering again
  // adds another pair and does not replace the earlier text.
  XtAddCallback(w, XmNhelpCallback, KDX_help_CB, copy);
  XtAddCallback(w, XmNdestroyCallback, free_text_CB, copy);
}

void for_children(Widget w, void (*f)(Widget, const char *), const char *text) {
  // Only composites have the children resource; for other widgets there is nothing to visit. The
  // list fetched below belongs to the parent and must not be freed.
  if (!XtIsComposite(w)) return;
  WidgetList children = nullptr;
  Cardinal n = 0;
  XtVaGetValues(w, XmNchildren, &children, XmNnumChildren, &n, nullptr);
  for (Cardinal i = 0; i < n; ++i) f(children[i], text);
}

// Parenting the shared windows here lets them outlive the dialog whose control first asked for
// one.
Widget outermost(Widget w) {
  while (XtParent(w) != nullptr) w = XtParent(w);
  return w;
}

void trace_note(const char *text) {
  if (DBG_trace >= 2) std::fprintf(stderr, "%s\n", text);
}

// Makes the shell and its single button, which both displays the text and closes the window when
// pressed. Returns false when the shell cannot be created.
bool make_help_shell(Widget w) {
  trace_note("create help widget");
  Widget top = outermost(w);
  trace_note("  create wpop");
  // With XmDO_NOTHING the window manager's close request does not destroy the shell; the protocol
  // callback added at the end pops it down, so it can be used again.
  help_shell = XtVaCreatePopupShell("help", xmDialogShellWidgetClass, top, XmNmappedWhenManaged, False,
                                    XmNallowShellResize, True, XmNdeleteResponse, XmDO_NOTHING,
                                    XmNinitialResourcesPersistent, False, nullptr);
  if (help_shell == nullptr) {
    ERROR_message("can't create help popup!");
    return false;
  }
  XtAddCallback(help_shell, XmNdestroyCallback, forget_help_CB, nullptr);
  const char *border = KDX_get_setting(XtDisplay(top), "helpborder");
  // The value "False" takes the window away from the window manager altogether. Otherwise it is
  // asked for a plain border and the move function, unless ORNU_noenv reports otherwise for the
  // variable.
  if (border != nullptr && std::strcmp(border, "False") == 0) {
    XtVaSetValues(help_shell, XmNoverrideRedirect, True, nullptr);
  } else if (!ORNU_noenv("ORNU_X11_REDECORATE")) {
    XtVaSetValues(help_shell, XmNmwmDecorations, MWM_DECOR_BORDER, XmNmwmFunctions, MWM_FUNC_MOVE, nullptr);
  }
  trace_note("  create wbut");
  help_button = XtVaCreateManagedWidget("help", xmPushButtonWidgetClass, help_shell, XmNalignment,
                                        XmALIGNMENT_BEGINNING, XmNinitialResourcesPersistent, False, nullptr);
  trace_note("  add unhelp_CB");
  XtAddCallback(help_button, XmNactivateCallback, KDX_unhelp_CB, help_shell);
  trace_note("  update display");
  XmUpdateDisplay(top);
  trace_note("  popdown wpop");
  XVQ_XtPopdown(help_shell);
  trace_note("  add kill protocol");
  Atom wm_delete = XmInternAtom(XtDisplay(top), const_cast<char *>("WM_DELETE_WINDOW"), False);
  XmAddWMProtocolCallback(help_shell, wm_delete, KDX_unhelp_CB, help_shell);
  return true;
}

}  // namespace

Widget KDX_hint_widget(void) { return hint_widget; }
Widget KDX_help_shell(void) { return help_shell; }
void KDX_disable_helps(void) { help_off = true; }
void KDX_enable_helps(void) { help_off = false; }

void KDX_register_help(Widget w, const char *text) {
  if (help_off || w == nullptr || text == nullptr) return;
  add_help(w, text);
}

void KDX_reghelp_children(Widget w, const char *text) {
  if (help_off || w == nullptr || text == nullptr) return;
  add_help(w, text);
  // Each child gets its own copy of the text through add_help, so the children can be destroyed in
  // any order.
  for_children(w, add_help, text);
}

void KDX_unregister_help(Widget w) {
  if (w == nullptr) return;
  // Removes help callbacks added by other code as well. The text copies stay allocated until the
  // destroy callbacks run.
  XtRemoveAllCallbacks(w, XmNhelpCallback);
}

void KDX_register_hint(Widget w, const char *text) {
  // XtIsWidget turns away gadgets, which have no window of their own.
  if (help_off || hint_state == 1 || w == nullptr || text == nullptr || !XtIsWidget(w)) return;
  if (hint_state < 0) {
    // The environment is read only while hint_state is undecided; later changes to the variable
    // have no effect.
    const char *v = my_getenv("ORNU_HINTS");
    if (v != nullptr &&
        (std::strncmp(v, "KILL", 4) == 0 || std::strncmp(v, "kill", 4) == 0 || std::strncmp(v, "Kill", 4) == 0)) {
      hint_state = 1;
      return;
    }
    hint_state = 0;
  }
  if (hint_widget == nullptr) {
    Widget top = outermost(w);
    const char *font = XGetDefault(XtDisplay(top), "ORNU", "cluefont");
    if (font == nullptr) font = "10x20";
    // The typed arguments below need the size of the string including its terminating null, hence
    // the + 1.
    const int len = static_cast<int>(std::strlen(font)) + 1;
    hint_widget = XtVaCreatePopupShell("help", xcgLiteClueWidgetClass, top, XtVaTypedArg, XtNfontSet, XtRString, font,
                                       len, XtVaTypedArg, XtNfont, XtRString, font, len, nullptr);
    // A hint widget without a font is unusable, so hints are switched off for the rest of the
    // process, not just for this call.
    if (!clue_has_font(hint_widget)) {
      INFO_message("\n");
      INFO_message("\n Hints disabled: X11 failure to create LiteClue window");
      INFO_message("\n");
      hint_state = 1;
      return;
    }
    XtVaSetValues(hint_widget, XtNsaveUnder, True, nullptr);
    XtAddCallback(hint_widget, XtNdestroyCallback, forget_hint_CB, nullptr);
  }
  clue_add_watch(hint_widget, w, text, 0);
}

void KDX_reghint_children(Widget w, const char *text) {
  if (help_off || hint_state == 1 || w == nullptr || text == nullptr || !XtIsWidget(w)) return;
  // The first call may kill hints; the calls for the children repeat the checks and then do
  // nothing. They also skip gadget children.
  KDX_register_hint(w, text);
  for_children(w, KDX_register_hint, text);
}

void KDX_unregister_hint(Widget w) {
  if (hint_widget == nullptr || w == nullptr) return;
  clue_remove_watch(hint_widget, w);
}

void KDX_hint_toggle_CB(Widget, XtPointer, XtPointer) {
  if (hint_widget == nullptr) return;
  int period = 0;
  XtVaGetValues(hint_widget, XgcNwaitPeriod, &period, nullptr);
  // The wait period itself records the state: 999999 means off, anything lower means on.
  if (period <= 999998) {
    period = 999999;
  } else {
    const char *v = KDX_get_setting(XtDisplay(hint_widget), "waitperiod");
    period = 1066;
    if (v != nullptr) {
      // Text that is not a number reads as 0 and so falls back to 1066 like any value below 100;
      // "500" is taken as it is.
      period = static_cast<int>(std::strtol(v, nullptr, 10));
      if (period < 100) period = 1066;
    }
  }
  XtVaSetValues(hint_widget, XgcNwaitPeriod, period, nullptr);
}

// Serves both as the Xt help callback and as a direct call. The order matters: the label is set
// first, then the window is measured, placed and popped up.
void KDX_help_CB(Widget w, XtPointer text_data, XtPointer call_data) {
  if (w == nullptr) {
    trace_note("popdown call");
    if (help_shell != nullptr && XtWindow(help_shell) != 0) XUnmapWindow(XtDisplay(help_shell), XtWindow(help_shell));
    return;
  }
  if (help_shell == nullptr) {
    if (!make_help_shell(w)) return;
    // Right after creating the shell, a top level that has no window yet ends the request; the
    // shell is kept for later ones.
    if (XtWindow(outermost(w)) == 0) return;
  }
  const char *text = static_cast<const char *>(text_data);
  if (text == nullptr || text[0] == '\0') return;
  // The LtoR form turns newlines in the text into separate lines. The button keeps its own copy,
  // so the string is freed right after it is set.
  XmString s = XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  XtVaSetValues(help_button, XmNlabelString, s, nullptr);
  XmStringFree(s);
  int x = 0, y = 0;
  auto *cbs = static_cast<XmAnyCallbackStruct *>(call_data);
  // A mouse release places the window at the pointer in root coordinates. Other calls, such as the
  // help key, use a point 15 pixels inside the widget.
  if (cbs != nullptr && cbs->event != nullptr && cbs->event->type == ButtonRelease) {
    x = cbs->event->xbutton.x_root;
    y = cbs->event->xbutton.y_root;
  } else {
    Position xr = 0, yr = 0;
    XtTranslateCoords(w, 15, 15, &xr, &yr);
    x = xr;
    y = yr;
  }
  int ww = 0, hh = 0;
  KDX_widget_geom(help_shell, &ww, &hh, nullptr, nullptr);
  const int sw = WidthOfScreen(XtScreen(help_shell)), sh = HeightOfScreen(XtScreen(help_shell));
  // Pulls the window back when it would come within 3 pixels of the edge: on a 1920 wide screen, x
  // = 1700 with width 300 becomes 1620. A window larger than the screen is not moved.
  if (sw >= ww && x + ww + 3 >= sw) x = sw - ww;
  if (sh >= hh && y + hh + 3 >= sh) y = sh - hh;
  XtVaSetValues(help_shell, XmNx, static_cast<Position>(x), XmNy, static_cast<Position>(y), nullptr);
  // Without a grab the rest of the application keeps taking input while help is shown.
  XtPopup(help_shell, XtGrabNone);
  XVQ_sleep(1);
  XVQ_visibilize_widget(help_shell);
  // The cursor can be set only on a window that exists, so the shell is checked after the popup.
  if (XtWindow(help_shell) != 0) KDX_alter_widget_cursor(help_shell, -KDX_CURSOR_TOP_LEFT_ARROW, "#ffb700", "blue");
}

void KDX_unhelp_CB(Widget, XtPointer shell, XtPointer) {
  if (shell != nullptr) XVQ_XtPopdown(static_cast<Widget>(shell));
}

void KDX_click_help_CB(Widget w, XtPointer, XtPointer) {
  if (w == nullptr) return;
  Display *dpy = XtDisplay(w);
  // Created on first use and kept for later calls.
  if (hand_cursor == None) hand_cursor = XCreateFontCursor(dpy, KDX_CURSOR_HAND);
  XEvent ev{};
  // Blocks in its own event loop until the user has picked a control, and returns null for a pick
  // outside the application. The event stored in ev is passed on so that KDX_help_CB can place the
  // window at the click.
  Widget target = XmTrackingEvent(w, hand_cursor, False, &ev);
  if (target != nullptr && XtHasCallbacks(target, XmNhelpCallback) == XtCallbackHasSome) {
    XmAnyCallbackStruct cbs{};
    cbs.reason = XmCR_HELP;
    cbs.event = &ev;
    // The callbacks run before this returns, so the local cbs and ev stay valid for them.
    XtCallCallbacks(target, XmNhelpCallback, &cbs);
  } else {
    XBell(dpy, 100);
  }
}
