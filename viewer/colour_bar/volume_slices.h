// The slice numbers and show flags of a volume object's controller: the
// axial, sagittal and coronal slice fields, the volume-render field (its
// number of rendering slices), and the flags that show each set of slices,
// the rendering, its voxel selection and slices following the crosshair.
// Volume-rendering settings are kept here and handed on to the renderer
// through the window operations' volume_render_settings member.
#pragma once

#include "viewer/controllers/slice_fields.h"

// Sets the slice of variant ("Ax", "Sa", "Co" by their first letter; "VR"
// the render slice count) of ado.  value null: the last slice; caller (by
// its first letter): 'i' adds to the current number, 't' and 's' name the
// field the value came from, null no widget is touched.  Plane slices are
// clamped to 0 .. count-1 (a fraction stays), the render count only below
// at 0.  redisplay: remix and redraw.  0 for a null object or variant.
int PLIV_set_slice(void *ado, const char *variant, const float *value, const char *caller, int redisplay);
// Sets one show flag: "Ax", "Sa", "Co", "Vr", "Sel" or "AtXYZ" (whole).
// Redraws when a drawing flag changed ("Sel" never).  0 after "NULL input"
// (no volume record or controller) or "And what is variant %s for?".
int PLIV_SetShowSlice(void *ado, const char *variant, int on);
// The text of the render-count field ("%-4d"; the compact form for mm).
void PLIV_VrF_CountText(const PLIV_VR_FIELD *VrF, char *buf, int n);
// A typed render count: blank text is ignored; a number (with its unit)
// differing from the one held is applied through PLIV_set_slice ("VR");
// text without a number rings the bell and logs "Bad value in text field".
// True when the count changed.
bool PLIV_VrF_CountTyped(void *ado, PLIV_VR_FIELD *VrF, const char *text);
