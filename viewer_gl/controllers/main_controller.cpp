// The viewer records before any X header.
#include "viewer/surface_viewer.h"
// Then this module.
#include "viewer_gl/controllers/main_controller.h"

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
#include "runtime/upcall_defaults.h"
#include "surface/log/printed_reports.h"
#include "viewer/common_fields_info.h"
#include "viewer/engine/engine.h"
#include "viewer_gl/controllers/application_end.h"
#include "viewer_gl/controllers/web_help.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controls/window_placement.h"
#include "widgets/context_help.h"
#include "widgets/text_window.h"
#include "widgets/widget_helpers.h"

namespace {

// Redraws the widget given as client data after a change of the window's
// structure (the X redraw workaround).
void redraw_EV(Widget w, XtPointer client, XEvent *ev, Boolean *go_on) {
  PLIV_expose_EV(w, client, ev, go_on);
}

// One text for the viewers' lock buttons and those of the "All" column; its three entries follow
// the button labels "-", "i" and "c" made in radio_box.
const char *const kLockHelp =
    "Set the crosshair lock \nbetween viewers.:LR:\n   **-** No Lock: Crosshair only moves in viewer where you "
    "clicked.:LR:\n   **i** Node index Lock: Crosshair jumps to the same node index on related surfaces (or objects) "
    "in other viewers. Linking in this case is topology based.:LR:\n  **c** Coordinate Lock: Crosshair jumps to the "
    "same XYZ mm coordinate in other viewers. Linking in this case is geometry based).";
const char *const kViewLockHelp =
    "Lock the view point of all viewers. Depress toggle button to link view point across viewers.:LR:\n   * Surface "
    "rotation and translation in one viewer is reflected in all linked viewers.:LR:\n   * Liking is NOT done across "
    "viewers that are displaying objects of different :ref:`embedding dimensions<EmbedDim>` such as 3D and 2D "
    "surfaces.\n";

// The pending return of the "done" button to asking first; 0 when none is pending. It has to be
// zeroed whenever the timer fires or is removed, so that a spent id is not handed to
// XtRemoveTimeOut.
XtIntervalId g_quit_timer = 0;

// Null until the common fields and their X part exist; the callbacks test for that and then do
// nothing.
PLIV_X_PlivCont *record() {
  return PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? PLIVg_CF->X->PlivCont : nullptr;
}
Display *controller_display() {
  return PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? static_cast<Display *>(PLIVg_CF->X->ControllerDisplay)
                                                       : nullptr;
}

// Until the viewer windows install theirs: "Viewer" does nothing, and
// quitting closes the controller display and ends the application.
bool no_new_viewer(void) { return true; }
// The display is closed before the application ends; without a display that step is skipped.
void end_application(void) {
  if (Display *dpy = controller_display()) XtCloseDisplay(dpy);  // the toolkit's display
  PLIV_end_application(0);
}
const PLIV_MainControllerActions kHeadless = {.new_viewer = no_new_viewer, .quit = end_application};
// The actions in force. Both are called without a null test, so each entry must be set.
PLIV_MainControllerActions g_actions = kHeadless;

// Finds a widget below the shell by its widget name, not by the text it shows. "*done" therefore
// still finds the quit button while its label reads "DONE ".
Widget named(const char *name) {
  PLIV_X_PlivCont *pc = record();
  return pc != nullptr && pc->AppShell != nullptr ? XtNameToWidget(pc->AppShell, name) : nullptr;
}

// The label widget keeps its own copy of the string, so it is freed here.
void set_label(Widget w, const char *text) {
  XmString s = XmStringCreateLocalized(const_cast<char *>(text));
  XtVaSetValues(w, XmNlabelString, s, nullptr);
  XmStringFree(s);
}

// Runs one command queued by a lock widget.
void run_lock_command(const char *FuncName, int code, bool with_i, int i) {
  // The command is queued and run before this returns, so the address of the local i stays valid
  // throughout. When with_i is false, the field code is SEF_Empty and no value is passed.
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(static_cast<PLIV_ENGINE_CODE>(code));
  // Either allocation may have failed, or the registration, so the clean-up below releases just
  // what was made.
  if (list == nullptr || ED == nullptr ||
      PLIV_RegisterEngineListCommand(list, ED, with_i ? SEF_i : SEF_Empty, with_i ? &i : nullptr, SES_PlivWidget,
                                     nullptr, false, SEI_AtHead, nullptr) == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to register command\n", FuncName);
    if (ED != nullptr) PLIV_FreeEngineListData(ED);
    if (list != nullptr) PLIV_EmptyDestroyList(list);
    return;
  }
  if (!PLIV_Engine(&list)) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
}

// Makes the three mode buttons of one column. Each button carries first_code plus its position as
// client data: viewer C passes 6, so its buttons send 6, 7 and 8, while the "All" column passes 0
// and sends the bare mode 0, 1 or 2.
Widget radio_box(Widget parent, const char *name, Widget *toggles, XtCallbackProc cb, int first_code) {
  // Radio behaviour switches the previous button off when another is chosen, and both changes
  // reach the callback. The handlers therefore ignore the button that went off.
  Widget rb = XtVaCreateWidget(name, xmRowColumnWidgetClass, parent, XmNorientation, XmVERTICAL, XmNpacking,
                               XmPACK_TIGHT, XmNradioBehavior, True, XmNnumColumns, 1, nullptr);
  static const char *const labels[] = {"-", "i", "c"};
  for (int k = 0; k < 3; ++k) {
    toggles[k] = XtVaCreateManagedWidget(labels[k], xmToggleButtonWidgetClass, rb, nullptr);
    // A number travels in the pointer. Code 0 arrives as a null pointer and is still valid (viewer
    // A without a lock), so the handlers must not treat null client data as missing.
    XtAddCallback(toggles[k], XmNvalueChangedCallback, cb,
                  reinterpret_cast<XtPointer>(static_cast<intptr_t>(first_code + k)));
  }
  XtManageChild(rb);
  return rb;
}

// The label doubles as the widget name. The callback gets null client data; a button that needs
// client data passes a null cb and adds its own callback afterwards, as "WHelp" does.
Widget push(Widget parent, const char *label, XtCallbackProc cb, const char *help_name, const char *hint,
            const char *help) {
  Widget b = XtVaCreateManagedWidget(label, xmPushButtonWidgetClass, parent, nullptr);
  if (cb != nullptr) XtAddCallback(b, XmNactivateCallback, cb, nullptr);
  PLIV_Register_Widget_Help(b, PLIV_HELP_WIDGET, help_name, hint, help);
  return b;
}


// Runs when the information window goes away. Clearing the record makes the next request build a
// new window instead of altering one that no longer exists.
void info_gone(void *) {
  if (PLIV_X_PlivCont *pc = record()) pc->PlivInfo_TextShell = nullptr;
}

}  // namespace

// Sets the crosshair lock of one viewer. The mode is written straight into ViewerLock, without an
// engine command, and the "All" column is then brought into line.
void PLIV_cb_XHlock_toggled(Widget w, XtPointer client, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_XHlock_toggled"};
  PLIV_X_PlivCont *pc = record();
  if (PLIVg_CF == nullptr || pc == nullptr || pc->Lock_rbg == nullptr) return;
  // Only the toggle switched on counts: the radio box also switches the
  // previous one off.
  if (w != nullptr && !XmToggleButtonGetState(w)) return;
  const int per_row = pc->Lock_rbg->N_Buttons > 0 ? pc->Lock_rbg->N_Buttons : 3;
  const int code = static_cast<int>(reinterpret_cast<intptr_t>(client));
  // Undoes the coding of radio_box: with three buttons per row, 7 gives row 2 and mode 1, which is
  // viewer C on "i".
  const int row = code / per_row, mode = code % per_row;
  // Guards the write to ViewerLock, as the row comes from client data.
  if (row < 0 || row >= PLIV_MAX_SURF_VIEWERS) return;
  std::fprintf(stderr, "%s: Viewer %c Lock=%d.\n", FuncName, 'A' + row, mode);
  PLIVg_CF->ViewerLock[row] = mode;
  PLIV_set_Lock_arb(pc->Lock_rbg);
}

// The client data is the viewer index. The button's state is not read: the command toggles the
// lock, so switching on and switching off both send it.
void PLIV_cb_XHviewlock_toggled(Widget, XtPointer client, XtPointer) {
  run_lock_command("PLIV_cb_XHviewlock_toggled", SE_ToggleLockView, true,
                   static_cast<int>(reinterpret_cast<intptr_t>(client)));
}

// Sets one crosshair mode for all viewers through the engine; the client data is the mode itself.
// A null w skips the state test, so the handler can also be called without a button.
void PLIV_cb_XHalock_toggled(Widget w, XtPointer client, XtPointer) {
  if (w != nullptr && !XmToggleButtonGetState(w)) return;
  run_lock_command("PLIV_cb_XHalock_toggled", SE_SetLockAllCrossHair, true,
                   static_cast<int>(reinterpret_cast<intptr_t>(client)));
}

// Sends the toggle command without a value, for a switch on as well as a switch off.
void PLIV_cb_XHaviewlock_toggled(Widget, XtPointer, XtPointer) {
  run_lock_command("PLIV_cb_XHaviewlock_toggled", SE_ToggleLockAllViews, false, 0);
}

// Derives the "All" view toggle from the viewers' own locks: on when all are locked, off when none
// is. With some locked and some not, neither test holds and the toggle keeps its state.
void PLIV_set_LockView_atb(void) {
  PLIV_X_PlivCont *pc = record();
  if (PLIVg_CF == nullptr || pc == nullptr || pc->AppShell == nullptr || pc->AllViewLockToggle == nullptr) return;
  int s = 0;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) s += PLIVg_CF->ViewPointLocked[i] ? 1 : 0;
  // The last False suppresses the callback, which would otherwise queue a further lock command.
  // The other state updates in these helpers do the same.
  if (s == PLIV_MAX_SURF_VIEWERS) XmToggleButtonSetState(pc->AllViewLockToggle, True, False);
  if (s == 0) XmToggleButtonSetState(pc->AllViewLockToggle, False, False);
}

// The opposite direction of PLIV_set_LockView_atb: the "All" toggle is the source, and both the
// stored locks and the viewers' toggles are made to follow it. The toggle must already have its
// new state when this is called.
void PLIV_LockViewToggles_FollowAll(void) {
  PLIV_X_PlivCont *pc = record();
  if (PLIVg_CF == nullptr || pc == nullptr || pc->AppShell == nullptr || pc->AllViewLockToggle == nullptr) return;
  const bool on = XmToggleButtonGetState(pc->AllViewLockToggle);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    PLIVg_CF->ViewPointLocked[i] = on ? 1 : 0;
    // The stored lock is set even where a viewer has no toggle widget.
    if (pc->ViewLockToggles != nullptr && pc->ViewLockToggles[i] != nullptr)
      XmToggleButtonSetState(pc->ViewLockToggles[i], on ? True : False, False);
  }
}

// Shows the stored view lock of viewer i on its toggle. An index outside the viewers, or a window
// not built yet, is ignored, since the lock may change before the controller exists.
void PLIV_LockViewToggle_Show(int i) {
  PLIV_X_PlivCont *pc = record();
  if (PLIVg_CF == nullptr || pc == nullptr || pc->AppShell == nullptr || pc->ViewLockToggles == nullptr || i < 0 ||
      i >= PLIV_MAX_SURF_VIEWERS || pc->ViewLockToggles[i] == nullptr)
    return;
  XmToggleButtonSetState(pc->ViewLockToggles[i], PLIVg_CF->ViewPointLocked[i] ? True : False, False);
}

// Repaints the crosshair buttons from ViewerLock, first each viewer's column and then "All". It
// changes no lock, so it suits a change made elsewhere than by these buttons.
void PLIV_LockToggles_Show(void) {
  PLIV_X_PlivCont *pc = record();
  if (PLIVg_CF == nullptr || pc == nullptr || pc->AppShell == nullptr || pc->Lock_rbg == nullptr) return;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) PLIV_set_Lock_rb(pc->Lock_rbg, i, PLIVg_CF->ViewerLock[i]);
  PLIV_set_Lock_arb(pc->Lock_rbg);
}

void PLIV_cb_newPlivCont(Widget, XtPointer, XtPointer) {
  static const char FuncName[] = "PLIV_cb_newPlivCont";
  std::printf("PLIV_cb_newPlivCont: Opening a new controller...\n");
  // With the default action, which returns true, nothing opens and no error is shown.
  if (!g_actions.new_viewer()) PLIV_S_Err("Failed in PLIV_X_SurfaceViewer_Create.");
}

void PLIV_quit_timeout_CB(XtPointer, XtIntervalId *) {
  // Xt drops a timer once it has fired, so the id is cleared before anything can try to remove it.
  // The null widget in the next call tells PLIV_cb_donePlivCont that this is the time-out and not
  // a press.
  g_quit_timer = 0;
  PLIV_cb_donePlivCont(nullptr, nullptr, nullptr);
}

void PLIV_install_main_controller_actions(const PLIV_MainControllerActions &actions) {
  // kHeadless supplies the defaults, because new_viewer and quit are called without a null test.
  g_actions = ORNU_with_defaults(actions, kHeadless);
}
const PLIV_MainControllerActions &PLIV_main_controller_actions(void) { return g_actions; }

// Shows mode on the buttons of viewer i without running their callbacks. Each button is set
// explicitly, so a mode that matches no button leaves the whole column off.
void PLIV_set_Lock_rb(PLIV_LockRadioGroup *rb, int i, int mode) {
  if (rb == nullptr || i < 0 || i >= rb->N_Groups || rb->ToggleButtons == nullptr) return;
  for (int k = 0; k < rb->N_Buttons; ++k) {
    // The buttons lie in one array, viewer after viewer: with three per viewer, "c" of viewer C is
    // at 2 * 3 + 2 = 8.
    Widget t = rb->ToggleButtons[i * rb->N_Buttons + k];
    if (t != nullptr) XmToggleButtonSetState(t, k == mode ? True : False, False);
  }
}

void PLIV_set_Lock_arb(PLIV_LockRadioGroup *rb) {
  if (rb == nullptr || rb->AllToggles == nullptr || PLIVg_CF == nullptr) return;
  // The row shows the mode whose tenfold is the sum of the ten viewers'
  // modes: every viewer at one mode, or a mixture with the same sum.
  int sum = 0;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) sum += PLIVg_CF->ViewerLock[i];
  // 10 and 20 are the sums of ten viewers at mode 1 and mode 2, so they depend on
  // PLIV_MAX_SURF_VIEWERS. Three viewers on "i" and the rest unlocked give 3, hence -1, and no
  // button is lit.
  const int mode = sum == 0 ? 0 : sum == 10 ? 1 : sum == 20 ? 2 : -1;
  for (int k = 0; k < rb->N_Buttons; ++k)
    if (rb->AllToggles[k] != nullptr) XmToggleButtonSetState(rb->AllToggles[k], k == mode ? True : False, False);
}

// Builds the window once, from the locks already stored, and realises it. The shell is recorded
// early because helpers called during the build test for it. Toggle states are set without
// notification, so building changes no lock.
void PLIV_cb_createPlivCont(Widget, XtPointer, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_createPlivCont"};
  PLIV_X_PlivCont *pc = record();
  Display *dpy = controller_display();
  if (pc == nullptr || dpy == nullptr) return;
  // The window is only hidden on closing, so an existing shell is to be raised by
  // PLIV_viewPlivCont, not built again.
  if (pc->AppShell != nullptr) {
    PLIV_S_Err("PLIVg_CF->X->PlivCont->AppShell!=NULL. Should not be here.");
    return;
  }
  // The button tables are made when missing and kept. The 3 here has to agree with the three
  // labels of radio_box and with the i * 3 indexing below.
  if (pc->Lock_rbg == nullptr) pc->Lock_rbg = PLIV_CreateLock_rbg(PLIV_MAX_SURF_VIEWERS, 3);
  if (pc->ViewLockToggles == nullptr)
    pc->ViewLockToggles = static_cast<PLIV_Widget *>(std::calloc(PLIV_MAX_SURF_VIEWERS, sizeof(PLIV_Widget)));
  if (pc->Lock_rbg == nullptr || pc->ViewLockToggles == nullptr) return;
  const char *name = PLIV_isEnv("PLIV_SurfContFontSize", "BIG") ? "font9" : "font8";
  Widget shell = XtVaAppCreateShell(name, "Pliv", topLevelShellWidgetClass, dpy, XmNtitle, "Pliv Controller", nullptr);
  // Keeps Motif from destroying the shell when the window manager closes it. The protocol callback
  // added next withdraws the window instead, so the recorded widgets stay valid for reopening.
  XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
  XmAddWMProtocolCallback(shell, XmInternAtom(dpy, const_cast<char *>("WM_DELETE_WINDOW"), False),
                          PLIV_cb_closePlivCont, nullptr);
  pc->AppShell = shell;
  Widget form = XtVaCreateWidget("dialog", xmFormWidgetClass, shell, XmNborderWidth, 0, XmNmarginHeight, 1,
                                 XmNmarginWidth, 1, XmNshadowThickness, 2, XmNshadowType, XmSHADOW_ETCHED_IN, nullptr);
  PLIV_Register_Widget_Help(form, 0, "PlivCont", "Pliv Controller",
                            "The pliv controller is for controlling parameters common to across viewers and objects. "
                            "Launch it with ctrl+u or the View menu item 'PLIV Controller'.\n"
                            ":SPX:\n\n.. figure:: media/PlivCont.jpg\n   :align: center\n\n:SPX:");
  Widget lock = XtVaCreateWidget("dialog", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                 XmNtopAttachment, XmATTACH_FORM, XmNshadowType, XmSHADOW_ETCHED_IN,
                                 XmNshadowThickness, 5, XmNtraversalOn, False, nullptr);
  XtVaCreateManagedWidget("Lock", xmLabelWidgetClass, lock, XmNchildType, XmFRAME_TITLE_CHILD,
                          XmNchildHorizontalAlignment, XmALIGNMENT_BEGINNING, nullptr);
  Widget row = XtVaCreateWidget("rowcolumn", xmRowColumnWidgetClass, lock, XmNpacking, XmPACK_TIGHT, XmNorientation,
                                XmHORIZONTAL, XmNmarginHeight, 1, XmNmarginWidth, 1, nullptr);
  PLIV_LockRadioGroup *rb = pc->Lock_rbg;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    Widget col = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, row, XmNorientation, XmVERTICAL,
                                         XmNpacking, XmPACK_TIGHT, nullptr);
    const char letter[2] = {static_cast<char>('A' + i), '\0'};
    XtVaCreateManagedWidget(letter, xmLabelWidgetClass, col, nullptr);
    Widget toggles[3];
    // The first code i * 3 matches the split into row and mode in PLIV_cb_XHlock_toggled.
    rb->RadioBoxes[i] = radio_box(col, "radiobox", toggles, PLIV_cb_XHlock_toggled, i * 3);
    for (int k = 0; k < 3; ++k) {
      rb->ToggleButtons[i * 3 + k] = toggles[k];
      PLIV_Register_Widget_Help(toggles[k], PLIV_HELP_WIDGET, "PlivCont->Lock", nullptr, kLockHelp);
    }
    // Comes after the three buttons are stored, since it reaches them through the table.
    PLIV_set_Lock_rb(rb, i, PLIVg_CF->ViewerLock[i]);
    XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, col, nullptr);
    Widget v = XtVaCreateManagedWidget("v", xmToggleButtonWidgetClass, col, nullptr);
    XmToggleButtonSetState(v, PLIVg_CF->ViewPointLocked[i] ? True : False, False);
    XtAddCallback(v, XmNvalueChangedCallback, PLIV_cb_XHviewlock_toggled, reinterpret_cast<XtPointer>(static_cast<intptr_t>(i)));
    PLIV_Register_Widget_Help(v, PLIV_HELP_WIDGET, "PlivCont->Lock->View", nullptr, kViewLockHelp);
    pc->ViewLockToggles[i] = v;
  }
  XtManageChild(row);
  XtManageChild(lock);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, row, XmNorientation, XmVERTICAL, nullptr);
  Widget all = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, row, XmNorientation, XmVERTICAL,
                                       XmNpacking, XmPACK_TIGHT, nullptr);
  XtVaCreateManagedWidget("All", xmLabelWidgetClass, all, nullptr);
  Widget all_toggles[3];
  radio_box(all, "radiobox", all_toggles, PLIV_cb_XHalock_toggled, 0);
  for (int k = 0; k < 3; ++k) {
    rb->AllToggles[k] = all_toggles[k];
    PLIV_Register_Widget_Help(all_toggles[k], PLIV_HELP_WIDGET, "PlivCont->Lock->All", nullptr, kLockHelp);
  }
  PLIV_set_Lock_arb(rb);
  XtVaCreateManagedWidget("sep", xmSeparatorWidgetClass, all, nullptr);
  Widget av = XtVaCreateManagedWidget("v", xmToggleButtonWidgetClass, all, nullptr);
  // Recorded before PLIV_set_LockView_atb runs, as that function returns at once while the field
  // is null.
  pc->AllViewLockToggle = av;
  PLIV_set_LockView_atb();
  XtAddCallback(av, XmNvalueChangedCallback, PLIV_cb_XHaviewlock_toggled, nullptr);
  Widget buttons = XtVaCreateWidget("dialog", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
                                    XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, lock, XmNshadowType,
                                    XmSHADOW_ETCHED_IN, XmNshadowThickness, 5, XmNtraversalOn, False, nullptr);
  // Two columns filled downwards: the five buttons give "Viewer", "Close" and "BHelp" in the
  // first, and "WHelp" and "done" in the second.
  Widget brc = XtVaCreateManagedWidget("rowcolumn", xmRowColumnWidgetClass, buttons, XmNpacking, XmPACK_COLUMN,
                                       XmNorientation, XmVERTICAL, XmNnumColumns, 2, nullptr);
  push(brc, "Viewer", PLIV_cb_newPlivCont, "PlivCont->Viewer", "Opens a new viewer", "Opens a new Surface viewer window.");
  push(brc, "Close", PLIV_cb_closePlivCont, "PlivCont->Close", "Close PLIV controller",
       "Close PLIV controller window.\nCurrent settings are preserved\nwhen controller is reopened.");
  push(brc, "BHelp", KDX_click_help_CB, "PlivCont->BHelp",
       "Press this button then click on a button/label/menu for more help.",
       "Click the hand\non any button or \nlabel, menu, etc. to\nget a little help. See also WHelp!");
  Widget whelp = push(brc, "WHelp", nullptr, "PlivCont->WHelp",
                      "Press this button then click on a button/label/menu for online help.", PLIV_WebHelpButtonHelp);
  // Static because the callback receives this pointer on later presses, long after this function
  // has returned.
  static char whelp_name[] = "PlivCont->WHelp";
  XtAddCallback(whelp, XmNactivateCallback, PLIV_click_webhelp_CB, whelp_name);
  KDX_set_widget_bg(whelp, KDX_buthighlight(whelp), 0);
  Widget done = push(brc, "done", PLIV_cb_donePlivCont, "PlivCont->done",
                     "Click twice in 5 seconds to close everything and quit PLIV.",
                     "Click twice in 5 seconds to quit application. All viewer windows will be closed, nothing is "
                     "saved, PLIV will terminate, and there maybe no one left at this computer.");
  KDX_set_widget_bg(done, KDX_hotcolor(done), 0);
  XtManageChild(buttons);
  const bool redraw = KDX_x11_redraw_mode() != 0, verbose = ORNU_yesenv("ORNU_X11_REDRAW_VERB");
  if (redraw) {
    // The window of the viewer made last (the highest slot with a window).
    PLIV_Widget last = nullptr;
    for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
      if (PLIVg_SVv[i].X != nullptr && PLIVg_SVv[i].X->TOPLEVEL != nullptr)
        last = PLIVg_SVv[i].X->FORM != nullptr ? PLIVg_SVv[i].X->FORM : PLIVg_SVv[i].X->TOPLEVEL;
    // The handler receives the viewer's widget here and the form itself in the second registration
    // below. Xt treats the same procedure with different client data as a separate handler, so a
    // structure change redraws both.
    XtInsertEventHandler(form, StructureNotifyMask, False, redraw_EV, last, XtListHead);
    if (verbose) std::printf("-- Added event handler for locking window resize\n");
  }
  XtManageChild(form);
  if (redraw) {
    XtInsertEventHandler(form, StructureNotifyMask, False, redraw_EV, form, XtListHead);
    if (verbose) std::printf("-- Added event handler for PLIV lock window resize\n");
  }
  // Creates the X window that PLIV_viewPlivCont then positions, and later maps and raises.
  XtRealizeWidget(shell);
}

// Hides the window without destroying it, so toggles and settings survive. An unrealised shell has
// no X window to withdraw, hence the early return.
void PLIV_cb_closePlivCont(Widget, XtPointer, XtPointer) {
  PLIV_X_PlivCont *pc = record();
  if (pc == nullptr || pc->AppShell == nullptr || !XtIsRealized(pc->AppShell)) return;
  Widget shell = pc->AppShell;
  XWithdrawWindow(XtDisplay(shell), XtWindow(shell), XScreenNumberOfScreen(XtScreen(shell)));
}

void PLIV_cb_morePlivInfo(Widget w, XtPointer, XtPointer) {
  static const char FuncName[] = {"PLIV_cb_morePlivInfo"};
  PLIV_X_PlivCont *pc = record();
  if (pc == nullptr) return;
  // The text belongs to this function and is freed on both paths below, as soon as the text window
  // has been given it.
  char *text = PLIV_CommonFieldsInfo(PLIVg_CF, 1);
  if (text == nullptr) {
    PLIV_S_Err("Failed in PLIV_CommonFieldsInfo.");
    return;
  }
  // One information window at a time: an open one is refilled and raised. The field is reset by
  // info_gone.
  if (pc->PlivInfo_TextShell != nullptr) {
    auto *tw = static_cast<KDX_textwin *>(pc->PlivInfo_TextShell);
    KDX_textwin_alter(tw, text);
    std::free(text);
    if (XtIsRealized(tw->shell)) XRaiseWindow(XtDisplay(tw->shell), XtWindow(tw->shell));
    return;
  }
  // The text window needs a widget to be placed by: the one pressed, or else the controller's
  // shell.
  Widget near = w != nullptr ? w : pc->AppShell;
  KDX_textwin *tw = near != nullptr ? new_KDX_textwin_2001(near, text, 0, info_gone, nullptr) : nullptr;
  std::free(text);
  if (tw == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_CreateTextShellStruct.\n", FuncName);
    return;
  }
  XtVaSetValues(tw->shell, XmNtitle, "PLIV", nullptr);
  pc->PlivInfo_TextShell = tw;
}

// Quits on the second of two presses within five seconds. The first press changes the label to
// "DONE ", clears QuitAsksFirst and starts the timer. A second press in time finds the flag clear
// and quits; otherwise the time-out calls this with a null widget, which restores label and flag.
void PLIV_cb_donePlivCont(Widget w, XtPointer, XtPointer call) {
  PLIV_X_PlivCont *pc = record();
  if (pc == nullptr) return;
  if (w == nullptr) {  // the time-out: back to asking first
    if (!pc->QuitAsksFirst) {
      if (Widget done = named("*done")) set_label(done, "done ");
      pc->QuitAsksFirst = 1;
    }
    return;
  }
  // A press made with Shift or Control held, or with the middle or right
  // button, quits at once.
  const auto *cbs = static_cast<const XmAnyCallbackStruct *>(call);
  // In a release event, X reports the buttons as they were just before it, so releasing the middle
  // button still shows Button2Mask. A plain left click carries Button1Mask, which is not tested,
  // and a press from the keyboard is no ButtonRelease; both take the two-step way.
  const bool at_once = cbs != nullptr && cbs->event != nullptr && cbs->event->type == ButtonRelease &&
                       (cbs->event->xbutton.state & (ShiftMask | ControlMask | Button2Mask | Button3Mask)) != 0;
  if (pc->QuitAsksFirst && !at_once) {
    if (w != nullptr) set_label(w, "DONE ");
    pc->QuitAsksFirst = 0;
    // An earlier timer would end the new five seconds too soon, so at most one is kept.
    if (g_quit_timer != 0) XtRemoveTimeOut(g_quit_timer);
    g_quit_timer = w != nullptr ? XtAppAddTimeOut(XtWidgetToApplicationContext(w), 5000, PLIV_quit_timeout_CB, nullptr) : 0;
    return;
  }
  // The timer is dropped before the installed action runs, so it cannot fire during or after
  // quitting.
  if (g_quit_timer != 0) XtRemoveTimeOut(g_quit_timer);
  g_quit_timer = 0;
  g_actions.quit();
}

// Flag 1 shows the controller, building it the first time; other values hide it. The result is 1
// in every case, also when there is no record or the build did not succeed.
int PLIV_viewPlivCont(int flag) {
  PLIV_X_PlivCont *pc = record();
  if (pc == nullptr) return 1;
  if (flag != 1) {
    PLIV_cb_closePlivCont(nullptr, nullptr, nullptr);
    return 1;
  }
  if (pc->AppShell != nullptr) {
    Widget shell = pc->AppShell;
    // Maps as well as raises, which also brings back a window withdrawn by PLIV_cb_closePlivCont.
    XMapRaised(XtDisplay(shell), XtWindow(shell));
  } else {
    PLIV_cb_createPlivCont(nullptr, nullptr, nullptr);
  }
  // Tested again because the build may have returned without a shell. The window is placed by the
  // first viewer on every showing, so a position the user gave it is not kept; without a viewer it
  // stays where it is.
  if (pc->AppShell != nullptr && PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 && PLIVg_SVv[0].X != nullptr)
    PLIV_PositionWindowRelative_current(pc->AppShell, PLIVg_SVv[0].X->TOPLEVEL, 1);
  return 1;
}
