// The arrangement of two hemispheres side by side and their prying apart:
// which one the viewer shows on the left, whether prying applies, the
// arrangement and prying transforms of the two surfaces, and resetting them.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// Side names: -1 "side_error", 0 "no_side", 1 "LR", 2 "L", 3 "R";
// "BadNewsCandidate" for any other code.  The reverse gives 0 for null or
// "no_side" and -1 for unknown names.
const char *PLIV_Side_Code2Name(int code);
int PLIV_Side_Name2Code(const char *name);

// 1 when the left one of SO1 and SO2 (sides 2 and 3 in either order) is
// shown left of the right one in sv, 0 when right of it, -1 when it cannot
// tell (null input, other sides, missing domain parents with use_parents).
int PLIV_LeftShownOnLeft(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO1, PLIV_SurfaceObject *SO2, int use_parents,
                         int apply_xform);
// 0 when sv's registered surfaces are not one left and one right
// hemisphere (or ROIs are being drawn); 2 when they may be pried and the
// left is shown on the left (or undetermined), -2 when on the right.
// regso (room for every registered object) gets the registered surfaces'
// object indices, the pair first.
int PLIV_AllowPrying(PLIV_SurfaceViewer *sv, int *regso);
// Computes and applies the arrangement ("VisX0") or prying ("VisX")
// transforms of the hemisphere pair SO1, SO2 in viewer sv.  False after a
// message on swapped coordinates, a failed transform, a bad pry axis or
// name.
bool PLIV_ComputeVisX(PLIV_SurfaceObject *SO1, PLIV_SurfaceObject *SO2, PLIV_SurfaceViewer *sv, const char *which,
                      int recompute_norm);
// One pry step: values (pixels of mouse motion with units null or "m...",
// else angles) set the pry angles of the current view (clamped to -90..90
// and 0..150) and the pair is transformed again.  True when prying does
// not apply; false for a null viewer or a failed transform.
bool PLIV_ApplyPrying(PLIV_SurfaceViewer *sv, const float values[3], const char *units, int recompute_norm);
// Sets the pry angles of sv (every viewer for null) back to zero and
// undoes the prying, redrawing the viewer.  False after a failed transform.
bool PLIV_ResetPrying(PLIV_SurfaceViewer *sv);
