// Changes to registered masks and their variable names.  Every change the
// mask table, a dropped pick or a linked program asks for goes through
// PLIV_MDO_New_Params, which applies them in a fixed order and rebuilds the
// surface once.  Variable names are the letters 'a' to 'z', unique among
// the registered masks; mask expressions name masks by them.
//
// The registered masks live in the viewer's object vector, which this
// library cannot see: the viewer installs PLIV_object_upcalls().registered_mask.
// Without it no mask counts as registered.
#pragma once

#include "surface/objects/mask_objects.h"

// Applies the given changes: centre, half-dimensions (3 floats), colour (4
// floats), label, type (null leaves each), alpha and dimming factor (< 0
// leave them) and transparency mode (outside 0..17 leaves it), then
// rebuilds the surface when anything but the label (or the centre of a
// "surf" mask) changed.  1 when done; -1 for a null mask, nothing to do or
// a failed rebuild (changes stay applied); -2, with nothing changed, for a
// type the surfaces cannot draw or half-dimensions on such a type.
int PLIV_MDO_New_Params(PLIV_MaskDO *mdo, const float *cen, const float *hdim, const float *col, const char *label,
                        const char *mtype, float alpha, float dim_fac, int trans);
// True when the text is "box" or "cube" (letter case ignored) or holds
// "sphere" or "ball" as written ("my ball" passes; only the four plain
// names can be drawn, so another passing type fails the rebuild).  False
// for null.
bool PLIV_is_mask_type_ok(const char *mtype);
// Gives the mask the first letter of name, taking it over from the
// registered mask that holds it (which then gets an automatic name); with
// a null name, the first letter 'a'..'y' no registered mask uses (none
// when all are taken).  False, with "Bad variable name %s" and nothing
// changed, when the first letter is not 'a'..'z'.
bool PLIV_MDO_SetVarName(PLIV_MaskDO *mdo, const char *name);
// The first registered mask whose name is the first character of name;
// null for none or a null name.
PLIV_MaskDO *PLIV_MDO_GetVar(const char *name);
// True when the text is exactly one letter 'a'..'z'.
bool PLIV_is_single_lowercase_letter(const char *s);
// False for null and for a text that holds both "sphere" and "ball"; true
// otherwise.
bool PLIV_is_box_mask_type(const char *s);
