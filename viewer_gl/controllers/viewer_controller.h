// The viewer controller: a small window per viewer (lettered A, B, ... by
// its place in the viewer array) that shows the viewer's group and state,
// switches the viewer to another group, opens the viewer's description, and
// offers Close and the help buttons; and the two switches of every viewer's
// Help menu.
//
// Record fields as other descriptions name them: MainForm = Mainform,
// MoreButton = ViewerInfo_pb, SwitchGroupList = SwitchGrouplst,
// SwitchStateList = SwitchStatelst (PLIV_X_ViewCont, viewer/surface_viewer.h).
#pragma once

#include "runtime/upcall_scope.h"

#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Switches sv to the group named name; installed by the viewer windows
// (until then, and for a null member: a choice switches nothing and fails).
typedef bool (*PLIV_GroupSwitcher)(PLIV_SurfaceViewer *sv, const char *name);
typedef struct {
  PLIV_GroupSwitcher switch_group;
} PLIV_ViewerControllerHooks;
// Installs a copy of hooks (a null member: its default).
void PLIV_install_viewer_controller_hooks(const PLIV_ViewerControllerHooks &hooks);
const PLIV_ViewerControllerHooks &PLIV_viewer_controller_hooks(void);  // the record in force
using PLIV_ViewerControllerHooksScope =
    ORNU_UpcallScope<PLIV_ViewerControllerHooks, PLIV_viewer_controller_hooks, PLIV_install_viewer_controller_hooks>;

// Callbacks; the client data is the viewer record.
void PLIV_cb_createViewerCont(Widget w, XtPointer sv, XtPointer call_data);
void PLIV_cb_closeViewerCont(Widget w, XtPointer sv, XtPointer call_data);
void PLIV_cb_moreViewerInfo(Widget w, XtPointer sv, XtPointer call_data);
void PLIV_cb_ViewerCont_SwitchGroup(Widget w, XtPointer sv, XtPointer call_data);
// call_data: the XmListCallbackStruct of the group list.
void PLIV_cb_SelectSwitchGroup(Widget w, XtPointer sv, XtPointer call_data);
void PLIV_cb_CloseSwitchGroup(Widget w, XtPointer sv, XtPointer call_data);
void PLIV_cb_ViewerCont_SwitchState(Widget w, XtPointer sv, XtPointer call_data);

// Sets the I/O notification (and the trace level) or the key-press echo to
// 1 or 0, and the matching toggle of the Help menu of every mapped viewer.
// Structure-notify handler of the controller's form (client: the viewer's
// X record): a ConfigureNotify redraws the form (once at a time).
void PLIV_mainform_EV(Widget w, XtPointer X, XEvent *event, Boolean *cont);
void PLIV_setIO_notify(int flag);
void PLIV_setEcho_KeyPress(int flag);
