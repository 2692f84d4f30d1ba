// Services of the common displayable-object vector that the surface
// library reaches through its upcalls: the i-th registered surface, a
// visit of every colour plane, sharing a new surface plane with related
// surfaces, the new-geometry flag of the viewers, a viewer's colour list
// and the registered masks.  All work without a window; PLIV_viewer_install_headless_hooks
// installs them.
#pragma once

#include "surface/colour/overlay_record.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/surface_object.h"

// The i-th surface of PLIVg_DOv, in vector order; null past the end or for
// a negative i.
PLIV_SurfaceObject *PLIV_RegisteredSurface(int i);

// The i-th mask object of PLIVg_DOv in vector order (null past the end).
PLIV_MaskDO *PLIV_RegisteredMask(int i);

// Calls visit(plane, data) once for every distinct colour plane of every
// object of PLIVg_DOv (surfaces' own planes, and those that the object
// plane lookup gives for other kinds).  A null visit does nothing.
void PLIV_VisitAllOverlays(void (*visit)(PLIV_OVERLAYS *, void *), void *data);

// Hands the plane Sover, just added to SO, to every other surface of
// dov[0..N_dov-1] related to SO (level 1; level 2 when
// PLIV_ShareGrandChildrenOverlays is yes, after a warning) that holds no
// plane of the same name and fewer than PLIV_MAX_PLANES_PER_OBJECT planes;
// each receiving surface links the plane (N_links + 1).
void PLIV_ShareOverlayWithRelated(void *SO, PLIV_OVERLAYS *Sover, void *dov, int N_dov);

// Sets the new-geometry flag of every open, unhidden viewer that has SO
// registered among the surfaces of its current group, so that its next
// redisplay recomputes the view.  A null SO does nothing.
void PLIV_MarkNewGeometry(PLIV_SurfaceObject *SO);

// Switches the show-selected-node and show-selected-face-set settings on in
// the viewer best suited to show SO (else the first viewer), for a small
// surface being prepared; false without viewers.
bool PLIV_ShowSelectionForSmallSurface(PLIV_SurfaceObject *SO);

// The colour list (4 floats per node) of the object idcode in viewer sv
// (a PLIV_SurfaceViewer), or null.
const float *PLIV_ViewerColourList(void *sv, const char *idcode);

// Installs the routines above in the surface library's upcall table, and
// the colour-list sizes of volumes, tracts, masks and CIFTI domains (a
// colour per datum).
void PLIV_install_object_vector_services(void);
