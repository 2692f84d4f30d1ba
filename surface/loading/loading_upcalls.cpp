#include "surface/loading/loading_upcalls.h"

#include "runtime/upcall_record.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/label_dataset_loading.h"
#include "surface/loading/surface_list_extra_objects.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/objects/object_registry.h"
#include "surface/objects/surface_preparation_hooks.h"

namespace {

// What a run without a viewer does.
bool markers_not_loaded(PLIV_SurfaceObject *, const char *) { return false; }
bool nothing_given(PLIV_SurfaceObject *, PLIV_SurfaceObject *) { return false; }

constexpr PLIV_LoadingUpcalls kDefaults = {
    .new_draw_masks = PLIV_NoDrawMasks,
    .alloc_node_marker = PLIV_NoNodeMarker,
    .alloc_faceset_marker = PLIV_NoFaceSetMarker,
    .show_selection_for_small_surface = PLIV_NoViewerToShowSelection,
    .prep_add_mappable_SO = PLIV_PrepAddMappableSOWithoutViewer,
    .load_label_dset = PLIV_LoadLabelDsetOntoSO,
    .load_node_marker = markers_not_loaded,
    .mappable_extras = nothing_given,
    .load_extra_do = PLIV_LoadSpecExtraObject,
    .load_dset_onto_SO = PLIV_LoadDsetOntoSO,
    .registry = {.common = PLIV_NoObjectVector, .add = PLIV_ObjectNotAdded, .find_surface = PLIV_NoSurfaceFound},
    .load_tract_file = PLIV_LoadSpecTractFile,
    .load_mask_file = PLIV_LoadSpecMaskFile,
};

constinit ORNU_UpcallRecord<PLIV_LoadingUpcalls> record{kDefaults};

}  // namespace

const PLIV_LoadingUpcalls &PLIV_loading_upcalls(void) { return record.current(); }
const PLIV_LoadingUpcalls &PLIV_default_loading_upcalls(void) { return record.defaults(); }
void PLIV_install_loading_upcalls(const PLIV_LoadingUpcalls &r) {
  record.install(r);
  // the parts below loading read the registry and the surface preparation's
  // hooks where the objects live
  const PLIV_LoadingUpcalls &u = record.current();
  PLIV_install_object_registry(u.registry);
  PLIV_install_surface_preparation_hooks({.new_draw_masks = u.new_draw_masks,
                                          .alloc_node_marker = u.alloc_node_marker,
                                          .alloc_faceset_marker = u.alloc_faceset_marker,
                                          .show_selection_for_small_surface = u.show_selection_for_small_surface});
}
