/*
 * Holds one process-wide hook record that starts with the no-viewer functions and is replaced as a
 * whole on each install, null members being filled from kDefaults.
 */
#include "surface/objects/surface_preparation_hooks.h"

#include "runtime/upcall_defaults.h"

PLIV_DrawMasks *PLIV_NoDrawMasks(const char *) { return nullptr; }
PLIV_SphereMarker *PLIV_NoNodeMarker(bool *) { return nullptr; }
PLIV_FaceSetMarker *PLIV_NoFaceSetMarker(bool *) { return nullptr; }
bool PLIV_NoViewerToShowSelection(PLIV_SurfaceObject *) { return false; }

namespace {

constexpr PLIV_SurfacePreparationHooks kDefaults = {
    .new_draw_masks = PLIV_NoDrawMasks,
    .alloc_node_marker = PLIV_NoNodeMarker,
    .alloc_faceset_marker = PLIV_NoFaceSetMarker,
    .show_selection_for_small_surface = PLIV_NoViewerToShowSelection,
};

// constinit sets this before any dynamic initialiser runs, so hooks installed during static
// start-up are not overwritten later.
constinit PLIV_SurfacePreparationHooks record = kDefaults;

}  // namespace

const PLIV_SurfacePreparationHooks &PLIV_surface_preparation_hooks(void) { return record; }
void PLIV_install_surface_preparation_hooks(const PLIV_SurfacePreparationHooks &h) {
  record = ORNU_with_defaults(h, kDefaults);
}
