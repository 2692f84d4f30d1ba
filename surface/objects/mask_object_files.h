// Masks from texts and files.  A symmetric-mask text such as
// "sphere(0, 0, 0; 20, 20, 20)" names one shape: a ball when "sph" occurs
// in it, a box ("cube") when "box" does (letter case ignored, "box" first),
// with 6 numbers (centre, half-dimensions), 4 (centre, one half-dimension),
// 3 (half-dimensions at the origin), 1 (one half-dimension at the origin)
// or any other count (half-dimensions 20 at the origin).  A mask file is a
// 1-D numeric table with one shape per row and 4, 6, 7 or 9 columns:
//   xc yc zc sz | Xc Yc Zc Xsz Ysz Zsz | xc yc zc sz R G B |
//   Xc Yc Zc Xsz Ysz Zsz R G B
// sizes being full edge lengths (half of them are stored); its type comes
// from its base name ("box", "sph") or from a "#mask-box" or
// "#mask-sphere" comment within its first 100 characters.
#pragma once

#include "surface/objects/mask_objects.h"

// The mask of a symmetric-mask text: one shape, dim 1, white, an automatic
// variable name, an auxiliary record, no surface (the caller builds it and
// registers the mask).  mtype_out (at least 5 bytes) receives "cube",
// "ball" or "" in any case.  Null when the text names no type, after a
// message for a null text or a negative size, and always when test is set
// (then only mtype_out is filled).
PLIV_MaskDO *PLIV_SymMaskDO(const char *text, char *mtype_out, const char *label, int test);
// True when the text names a box or ball as a symmetric-mask text does;
// the type goes to mtype_out (null: an internal buffer).
bool PLIV_isSymMaskDO(const char *text, char *mtype_out);
// The type of a text or mask file into mtype_out ("cube" or "ball"): from
// the words of the text's base name, else from the keyword comment of the
// file.  False, after a message, when neither tells.
bool PLIV_Guess_Str_MaskDO_Type(const char *name, char *mtype_out);
// The mask of a mask file (one shape per row, label the name as passed,
// identifier code from the name and parent code, an auxiliary record and
// an automatic variable name, no surface), or null after a message: no
// type, an unreadable or empty table, a column count other than 4, 6, 7 or
// 9, a value that is not finite, a negative size or a colour outside 0..1.
PLIV_MaskDO *PLIV_ReadMaskDO(const char *fname, const char *parent_idcode);
