// The slice numbers and show flags of a volume object's controller: the
// axial, sagittal and coronal slice fields, the volume-render field (its
// number of rendering slices), and the flags that show each set of slices,
// the rendering, its voxel selection and slices following the crosshair.
// Volume-rendering settings are kept here and handed on to the renderer
// through the window operations' volume_render_settings member.
#pragma once

#include "runtime/upcall_scope.h"
#include "viewer/controllers/slice_fields.h"

// What the slice setters need from a slice row's slider.  The drawing
// library installs them; the headless routines the record starts with
// count a slider as not yet on the screen.
typedef struct {
  // False while the slider has no window; otherwise its decimal count
  // (its user data), minimum and maximum.
  bool (*scale_range)(PLIV_TableWidget scale, int *decimals, int *min, int *max);
  // Moves the slider to pos without its callbacks.
  void (*set_scale)(PLIV_TableWidget scale, int pos);
} PLIV_SliceWidgetOps;
// Installs a copy of ops (a null member: the headless routines).
void PLIV_install_slice_widget_ops(const PLIV_SliceWidgetOps &ops);
const PLIV_SliceWidgetOps &PLIV_slice_widget_ops(void);  // the record in force
using PLIV_SliceWidgetOpsScope =
    ORNU_UpcallScope<PLIV_SliceWidgetOps, PLIV_slice_widget_ops, PLIV_install_slice_widget_ops>;

// Sets the slice of variant ("Ax", "Sa", "Co" by their first letter; "VR"
// the render slice count) of ado.  value null: the last slice; caller (by
// its first letter): 'i' adds to the current number, 't' and 's' name the
// field the value came from, null no widget is touched.  Plane slices are
// clamped to 0 .. count-1 (a fraction stays), the render count only below
// at 0.  redisplay: remix and redraw.  0 for a null object or variant.
int PLIV_set_slice(void *ado, const char *variant, const float *value, const char *caller, int redisplay);
// Writes value ("%3s" of its compact form) into the slice-number field of
// variant ('A', 'S', 'C') and keeps a copy in the record.  1, also with
// nothing done while the rows are not built; 0 after "NULL input" (no
// object, variant or controller).
int PLIV_set_slice_label(void *ado, const char *variant, float value);
// Moves the slider of variant to the position of value.  Returns as
// PLIV_set_slice_label.
int PLIV_set_slice_scale(void *ado, const char *variant, float value);
// The slider position of *value (made non-negative; halves round away from
// zero; clamped to the slider's range, *value then becoming the number of
// that end).  0 after "Null ado or no SurfCont", "Null widget" or the
// notice "Slider widget not realized".
int PLIV_SliceVal2ScalePos(void *ado, const char *variant, float *value);
// Sets the montage (mont_count slices mont_step slices apart; null: 1) of
// variant, each clamped to 1 .. the plane's slice count and truncated.
// caller is not used.  0 for a null object or variant.
int PLIV_set_mont(void *ado, const char *variant, const float *mont_count, const float *mont_step, const char *caller,
                  int redisplay);
// The text of a slice-number field: "%-4d" of the slice, the compact
// three-character form for mm, the compact form and the unit for p, q, %.
void PLIV_SliceF_Text(const PLIV_SLICE_FIELD *SF, char *buf, int n);
// Writes that text into the record's slice-number field.
void PLIV_SliceF_SetString(PLIV_SLICE_FIELD *SF);
// A typed slice number of SF (Enter, or the pointer leaving the field):
// blank text is ignored; a number with its unit that differs from the one
// held is stored and shown, then applied through PLIV_set_slice (clamped,
// slider following, redrawn); anything but one number rings the bell, logs
// "Bad value in text field", rewrites the field and applies the held
// number.  True when the slice number was applied.
bool PLIV_SliceF_SliceTyped(PLIV_SLICE_FIELD *SF, const char *text);
// A typed montage "N:S" (S 1 when absent).  A part that is not one number
// rings the bell, logs "Bad value in text field" and falls back to the
// held count or spacing.  A changed montage is stored and applied through
// PLIV_set_mont.  True when PLIV_set_mont ran.
bool PLIV_SliceF_MontTyped(PLIV_SLICE_FIELD *SF, const char *text);
// Moves the three slices of a volume object to the voxel of element 0 that
// holds the point xyz (mm), without redrawing.  False without an element
// or a known orientation.  A null object serves every volume object whose
// slices follow the cross hair (true when one moved).
bool PLIV_VO_set_slices_XYZ(void *ado, const float xyz[3]);
// Sets one show flag: "Ax", "Sa", "Co", "Vr", "Sel" or "AtXYZ" (whole).
// Redraws when a drawing flag changed ("Sel" never); "AtXYZ" switched on
// first moves the slices to the crosshair of a viewer showing the object.  0 after "NULL input"
// (no volume record or controller) or "And what is variant %s for?".
int PLIV_SetShowSlice(void *ado, const char *variant, int on);
// The text of the render-count field ("%-4d"; the compact form for mm).
void PLIV_VrF_CountText(const PLIV_VR_FIELD *VrF, char *buf, int n);
// A typed render count: blank text is ignored; a number (with its unit)
// differing from the one held is applied through PLIV_set_slice ("VR");
// text without a number rings the bell and logs "Bad value in text field".
// True when the count changed.
bool PLIV_VrF_CountTyped(void *ado, PLIV_VR_FIELD *VrF, const char *text);
