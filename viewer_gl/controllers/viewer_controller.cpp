/*
 * Builds and runs the controller window of a surface viewer, along with its information window,
 * its group chooser and two notification switches. The window is built once for a viewer; closing
 * withdraws it, so the widgets and the pointers in sv->X->ViewCont stay valid. The button
 * callbacks defined here find their widgets through that record. A group choice goes from the list
 * to the entry's text and on to the installed switch_group hook, which does the switching. The
 * notification setters store the global setting and then bring the Help menus into line.
 */
#include "viewer_gl/controllers/viewer_controller.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/environ.h"
#include "runtime/pliv_env.h"
#include "runtime/trace.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_report.h"
#include "viewer_gl/controllers/list_window.h"
#include "viewer_gl/controllers/web_help.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/render/gl_windows.h"
#include "widgets/context_help.h"
#include "widgets/text_window.h"
#include "widgets/widget_helpers.h"

namespace {

const char *const kModule = "PLIV_display";
// Until the viewer windows install theirs, a choice switches nothing and fails.
bool no_group_switch(PLIV_SurfaceViewer *, const char *) { return false; }
const PLIV_ViewerControllerHooks kHeadless = {.switch_group = no_group_switch};
// PLIV_cb_SelectSwitchGroup calls switch_group without a null test, so this table must hold a
// callable function from the start. The one in kHeadless returns false, which is reported there as
// a failed switch.
PLIV_ViewerControllerHooks g_hooks = kHeadless;
PLIV_SurfaceViewer *SV(XtPointer p) { return static_cast<PLIV_SurfaceViewer *>(p); }

// The letter follows the viewer's position in PLIVg_SVv: index 0 gives A and index 2 gives C. A
// viewer that is not found also gets A, so use the letter for titles and not as a unique key.
char letter_of(const PLIV_SurfaceViewer *sv) {
  const int i = PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv);
  return static_cast<char>('A' + (i >= 0 ? i : 0));
}

// The display set for controllers takes priority over the widget's own. The result is null when
// there is neither a controller display nor a widget, and PLIV_cb_createViewerCont stops in that
// case.
Display *controller_display(Widget w) {
  if (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr && PLIVg_CF->X->ControllerDisplay != nullptr)
    return static_cast<Display *>(PLIVg_CF->X->ControllerDisplay);
  return w != nullptr ? XtDisplay(w) : nullptr;
}

// Neither widget is managed here: the caller puts its children in *rc, then manages rc and after
// it the returned frame.
Widget frame_in(Widget parent, Widget *rc) {
  Widget f = XtVaCreateWidget("dialog", xmFrameWidgetClass, parent, XmNshadowType, XmSHADOW_ETCHED_IN,
                              XmNshadowThickness, 5, XmNtraversalOn, False, nullptr);
  *rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, f, XmNpacking, XmPACK_TIGHT, XmNorientation,
                         XmHORIZONTAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  return f;
}

// The label doubles as the widget's name; no label string is set, and Motif then shows the name. A
// null cb adds no callback.
Widget button(Widget parent, const char *label, XtCallbackProc cb, XtPointer data, const char *help_name,
              const char *hint, const char *help) {
  Widget b = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, parent, nullptr);
  if (cb != nullptr) XtAddCallback(b, XmNactivateCallback, cb, data);
  PLIV_Register_Widget_Help(b, PLIV_HELP_WIDGET, help_name, hint, help);
  return b;
}

// Passed to new_KDX_textwin_2001 along with the viewer. It undoes the inversion made when the
// window opened and clears the pointer, so the next press of "more" makes a new window instead of
// altering one that is gone.
void info_window_gone(void *data) {
  auto *sv = static_cast<PLIV_SurfaceViewer *>(data);
  PLIV_X_ViewCont *vc = sv != nullptr && sv->X != nullptr ? sv->X->ViewCont : nullptr;
  if (vc == nullptr) return;
  if (vc->ViewerInfo_pb != nullptr) KDX_invert_widget(vc->ViewerInfo_pb);
  vc->ViewerInfo_TextShell = nullptr;
}

PLIV_ScrolledList *group_list(PLIV_SurfaceViewer *sv) {
  return sv != nullptr && sv->X != nullptr && sv->X->ViewCont != nullptr ? sv->X->ViewCont->SwitchGrouplst : nullptr;
}

// The toggle in slot of every mapped viewer's Help menu.
void set_help_toggles(int slot, bool on) {
  for (int i = 0; i < PLIVg_N_SVv && PLIVg_SVv != nullptr; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    const PLIV_GLWindow *gw = PLIV_gl_window(i);
    if (sv->X == nullptr || sv->X->TOPLEVEL == nullptr || (gw != nullptr && gw->unmapped)) continue;
    PLIV_MENU_WIDGET *m = sv->X->HelpMenu;
    // The slot must exist in this menu: with N_mw at 10, slot 9 is set and slot 10 is skipped.
    if (m == nullptr || m->mw == nullptr || slot >= m->N_mw || m->mw[slot] == nullptr) continue;
    // The last False keeps Motif from calling the toggle's value-changed callbacks, so a setter
    // that updates the menus is not called again from here.
    XmToggleButtonSetState(m->mw[slot], on ? True : False, False);
  }
}

}  // namespace

// Replaces the whole table: the fallback is kHeadless and not the current g_hooks, so hooks from
// an earlier call are not carried over.
void PLIV_install_viewer_controller_hooks(const PLIV_ViewerControllerHooks &hooks) {
  g_hooks = ORNU_with_defaults(hooks, kHeadless);
}
const PLIV_ViewerControllerHooks &PLIV_viewer_controller_hooks(void) { return g_hooks; }

void PLIV_cb_createViewerCont(Widget w, XtPointer client, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createViewerCont"};
  PLIV_SurfaceViewer *sv = SV(client);
  if (sv == nullptr || sv->X == nullptr || sv->X->ViewCont == nullptr) return;
  PLIV_X_ViewCont *vc = sv->X->ViewCont;
  const char c = letter_of(sv);
  // A second build would overwrite the pointers to the first window. Closing leaves TopLevelShell
  // set, so reopening has to show the existing shell and not come through here.
  if (vc->TopLevelShell != nullptr) {
    std::fprintf(stderr, "Error %s: sv->X->ViewCont->TopLevelShell!=NULL. \nShould not be here.\n", FuncName);
    return;
  }
  Display *dpy = controller_display(w);
  if (dpy == nullptr) return;
  char title[64];
  std::snprintf(title, sizeof title, "[%c] Viewer Controller", c);
  // The font choice travels in the shell's name, because X resources are matched by widget name.
  const char *name = PLIV_isEnv("PLIV_SurfContFontSize", "BIG") ? "font9" : "font8";
  // XmDO_NOTHING keeps Motif from acting on the window manager's close request itself. The
  // WM_DELETE_WINDOW callback below withdraws the window instead, just as the Close button does.
  Widget shell = XtVaAppCreateShell(name, "Pliv", topLevelShellWidgetClass, dpy, XmNdeleteResponse, XmDO_NOTHING,
                                    XmNtitle, title, nullptr);
  XtVaSetValues(shell, XmNallowShellResize, True, nullptr);
  XmAddWMProtocolCallback(shell, XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False),
                          PLIV_cb_closeViewerCont, sv);
  vc->TopLevelShell = shell;
  Widget form = XtVaCreateWidget("dialog", xmFormWidgetClass, shell, XmNborderWidth, 0, XmNmarginHeight, 1,
                                 XmNmarginWidth, 1, XmNshadowThickness, 2, XmNshadowType, XmSHADOW_ETCHED_IN, nullptr);
  vc->Mainform = form;
  Widget top = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, form, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                XmHORIZONTAL, XmNmarginHeight, 1, XmNmarginWidth, 1, XmNleftAttachment, XmATTACH_FORM,
                                XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
  // Group and state, and "more".
  Widget col = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, top, XmNpacking, XmPACK_TIGHT, XmNmarginHeight,
                                1, XmNmarginWidth, 1, nullptr);
  Widget rc = nullptr;
  Widget info = frame_in(col, &rc);
  char text[40];
  // Null names print as empty text, and the buffer holds at most 39 characters. Group "monkey"
  // with state "pial" gives "Group: monkey, State: pial".
  std::snprintf(text, sizeof text, "Group: %s, State: %s", sv->CurGroupName ? sv->CurGroupName : "",
                sv->State ? sv->State : "");
  XmString s = XmStringCreateLocalized(text);
  XtVaCreateManagedWidget("label", xmLabelWidgetClass, rc, XmNlabelString, s, nullptr);
  // The label widget has its own copy by now, so the string can go.
  XmStringFree(s);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, rc, XmNorientation, XmVERTICAL, nullptr);
  vc->ViewerInfo_pb = button(rc, "more", PLIV_cb_moreViewerInfo, sv, "ViewerCont->more", "More info on Viewer",
                             "Opens a dialog with detailed information about the surface viewer.");
  XtVaSetValues(vc->ViewerInfo_pb, XmNuserData, sv, nullptr);
  XtManageChild(rc);
  XtManageChild(info);
  XtManageChild(col);
  // Group switching.
  col = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, top, XmNpacking, XmPACK_TIGHT, XmNmarginHeight, 1,
                         XmNmarginWidth, 1, nullptr);
  Widget sw = frame_in(col, &rc);
  XtVaCreateManagedWidget("Switch:", xmLabelWidgetClass, rc, nullptr);
  char list_label[40];
  std::snprintf(list_label, sizeof list_label, "[%c] Switch Group", c);
  if (vc->SwitchGrouplst == nullptr)
    vc->SwitchGrouplst = PLIV_AllocateScrolledList(
        list_label, 0, false, true, shell, 4, 125, PLIV_cb_SelectSwitchGroup, sv, PLIV_cb_SelectSwitchGroup, sv,
        PLIV_cb_CloseSwitchGroup, sv);
  button(rc, "Group", PLIV_cb_ViewerCont_SwitchGroup, sv, "ViewerCont->Switch->Group", "Switch Group", "Switch Group");
  button(rc, "State", PLIV_cb_ViewerCont_SwitchState, sv, "ViewerCont->Switch->State", "Switch State", "Switch State");
  XtManageChild(rc);
  XtManageChild(sw);
  XtManageChild(col);
  // Close and the help buttons.
  Widget buttons = XtVaCreateWidget("dialog", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                    XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, top, XmNshadowType,
                                    XmSHADOW_ETCHED_IN, XmNshadowThickness, 5, XmNtraversalOn, False, nullptr);
  rc = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, buttons, XmNpacking, XmPACK_TIGHT, XmNorientation,
                        XmHORIZONTAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  button(rc, "Close", PLIV_cb_closeViewerCont, sv, "ViewerCont->Close", "Close Viewer controller",
         "Close Viewer controller window. Current settings are preserved when controller is reopened.");
  button(rc, "BHelp", KDX_click_help_CB, nullptr, "ViewerCont->BHelp",
         "Press this button then click on a button/label/menu for more help.",
         "Click the hand\non any button or \nlabel, menu, etc. to\nget a little help. See also WHelp!");
  // Static because the pointer is kept as client data and used when the button is pressed, after
  // this function has returned.
  static char whelp_name[] = "ViewerCont->WHelp";
  Widget whelp = button(rc, "WHelp", PLIV_click_webhelp_CB, whelp_name, "ViewerCont->WHelp",
                        "Press this button then click on a button/label/menu for online help.",
                        PLIV_WebHelpButtonHelp);
  KDX_set_widget_bg(whelp, KDX_buthighlight(whelp), 0);
  XtManageChild(rc);
  XtManageChild(buttons);
  if (KDX_x11_redraw_mode() != 0) {
    // StructureNotifyMask brings in the form's resize events, and XtListHead places the handler
    // ahead of those already installed. The client data is sv->X and not sv, which the cast in
    // PLIV_mainform_EV depends on.
    XtInsertEventHandler(form, StructureNotifyMask, False, PLIV_mainform_EV, sv->X, XtListHead);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB")) std::printf("++ add event handler for resizing of Main form\n");
  }
  XtManageChild(top);
  XtManageChild(form);
  XtPopup(shell, XtGrabNone);
  XtRealizeWidget(shell);
}

void PLIV_mainform_EV(Widget, XtPointer client, XEvent *ev, Boolean *) {
  // Blocks a nested call in case the forced redraw leads to another event. The flag is shared by
  // the forms of different viewers and must be cleared on the way out: a return added between the
  // two assignments would switch the handler off for good.
  static bool busy = false;
  if (busy) return;
  busy = true;
  auto *X = static_cast<PLIV_X *>(client);
  if (ev != nullptr && ev->type == ConfigureNotify && X != nullptr && X->ViewCont != nullptr &&
      X->ViewCont->Mainform != nullptr) {
    KDX_force_expose(X->ViewCont->Mainform, 0);
    if (ORNU_yesenv("ORNU_X11_REDRAW_VERB")) std::printf("-- SC main: ConfigureNotify event for viewer\n");
  }
  busy = false;
}

void PLIV_cb_closeViewerCont(Widget, XtPointer client, XtPointer) {
  PLIV_SurfaceViewer *sv = SV(client);
  PLIV_X_ViewCont *vc = sv != nullptr && sv->X != nullptr ? sv->X->ViewCont : nullptr;
  if (vc == nullptr || vc->TopLevelShell == nullptr || !XtIsRealized(vc->TopLevelShell)) return;
  Widget shell = vc->TopLevelShell;
  // Withdrawing unmaps the window and tells the window manager, so an icon goes away too. It needs
  // a real X window, hence the realized test above. No widget is destroyed.
  XWithdrawWindow(XtDisplay(shell), XtWindow(shell), XScreenNumberOfScreen(XtScreen(shell)));
}

void PLIV_cb_moreViewerInfo(Widget w, XtPointer client, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_moreViewerInfo"};
  PLIV_SurfaceViewer *sv = SV(client);
  PLIV_X_ViewCont *vc = sv != nullptr && sv->X != nullptr ? sv->X->ViewCont : nullptr;
  if (vc == nullptr) return;
  // The text is built anew for each press and belongs to this function, which frees it once the
  // window has been given it.
  char *text = PLIV_SurfaceViewer_StructInfo(sv, 1);
  if (text == nullptr) {
    PLIV_S_Err("Failed in PLIV_SurfaceViewer_StructInfo.");
    return;
  }
  // A set pointer means the window is still open, since info_window_gone clears it. The button is
  // left alone here, because inverting it again would cancel its highlight.
  if (vc->ViewerInfo_TextShell != nullptr) {
    auto *tw = static_cast<KDX_textwin *>(vc->ViewerInfo_TextShell);
    KDX_textwin_alter(tw, text);
    std::free(text);
    if (XtIsRealized(tw->shell)) XRaiseWindow(XtDisplay(tw->shell), XtWindow(tw->shell));
    return;
  }
  Widget near = vc->ViewerInfo_pb != nullptr ? vc->ViewerInfo_pb : w;
  KDX_textwin *tw = new_KDX_textwin_2001(near, text, 0, info_window_gone, sv);
  std::free(text);
  if (tw == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_CreateTextShellStruct.\n", FuncName);
    return;
  }
  char title[32];
  std::snprintf(title, sizeof title, "[%c] Viewer Info", letter_of(sv));
  XtVaSetValues(tw->shell, XmNtitle, title, nullptr);
  vc->ViewerInfo_TextShell = tw;
  if (vc->ViewerInfo_pb != nullptr) KDX_invert_widget(vc->ViewerInfo_pb);
}

void PLIV_cb_ViewerCont_SwitchGroup(Widget w, XtPointer client, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_ViewerCont_SwitchGroup"};
  PLIV_SurfaceViewer *sv = SV(client);
  PLIV_ScrolledList *SL = group_list(sv);
  if (SL == nullptr) return;
  // Groups are gathered again at each press, so the list matches the current ones. The old entries
  // are released first because their pointer is about to be replaced.
  SL->Entries = PLIV_FreeAssembleListStruct(SL->Entries);
  SL->Entries = PLIV_AssembleGroupList();
  // Null and a negative count are errors, while zero is a normal result that gets a note. The
  // window appears from one entry up.
  if (SL->Entries == nullptr) {
    PLIV_SLP_Err("Error assembling list.");
  } else if (SL->Entries->N_Entries < 0) {
    PLIV_SL_Err("Failed in PLIV_AssembleGroupList");
  } else if (SL->Entries->N_Entries == 0) {
    PLIV_SLP_Note("No Groups to choose from.");
  } else {
    PLIV_CreateScrolledList(SL, controller_display(w));
  }
}

void PLIV_cb_SelectSwitchGroup(Widget w, XtPointer client, XtPointer call) {
  static const char FuncName[] = {"PLIV_cb_SelectSwitchGroup"};
  PLIV_SurfaceViewer *sv = SV(client);
  PLIV_ScrolledList *SL = group_list(sv);
  if (SL == nullptr) {
    PLIV_S_Err("NULL LW!");
    return;
  }
  bool close = false;
  const int choice = PLIV_GetListIchoice(static_cast<XmListCallbackStruct *>(call), SL, &close);
  // With three entries, choices 0 to 2 are passed on, while -1 or 3 switches nothing. Closing is
  // decided separately, so the list can be hidden even after a failed switch.
  if (SL->Entries != nullptr && choice >= 0 && choice < SL->Entries->N_Entries) {
    if (!g_hooks.switch_group(sv, SL->Entries->Entries[choice])) PLIV_SLP_Err("Failed to switch groups");
  }
  if (close) PLIV_cb_CloseSwitchGroup(w, sv, nullptr);
}

// The list is hidden and its record kept, so the next press of "Group" can fill and show it again.
void PLIV_cb_CloseSwitchGroup(Widget, XtPointer client, XtPointer) { PLIV_HideScrolledList(group_list(SV(client))); }

void PLIV_cb_ViewerCont_SwitchState(Widget, XtPointer, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_ViewerCont_SwitchState"};
  PLIV_SLP_Warn("Not implemented yet.\nUse ',' and '.' keys\n");
}

// A nonzero flag counts as on, so 5 is stored as 1. The setting lives in PLIVg_CF, DBG_trace and
// the Help menus, and should be changed through here to keep them in step. With a null PLIVg_CF
// the other two are still updated.
void PLIV_setIO_notify(int flag) {
  const int v = flag ? 1 : 0;
  if (PLIVg_CF != nullptr) PLIVg_CF->InOut_Notify = static_cast<unsigned char>(v);
  DBG_trace = v;
  // 9 is a position in the HelpMenu widget array, so it has to follow the order of that menu.
  set_help_toggles(9, v != 0);
}

// Works like PLIV_setIO_notify but leaves DBG_trace alone, and its toggle sits in slot 10.
void PLIV_setEcho_KeyPress(int flag) {
  const int v = flag ? 1 : 0;
  if (PLIVg_CF != nullptr) PLIVg_CF->Echo_KeyPress = static_cast<unsigned char>(v);
  set_help_toggles(10, v != 0);
}
