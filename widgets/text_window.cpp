// Scrolled text windows sized to their text.
#include "widgets/text_window.h"

#include <Xm/AtomMgr.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Protocols.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "widgets/action_area.h"
#include "widgets/screen_placement.h"
#include "widgets/widget_helpers.h"

namespace {

// Holds for one window only: new_KDX_textwin_2001 sets it back to 0 as soon as it has picked a
// name.
int name_selector = 0;

// One table serves every text window. "Quit" must stay first, because a plain window passes only
// the first entry on, and the names must match the string that KDX_textwin_action_CB compares.
KDX_action_item textwin_actions[2] = {
    {"Quit", KDX_textwin_action_CB, nullptr, nullptr, "Close window", 0},
    {"Set", KDX_textwin_action_CB, nullptr, nullptr, "Apply choice and close window", 0},
};

// Shared end of the "Quit" and window-manager paths. The callback runs first, while the widgets
// and the record still exist. Xt puts off the real destruction until the running callback has been
// dispatched, so the pressed button may be destroyed here. The record is freed last, and tw
// dangles afterwards.
void close_window(KDX_textwin *tw) {
  if (tw->kill_func != nullptr) tw->kill_func(tw->kill_data);
  XtDestroyWidget(tw->shell);
  XtFree(reinterpret_cast<char *>(tw));
}

}  // namespace

void KDX_textwin_setbig(int big) { name_selector = big; }

// Counts characters, not pixels, then measures a row of x's in the widget's font. Without a font
// it takes 8 by 16 pixels a character: "ab\ncde" has 2 lines and a longest line of 3, raised to
// 20, so the width is 8 * 23 + 44 = 228 and the height 2 * 16 + 66 = 98.
void KDX_textwin_text_size(Widget text_widget, const char *text, int *width, int *height) {
  if (text == nullptr) text = "";
  int lines = 1, longest = 0, cur = 0;
  for (const char *p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      ++lines;
      longest = std::max(longest, cur);
      cur = 0;
    } else {
      ++cur;
    }
  }
  // The last line has no newline to close it, so it is compared here.
  longest = std::max(longest, cur);
  // Short texts still get 20 columns, and lines over 100 are left to scrolling.
  const int m = std::min(std::max(longest, 20), 100);
  const std::string xs(static_cast<size_t>(m + 3), 'x');
  XmFontList fl = nullptr;
  XtVaGetValues(text_widget, XmNfontList, &fl, nullptr);
  XmString s = XmStringCreateLocalized(const_cast<char *>(xs.c_str()));
  const int sw = fl != nullptr ? XmStringWidth(fl, s) : 8 * (m + 3);
  const int sh = fl != nullptr ? XmStringHeight(fl, s) : 16;
  XmStringFree(s);
  *width = sw + 44;
  *height = lines * sh + 66;
}

KDX_textwin *new_KDX_textwin_2001(Widget w, const char *text, int type, void (*kill_func)(void *), void *kill_data) {
  // Returning before the name is picked leaves the selector set for the next successful call.
  if (w == nullptr || XtWindowOfObject(w) == 0) return nullptr;
  const char *name = name_selector > 0 ? "bigtext" : (name_selector < 0 ? "font8" : "menu");
  name_selector = 0;
  int h = 0;
  KDX_widget_geom(w, nullptr, &h, nullptr, nullptr);
  Position xr = 0, yr = 0;
  XtTranslateCoords(w, 0, 0, &xr, &yr);
  const int sw = WidthOfScreen(XtScreen(w)), sh = HeightOfScreen(XtScreen(w));
  // Normally 8 pixels right of the widget's left edge. Near the right screen edge it moves left:
  // on a 1920-pixel screen, xr = 1900 gives 1808. A widget more than 18 pixels off the left side
  // gives 1.
  const int x = (xr + 58 > sw) ? xr - 92 : (xr < -18 ? 1 : xr + 8);
  // The same rule downwards, measured from the widget's bottom edge: with a screen height of 1080,
  // yr = 1000 and h = 30 give 1088 > 1080, so the window goes above, at 900.
  const int y = (yr + h + 58 > sh) ? yr - 100 : (yr + h < -18 ? 1 : yr + h + 8);

  auto *tw = reinterpret_cast<KDX_textwin *>(XtCalloc(1, sizeof(KDX_textwin)));
  tw->kill_func = kill_func;
  tw->kill_data = kill_data;
  tw->shell = XtVaCreatePopupShell(name, xmDialogShellWidgetClass, w, XmNx, static_cast<Position>(x), XmNy,
                                   static_cast<Position>(y), XmNborderWidth, 0, XmNborderColor, 0,
                                   XmNinitialResourcesPersistent, False, nullptr);
  Atom wm_delete = XmInternAtom(XtDisplay(w), const_cast<char *>("WM_DELETE_WINDOW"), False);
  // Sends the window manager's close request through close_window too, so kill_func runs and the
  // record is freed on that path as well.
  XmAddWMProtocolCallback(tw->shell, wm_delete, KDX_textwin_kill_CB, tw);
  // Created unmanaged and managed only after its children exist and the text is set, so the form
  // is laid out once with its full contents.
  tw->form = XtVaCreateWidget(name, xmFormWidgetClass, tw->shell, XmNborderWidth, 0, XmNborderColor, 0,
                              XmNtraversalOn, True, XmNinitialResourcesPersistent, False, nullptr);
  const int n = type == KDX_TEXTWIN_EDITABLE ? 2 : 1;
  for (int i = 0; i < n; ++i) {
    textwin_actions[i].data = tw;
    // The table keeps values from the previous window. Without this reset, "Quit" would still be
    // emphasised in an editable window opened after a plain one.
    textwin_actions[i].emphasis = 0;
  }
  textwin_actions[n - 1].emphasis = 1;
  tw->action_area = KDX_action_area(tw->form, textwin_actions, n);
  XtVaSetValues(tw->action_area, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                XmNtopAttachment, XmATTACH_FORM, XmNtopOffset, 7, nullptr);
  tw->scroller = XtVaCreateManagedWidget(
      name, xmScrolledWindowWidgetClass, tw->form, XmNscrollingPolicy, XmAUTOMATIC, XmNvisualPolicy, XmVARIABLE,
      XmNscrollBarDisplayPolicy, XmAS_NEEDED, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
      XmNbottomAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, tw->action_area,
      XmNtopOffset, 7, XmNinitialResourcesPersistent, False, nullptr);
  tw->text = XtVaCreateManagedWidget(name, xmTextWidgetClass, tw->scroller, XmNeditMode, XmMULTI_LINE_EDIT,
                                     XmNautoShowCursorPosition, True, XmNeditable, type == KDX_TEXTWIN_EDITABLE,
                                     XmNcursorPositionVisible, True, nullptr);
  XmTextSetString(tw->text, const_cast<char *>(text != nullptr ? text : ""));
  int width = 0, height = 0;
  KDX_textwin_text_size(tw->text, text, &width, &height);
  // Caps the size at 128 pixels less than the screen each way; the scrolled window takes care of
  // what does not fit.
  width = std::min(width, sw - 128);
  height = std::min(height, sh - 128);
  XtManageChild(tw->form);
  XtVaSetValues(tw->shell, XmNwidth, static_cast<Dimension>(width), XmNheight, static_cast<Dimension>(height), nullptr);
  XtPopup(tw->shell, XtGrabNone);
  XVQ_sleep(1);
  XVQ_visibilize_widget(tw->shell);
  int xn = x, yn = y;
  XVQ_xineramize(XtDisplay(w), x, y, width, height, &xn, &yn);
  XtVaSetValues(tw->shell, XmNx, static_cast<Position>(xn), XmNy, static_cast<Position>(yn), nullptr);
  tw->shell_width = width;
  tw->shell_height = height;
  // The negated glyph number selects a font cursor; a positive value would be taken as a cursor
  // id.
  if (XtWindow(tw->shell) != 0) KDX_alter_widget_cursor(tw->shell, -KDX_CURSOR_TOP_LEFT_ARROW, "#ffb700", "blue");
  // The lookup gives null if there is no such scroll bar, and the focus is then left alone.
  if (Widget bar = XtNameToWidget(tw->scroller, "VertScrollBar")) XmProcessTraversal(bar, XmTRAVERSE_CURRENT);
  return tw;
}

KDX_textwin *new_KDX_textwin(Widget w, const char *text, int type) {
  return new_KDX_textwin_2001(w, text, type, nullptr, nullptr);
}

// Sizes the shell from the text widget's geometry after the change, not with
// KDX_textwin_text_size, and without the screen cap: a text widget of 300 by 200 gives a shell of
// 329 by 259. The window must still be open, since closing it frees tw.
void KDX_textwin_alter(KDX_textwin *tw, const char *text) {
  if (tw == nullptr) return;
  XmTextSetString(tw->text, const_cast<char *>(text != nullptr ? text : " "));
  int ww = 0, hh = 0;
  KDX_widget_geom(tw->text, &ww, &hh, nullptr, nullptr);
  tw->shell_width = ww + 29;
  tw->shell_height = hh + 59;
  XtVaSetValues(tw->shell, XmNwidth, static_cast<Dimension>(tw->shell_width), XmNheight,
                static_cast<Dimension>(tw->shell_height), nullptr);
}

// Tells the buttons apart by widget name. tw must not be touched after close_window, hence the
// immediate return.
void KDX_textwin_action_CB(Widget w, XtPointer data, XtPointer) {
  auto *tw = static_cast<KDX_textwin *>(data);
  if (tw == nullptr) return;
  const char *name = XtName(w);
  if (std::strcmp(name, "Quit") == 0) {
    close_window(tw);
    return;
  }
  XBell(XtDisplay(w), 100);
}

void KDX_textwin_kill_CB(Widget, XtPointer data, XtPointer) {
  if (data != nullptr) close_window(static_cast<KDX_textwin *>(data));
}
