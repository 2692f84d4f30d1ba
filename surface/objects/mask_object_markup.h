// Masks as markup: one group element named "Mask" per mask, with the
// attributes idcode_str, label, mtype, cen, hdim, init_cen, init_hdim,
// init_col, dim, trans, varname (in that order) and Parent_idcode_str when
// the mask has a parent.  Number lists are values written " %f" each.  A
// mask of several shapes also carries "N_obj" and its lists hold every
// shape in turn (3 or 4 values per shape), so nothing is lost on saving.
#pragma once

#include "markup/ni_element.h"
#include "surface/objects/mask_objects.h"

// The element of a mask, appended to group when one is given (the group
// then owns it), else owned by the caller (NI_free_element).  Null for a
// null mask, and after "NULL mtype" for a mask without type.  A mask
// without colours is written white and opaque.
NI_group *PLIV_MDO_to_NIMDO(const PLIV_MaskDO *mdo, NI_group *group);
// A new mask from a "Mask" element: its label (or "Lmsk%d" from a process
// counter), an identifier derived from the label and the stored code
// (which becomes the parent code), its shapes, dim and trans (0 when
// absent), colours, an auxiliary record and its variable name (taken over
// from a registered holder; automatic when absent).  No surface; not
// registered.  Null for a null element or another name, and after a
// message for a type other than "ball", "box", "cube" or "sphere", a bad
// shape count, a multi-shape list of the wrong length, a number that is
// not finite, a negative half-dimension or a colour outside 0 to 1.
PLIV_MaskDO *PLIV_NIMDO_to_MDO(const NI_group *ngr);
