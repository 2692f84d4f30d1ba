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

// PLIV_Fetch_VisX_Element and PLIV_Fetch_VisX_Datum are in
// surface/objects/visual_transforms.h, for the colour planes' bias too.

// Applies the chain to N points of three floats each, in place: forward
// from head to tail, or (inv nonzero) each transform undone from tail to
// head.  Translations add (subtract) the last column of Xform, affine
// transforms apply Xform (its inverse), displacements add (subtract) dxyz.
// False after an error for a null chain or points, an empty chain or a
// negative count; false without a message for a displacement without
// offsets or an unknown kind, the points then holding the transforms done
// before it.
bool PLIV_Apply_VisX_Chain(float *xyz, int N, DList *dl, int inv);
