// The cross-hair fields as the viewers refresh them: the viewer's
// cross-hair coordinates and the label drawn at the cross-hair.
#pragma once

// The viewer records come before the X headers (their macros clash).
#include "viewer/surface_viewer.h"

// The viewer's cross-hair coordinates in the coordinate field of every
// selectable object's controller that shows it, then its label.
bool PLIV_UpdateXhairField(PLIV_SurfaceViewer *sv);
// Shows the label at the viewer's cross-hair (empty when labels are off)
// as the viewer's cross-hair text object; false without cross-hair or
// object.
bool PLIV_UpdateCrossHairNodeLabelField(PLIV_SurfaceViewer *sv);
