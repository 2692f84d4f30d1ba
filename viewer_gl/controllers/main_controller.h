// The main controller: the one window of settings that span viewers.  Its
// "Lock" panel shows and sets, per viewer slot A..J and for all at once,
// how the crosshair follows picks in other viewers ("-" none, "i" node
// index, "c" coordinates) and whether the viewpoint is locked ("v"); its
// buttons open a new viewer, close the window, give help, and quit after a
// second press of "done" within 5 seconds.
//
// Record fields as other descriptions name them: PLIV_MainController =
// PLIV_X_PlivCont, QuitFirstPress = QuitAsksFirst, LockButtons = Lock_rbg
// (N_Rows = N_Groups, Toggles = ToggleButtons); CrossHairLock and LockView
// of the common fields are ViewerLock and ViewPointLocked.  The form, the
// frames, the "All" radio box and toggle and "done" are found by name
// under AppShell ("*LockFrame", "*ButtonFrame", "*AllRadioBox",
// "*AllViewLock", "*done").
#pragma once

#include "runtime/upcall_scope.h"

#include "viewer/common_fields.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// What opens a new viewer ("Viewer"; false when the viewer could not be
// made) and what ends the program (the second press of "done"); installed
// by the viewer windows.  Until then (and for a null member): "Viewer" does
// nothing and quitting closes the controller display and ends the
// application with status 0.
typedef struct {
  bool (*new_viewer)(void);
  void (*quit)(void);
} PLIV_MainControllerActions;
// Installs a copy of actions (a null member: its default).
void PLIV_install_main_controller_actions(const PLIV_MainControllerActions &actions);
const PLIV_MainControllerActions &PLIV_main_controller_actions(void);  // the record in force
using PLIV_MainControllerActionsScope =
    ORNU_UpcallScope<PLIV_MainControllerActions, PLIV_main_controller_actions, PLIV_install_main_controller_actions>;

void PLIV_cb_createPlivCont(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_closePlivCont(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_morePlivInfo(Widget w, XtPointer client, XtPointer call);
// "done": a first press arms it (label "DONE ") for 5000 ms, a second one
// within that time quits; when the time passes the label is "done " again.
void PLIV_cb_donePlivCont(Widget w, XtPointer client, XtPointer call);
// flag 1: builds the window or maps and raises it, then places it to the
// right of the first viewer window; other flags close it.  Returns 1.
int PLIV_viewPlivCont(int flag);
// Sets the radio box of viewer slot i to lock mode (0, 1 or 2), and the
// "All" box to a mode only when every slot has it.
void PLIV_set_Lock_rb(PLIV_LockRadioGroup *rb, int i, int mode);
void PLIV_set_Lock_arb(PLIV_LockRadioGroup *rb);
// The All row's "v": on when every viewer's view is locked, off when none
// is, else as it was (without notification).
void PLIV_set_LockView_atb(void);
// What the engine's lock commands show: every row's lock buttons and the
// All row (after a change of the cross-hair locks); row i's "v" (after a
// view lock changed elsewhere than on its toggle); the All row's "v" given
// to every row and every view lock (ToggleLockAllViews).
void PLIV_LockToggles_Show(void);
void PLIV_LockViewToggle_Show(int i);
void PLIV_LockViewToggles_FollowAll(void);

// The lock widgets' callbacks.  A row's lock button (client data row * 3 +
// mode) stores the mode itself; the All row's buttons (client data: the
// mode), a row's "v" (the row) and the All row's "v" queue
// SetLockAllCrossHair, ToggleLockView and ToggleLockAllViews.
void PLIV_cb_XHlock_toggled(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_XHviewlock_toggled(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_XHalock_toggled(Widget w, XtPointer client, XtPointer call);
void PLIV_cb_XHaviewlock_toggled(Widget w, XtPointer client, XtPointer call);
// "Viewer": opens a new viewer.
void PLIV_cb_newPlivCont(Widget w, XtPointer client, XtPointer call);
// The time-out of a first press of "done": asks first again.
void PLIV_quit_timeout_CB(XtPointer client, XtIntervalId *id);
