// The chain of visual transforms of one surface (the Xchain of a
// PLIV_VisXform, surface/objects/visual_transforms.h): finding a transform by its
// label, making it at a chosen place in the chain, and applying the whole
// chain to a list of points, forward (head to tail) or undone (tail to
// head).  Callers keep the labels "Arrange_At_Load" (end of VisX0),
// "CoordBias" (before "Prying" in VisX) and "Prying" (after "CoordBias").
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/visual_transforms.h"

// The transform kinds under their chain names (same codes as
// PLIV_VisXdatumType).
enum {
  PLIV_XF_IDENTITY = ID,
  PLIV_XF_TRANSLATION = SHIFT,
  PLIV_XF_AFFINE = AFFINE,
  PLIV_XF_DISPLACEMENT = DISP
};

// The first element, from the head, whose datum has exactly this label;
// null when there is none or the chain is empty.  Null label or chain: an
// error "NULL label or NULL list" and null.  The element belongs to the
// chain.
DListElmt *PLIV_Fetch_VisX_Element(const char *label, DList *dl);

// The datum labelled `label` in the chain.  With add 0 only looks (null
// when missing).  With add 1 or -1 a missing datum is made
// (PLIV_NewVisXdatum, an identity for the caller to fill) and linked after
// (1) or before (-1) the element labelled ref_label, or at the end (1) or
// start (-1) of the chain when ref_label is null or not in the chain.  An
// existing datum is returned as it is, whatever add is.  The datum belongs
// to the chain.  Null after an error for a null label or chain, and for
// any other add ("Bad add=%d"; nothing is made or linked).
PLIV_VisXdatum *PLIV_Fetch_VisX_Datum(const char *label, DList *dl, int add, const char *ref_label);

// Applies the chain to N points of three floats each, in place: forward
// from head to tail, or (inv nonzero) each transform undone from tail to
// head.  Translations add (subtract) the last column of Xform, affine
// transforms apply Xform (its inverse), displacements add (subtract) dxyz.
// False after an error for a null chain or points, an empty chain or a
// negative count; false without a message for a displacement without
// offsets or an unknown kind, the points then holding the transforms done
// before it.
bool PLIV_Apply_VisX_Chain(float *xyz, int N, DList *dl, int inv);
