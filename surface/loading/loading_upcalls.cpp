#include "surface/loading/loading_upcalls.h"

#include "runtime/upcall_record.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/label_dataset_loading.h"
#include "surface/loading/surface_list_extra_objects.h"
#include "surface/loading/surface_list_registry_loading.h"

namespace {

// What a run without a viewer does.
PLIV_DrawMasks *no_draw_masks(const char *) { return nullptr; }
PLIV_SphereMarker *no_node_marker(bool *) { return nullptr; }
PLIV_FaceSetMarker *no_faceset_marker(bool *) { return nullptr; }
bool no_viewer_to_show(PLIV_SurfaceObject *) { return false; }
bool markers_not_loaded(PLIV_SurfaceObject *, const char *) { return false; }
bool nothing_given(PLIV_SurfaceObject *, PLIV_SurfaceObject *) { return false; }
PLIV_DO *no_common_vector(int **N_dov) {
  if (N_dov != nullptr) *N_dov = nullptr;
  return nullptr;
}
bool not_added(PLIV_DO *, int *, void *, int, int) { return false; }
PLIV_SurfaceObject *no_surface_found(PLIV_DO *, int, const char *) { return nullptr; }

constexpr PLIV_LoadingUpcalls kDefaults = {
    .new_draw_masks = no_draw_masks,
    .alloc_node_marker = no_node_marker,
    .alloc_faceset_marker = no_faceset_marker,
    .show_selection_for_small_surface = no_viewer_to_show,
    .prep_add_mappable_SO = PLIV_PrepAddMappableSOWithoutViewer,
    .load_label_dset = PLIV_LoadLabelDsetOntoSO,
    .load_node_marker = markers_not_loaded,
    .mappable_extras = nothing_given,
    .load_extra_do = PLIV_LoadSpecExtraObject,
    .load_dset_onto_SO = PLIV_LoadDsetOntoSO,
    .registry = {.common = no_common_vector, .add = not_added, .find_surface = no_surface_found},
    .load_tract_file = PLIV_LoadSpecTractFile,
    .load_mask_file = PLIV_LoadSpecMaskFile,
};

constinit ORNU_UpcallRecord<PLIV_LoadingUpcalls> record{kDefaults};

}  // namespace

const PLIV_LoadingUpcalls &PLIV_loading_upcalls(void) { return record.current(); }
const PLIV_LoadingUpcalls &PLIV_default_loading_upcalls(void) { return record.defaults(); }
void PLIV_install_loading_upcalls(const PLIV_LoadingUpcalls &r) { record.install(r); }
