// The display options of a viewer and the "Display Options" panel that
// edits them: orientation, overlay, range mode, aspect, save kinds, image
// filters, complex display, and the caller's projection and transform
// functions.  Internal to the viewer.
#pragma once

#include <X11/Intrinsic.h>

#include "widgets/imseq/imseq.h"

// The "Disp" button: builds and pops up the panel (nothing while another
// dialog is open or the viewer is not on screen).
void ISQ_but_disp_CB(Widget w, XtPointer seq, XtPointer call_data);
// With set true: reads the panel into the options; true when the image
// must be rebuilt.  With set false: loads the panel from the options.
// False, doing nothing, unless the panel is open.
Boolean ISQ_disp_options(KDX_imseq *seq, int set);
// Toggles, "Reset", "Done" and the window manager's close of the panel.
void ISQ_disp_act_CB(Widget w, XtPointer seq, XtPointer call_data);
// The "Project"/"Slab +-" and "Tran 0D"/"Tran 2D" menus.
void ISQ_slice_proj_CB(KDX_arrowval *av, void *seq);
void ISQ_transform_CB(KDX_arrowval *av, void *seq);
// Menu texts: "-none-" or the function's label; "No", "Yes", "Inv".
const char *ISQ_funclist_label(KDX_arrowval *av, void *funcs);
const char *ISQ_surfgraph_label(KDX_arrowval *av, void *unused);
// Moves the dialog beside the main window, on screen.
void ISQ_place_widget(Widget main_widget, Widget dialog);
// The position ISQ_place_widget gives a dialog (before the monitor fit).
void ISQ_dialog_position(int main_x, int main_y, int main_w, int main_h, int dialog_w, int dialog_h, int screen_w,
                         int screen_h, int *x, int *y);
// Closes the panel (when open) and releases its records.
void ISQ_close_disp_panel(KDX_imseq *seq);
// The panel's button box i (0..8), or null.
KDX_bbox *ISQ_disp_box(KDX_imseq *seq, int i);
// The panel's "Tran 0D" (dims 0) or "Tran 2D" (dims 2) menu, or null.
KDX_arrowval *ISQ_disp_transform_menu(KDX_imseq *seq, int dims);
// The panel's "RowGraphs" (which 0) or "SurfGraph" (which 1) menu, or null.
KDX_arrowval *ISQ_disp_graph_menu(KDX_imseq *seq, int which);
