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

#include "viewer/common_fields.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// What opens a new viewer ("Viewer") and what ends the program (the second
// press of "done"); installed by the viewer windows.  Unset: "Viewer" does
// nothing and quitting closes the controller display and ends the
// application with status 0.
void PLIV_set_main_controller_actions(void (*new_viewer)(void), void (*quit)(void));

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
