// The volume-render row of a volume controller: the label, the field with
// the number of rendering slices, the toggles "v" (show the rendering) and
// "s" (voxel selection on it), and the callback of the controller's
// "Slices At +" toggle.  The count lives in the controller's render field
// (viewer/controllers/slice_fields.h) and reaches the renderer through the
// slice setter; this row draws nothing itself.
#pragma once

#include <X11/Intrinsic.h>

#include "viewer/controllers/slice_fields.h"

// Builds the row for the volume object ado into parent, managed, filling
// VrF.  n_slices (the volume's largest size) is kept; a count not set yet
// becomes the volume's largest size, or 150 when that is not positive.
// hint and help (either may be null) register the label, the field and
// the toggles.  Nothing is built after "NULL parent", "NULL ado", "No
// VSaux" or "NULL VrF".
void PLIV_CreateVrFields(Widget parent, const char *title, const char *hint, const char *help, int n_slices, void *ado,
                         PLIV_TableNewValueCallback on_new_value, void *on_new_value_data, PLIV_VR_FIELD *VrF);

// The volume controller's row "Ns" into parent (the row-column of its
// "Volume Rendering Controls" frame), for the render field of ado's
// controller.
void PLIV_CreateVolumeRenderRow(Widget parent, void *ado);

// Enter in the count field (client data: the record), and the same when
// the pointer leaves it.
void PLIV_VrF_cb_N_slc_change(Widget w, XtPointer VrF, XtPointer call_data);
void PLIV_leave_NslcField(Widget w, XtPointer VrF, XEvent *ev, Boolean *continue_to_dispatch);
// Writes the record's count into its field.
void PLIV_VrF_SetNslcString(PLIV_VR_FIELD *VrF);
// Toggles "v", "s" and "Slices At +" (client data: the volume object).
void PLIV_cb_ShowVrF_toggled(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_VrSelect_toggled(Widget w, XtPointer ado, XtPointer call_data);
void PLIV_cb_VSliceAtXYZ_toggled(Widget w, XtPointer ado, XtPointer call_data);
