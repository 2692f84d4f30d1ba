// The "Montage" dialog: columns, rows, spacing, border width and colour
// (and, when asked for, the montage type), applied with "Draw" or "Set".
// Internal to the viewer.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/imseq/imseq.h"

// The "Mont" button and the M key: builds and pops up the dialog (nothing
// while another dialog is open, the viewer is not on screen or the view is
// zoomed).
void ISQ_montage_CB(Widget w, XtPointer seq, XtPointer call_data);
// "Quit", "1x1", "Draw", "Set" and the window manager's close.
void ISQ_montage_action_CB(Widget w, XtPointer seq, XtPointer call_data);
// The dialog's controls: 0 across, 1 down, 2 spacing, 3 border, 4 colour,
// 5 type; null when the dialog is closed or the control was not made.
KDX_arrowval *ISQ_montage_control(KDX_imseq *seq, int which);
// Closes the dialog (when open) and releases its records.
void ISQ_close_montage_dialog(KDX_imseq *seq);
