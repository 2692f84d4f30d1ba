// The text object that shows the label at a viewer's cross hair, centred
// at the top of the viewer.
#pragma once

#include "surface/objects/markup_objects.h"
#include "viewer/surface_viewer.h"

// Label of the cross-hair text objects.
#define PLIV_XHAIR_LABEL_NAME "AHorseWithNoName"

// A new screen-fixed text object showing label (top, centred, shadowed, in
// the font of PLIV_CrossHairLabelFont, coloured as the inverse of the
// viewer's background; 0.2, 0.5, 1.0 without viewer).  With a viewer it is
// added to the object vector and registered with the viewer, replacing the
// viewer's earlier cross-hair label (one label per viewer); null after a
// message when it cannot be added or registered.  Without viewer the caller
// owns it.
PLIV_NIDO *PLIV_NodeLabelToTextNIDO(const char *label, PLIV_SurfaceViewer *sv);
