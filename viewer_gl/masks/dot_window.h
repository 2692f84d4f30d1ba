// The window of a dot-product transform: three sections ("xform" with its
// "Active" switch, "datasets" with the parents it works on and the button
// that saves their preprocessed copies, "options" with the band-pass range
// "LF"/"HF", the baseline degree (shown, not editable), the ort file and
// the buttons that save the options and apply them now) and the
// "Disp. Cont." frame.  Built the first time the transform is switched on,
// placed beside the first viewer shown; closing only withdraws it.
//
// The window record is PLIV_XFORM_INTERFACE (viewer/view/transforms.h):
// AF0 holds "LF", AF1 "HF", AF2 "polort".
#pragma once

#include "viewer/surface_viewer.h"
#include "viewer/view/transforms.h"
// X after the viewer records.
#include <X11/Intrinsic.h>

// Installs the window routines of the transforms.
void PLIV_install_dot_window(void);

// The window routines: build (on the controllers' display, else the first
// viewer's), raise, and fill from the options.  Filling: true for null;
// false after "You've really done it this time!" (a parent not loaded) or
// "No dotopts!".
void PLIV_CreateXformInterface(PLIV_Xform *xf);
void PLIV_RaiseXformInterface(PLIV_Xform *xf);
bool PLIV_InitializeXformInterface(PLIV_Xform *xf);
// The three sections, each built into its frame.
void PLIV_CreateXformXformInterface(PLIV_Xform *xf, Widget parent);
void PLIV_CreateXformParentsInterface(PLIV_Xform *xf, Widget parent);
void PLIV_CreateXformOptionsInterface(PLIV_Xform *xf, Widget parent);

// New values of "LF", "HF" and "polort".  A low limit above the high one
// is refused: the field that moved takes the other limit and the options
// stay as they were.
void PLIV_Xform_NewAF0(PLIV_Xform *xf);
void PLIV_Xform_NewAF1(PLIV_Xform *xf);
void PLIV_Xform_NewAF2(PLIV_Xform *xf);

// The ort file chosen in the dialog: "NULL input" for a null transform,
// "Dunno what to do" for another kind; the file part of the name is shown
// once the options use it.
void PLIV_OpenXformOrtFile(const char *fname, PLIV_Xform *xf);

// Callbacks (client data: the transform) of "Apply", options "Save",
// "OrtFile", preprocessed "Save", "Active", "Close" and "Help" (which runs
// the engine's "Help_Xform").  PLIV_cb_XformShowPreProc_toggled serves no
// widget: the window has no show-preprocessed switch.
void PLIV_cb_XformOpts_Apply(Widget w, XtPointer xf, XtPointer call);
void PLIV_cb_XformOpts_Save(Widget w, XtPointer xf, XtPointer call);
void PLIV_cb_XformOrtFile_Load(Widget w, XtPointer xf, XtPointer call);
void PLIV_cb_XformPreProc_Save(Widget w, XtPointer xf, XtPointer call);
void PLIV_cb_XformActive_toggled(Widget w, XtPointer xf, XtPointer call);
void PLIV_cb_XformShowPreProc_toggled(Widget w, XtPointer xf, XtPointer call);
void PLIV_cb_CloseXformInterface(Widget w, XtPointer xf, XtPointer call);
void PLIV_cb_helpXformInterface(Widget w, XtPointer xf, XtPointer call);

// Takes down and releases the window of xf (null: nothing).
void PLIV_DestroyXformInterface(PLIV_Xform *xf);

// The Nyquist frequency of the first parent (half its sampling rate), or
// -1 when its time step is unknown or not positive.
float PLIV_DotXform_Nyquist(PLIV_Xform *xf);
