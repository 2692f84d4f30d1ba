// The window of a dot-product transform: its "Active" and preprocessed
// switches, the parents it works on, the band-pass range ("LF", "HF"), the
// baseline degree (shown, not editable), the ort file, and the buttons that
// save the preprocessed parents, save the options and apply them now
// (viewer/masks/dot_options.h).  Built the first time the transform is
// switched on; closing only takes it off the screen.
#pragma once

#include "viewer/view/transforms.h"

// Installs the window routines of the transforms.
void PLIV_install_dot_window(void);

// The window routines: build (on the controllers' display, else the first
// viewer's), raise, and fill from the options.
void PLIV_CreateXformInterface(PLIV_Xform *xf);
void PLIV_RaiseXformInterface(PLIV_Xform *xf);
void PLIV_InitializeXformInterface(PLIV_Xform *xf);

// Takes down and releases the window of xf (null: nothing).
void PLIV_DestroyXformInterface(PLIV_Xform *xf);

// The Nyquist frequency of the first parent (half its sampling rate), or
// -1 when its time step is unknown or not positive; the "LF" and "HF"
// fields are then bounded by fixed limits instead.
float PLIV_DotXform_Nyquist(PLIV_Xform *xf);
