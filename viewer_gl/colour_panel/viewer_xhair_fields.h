// The cross-hair fields as the viewers refresh them: the viewer's
// cross-hair coordinates and the label drawn at the cross-hair.
#pragma once

// The viewer records come before the X headers (their macros clash).
#include "viewer/surface_viewer.h"

// The viewer's cross-hair coordinates in the coordinate field of every
// selectable object's controller that shows it, then its label.
bool PLIV_UpdateXhairField(PLIV_SurfaceViewer *sv);
// Hands the label at the viewer's cross-hair (empty when labels are off)
// to PLIV_show_xhair_label; false without cross-hair or object.
bool PLIV_UpdateCrossHairNodeLabelField(PLIV_SurfaceViewer *sv);
// Shows a cross-hair label in a viewer: installed by the viewer's text
// objects; until then labels are not drawn.
extern void (*PLIV_show_xhair_label)(PLIV_SurfaceViewer *sv, const char *label);
