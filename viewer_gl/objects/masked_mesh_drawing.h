// Drawing of a surface through its draw patches: the faces touching the
// nodes of its draw mask are drawn as usual, the rest as one or two
// context patches in their own render and transparency modes.  Each patch
// is one glDrawElements over its own triangle list; the GL state is the
// same after the call as before it.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// Draws SO in viewer sv patch by patch (nothing in the pick pass, for a
// surface without patches, or for a hidden or invisible patch), with the
// surface's attached objects after the last patch.  "Failed to prep SO
// patches" when the patches cannot be made.  A surface in line mode is
// drawn with a depth pass first, so that no hidden line shows.
void PLIV_DrawMesh_mask(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
