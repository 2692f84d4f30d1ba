// The slice rows of a volume controller: per slice direction ("Ax", "Sa",
// "Co") a row with its title, a slider choosing the slice, a text field
// with the slice number, one with the montage "N:S" and a toggle showing
// or hiding the direction's slices.  The rows keep their numbers in the
// controller's slice records (viewer/controllers/slice_fields.h); the
// setters that keep records, widgets and drawing in step are the headless
// ones of viewer/colour_bar/volume_slices.h, whose slider operations
// PLIV_install_slice_widget_wiring supplies.
#pragma once

#include <X11/Intrinsic.h>

#include "viewer/controllers/slice_fields.h"

// Builds the row of variant ("Ax", "Sa" or "Co") for the volume object ado
// into parent, managed, filling SF (which keeps its numbers: the widgets
// show them).  title null: the variant.  count: the slices of the plane,
// the slider's maximum.  hint and help (either may be null) go to the
// label and the two text fields.  Nothing is built after "NULL parent",
// "NULL ado", "No VSaux", "NULL SF", "Bad var format" or "Bad var %s".
void PLIV_CreateSliceFields(Widget parent, const char *title, const char *hint, const char *help, int count,
                            const char *variant, void *ado, PLIV_TableNewValueCallback on_new_value,
                            void *on_new_value_data, PLIV_SLICE_FIELD *SF);

// The volume controller's three rows, "Ax", "Sa" and "Co" top to bottom,
// into parent (the row-column of its "Slice Controls" frame), with their
// hints and help, for the slice records of ado's controller.
void PLIV_CreateVolumeSliceRows(Widget parent, void *ado);

// Slider callbacks (client data: the object): value changed brings the
// text field in step, a drag step only the record and the drawing.
void PLIV_cb_set_Ax_slice(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_set_Sa_slice(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_set_Co_slice(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_set_Ax_slice_label(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_set_Sa_slice_label(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_set_Co_slice_label(Widget w, XtPointer ado, XtPointer call_data);
// Enter in the slice-number and montage fields (client data: the record),
// and the same when the pointer leaves them.
void PLIV_SliceF_cb_label_change(Widget w, XtPointer SF, XtPointer call_data);
void PLIV_leave_SliceField(Widget w, XtPointer SF, XEvent *ev, Boolean *continue_to_dispatch);
void PLIV_SliceF_cb_mont_change(Widget w, XtPointer SF, XtPointer call_data);
void PLIV_leave_MontField(Widget w, XtPointer SF, XEvent *ev, Boolean *continue_to_dispatch);
// Show toggles (client data: the object).
void PLIV_cb_ShowAxSlice_toggled(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_ShowSaSlice_toggled(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_ShowCoSlice_toggled(Widget w, XtPointer ado, XtPointer call_data);

// Installs the slider operations of the slice setters.
void PLIV_install_slice_widget_wiring(void);
