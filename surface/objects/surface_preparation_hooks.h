// The viewer's parts of a surface that the preparation of a surface for
// display asks for: its draw-mask record, its node and face-set selection
// markers, and the viewer settings that show the selection of a small
// surface.  The viewer installs them; a run without a viewer makes none of
// them.
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/objects/surface_object.h"

typedef struct {
  // An empty draw-mask record for a surface (owner id as given).
  // Default: none (null); surfaces get no draw-mask record of their own.
  PLIV_DrawMasks *(*new_draw_masks)(const char *owner_id);
  // Makers of the node and face-set selection markers; *failed set when
  // memory runs out, which fails the preparation.  Default: the surface
  // gets no markers (null), which is not a failure.
  PLIV_SphereMarker *(*alloc_node_marker)(bool *failed);
  PLIV_FaceSetMarker *(*alloc_faceset_marker)(bool *failed);
  // Switches the best-suited viewer's show-selected-node and face-set
  // settings on for SO; false without a viewer.  Default: no viewer.
  bool (*show_selection_for_small_surface)(PLIV_SurfaceObject *SO);
} PLIV_SurfacePreparationHooks;

// The hooks in force; a reference stays valid for the whole run, its
// members change when hooks are installed.
const PLIV_SurfacePreparationHooks &PLIV_surface_preparation_hooks(void);
// Installs a copy of hooks, with the default in each null member.
void PLIV_install_surface_preparation_hooks(const PLIV_SurfacePreparationHooks &hooks);
using PLIV_SurfacePreparationHooksScope =
    ORNU_UpcallScope<PLIV_SurfacePreparationHooks, PLIV_surface_preparation_hooks, PLIV_install_surface_preparation_hooks>;

// The members of a run without a viewer: no draw-mask record, no markers
// (not a failure), no viewer to show the selection in.
PLIV_DrawMasks *PLIV_NoDrawMasks(const char *owner_id);
PLIV_SphereMarker *PLIV_NoNodeMarker(bool *failed);
PLIV_FaceSetMarker *PLIV_NoFaceSetMarker(bool *failed);
bool PLIV_NoViewerToShowSelection(PLIV_SurfaceObject *SO);
