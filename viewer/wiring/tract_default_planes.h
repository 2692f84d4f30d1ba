// The three colour planes a tract object gets when it is made: one colour
// per bundle, one per tract (its direction at the middle) and one per
// point (the direction of the segment that reaches it).
#pragma once

#include "surface/objects/tract_objects.h"

// Makes, in that order, the planes "<label>_BUN" (bundles), "<label>_MID"
// (tracts) and "<label>_LOC" (points) of TDO, the label without its file
// extension; a plane of that name already there is left alone ("Overlay
// %s exists, nothing was done.").  The controller's current plane, when
// it has none, becomes the last plane made.  False, with the planes made
// before kept, after "You give me nothing you get nothing for %s, %d" for
// a level without data or "Failed to fetch or create overlay pointer.".
bool PLIV_TDO_DefaultOverlays(PLIV_TractDO *TDO);

// Installs it as the tract objects' default planes.
void PLIV_install_tract_default_planes(void);
