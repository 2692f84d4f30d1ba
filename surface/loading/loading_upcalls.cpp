/*
 * Holds the one record of routines through which surface loading calls upward, filled at first
 * with the defaults for a run without a viewer. Installing overwrites that record in place, so
 * references handed out earlier see the new members.
 */
#include "surface/loading/loading_upcalls.h"

#include "runtime/upcall_defaults.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/label_dataset_loading.h"
#include "surface/loading/surface_list_extra_objects.h"
#include "surface/loading/surface_list_registry_loading.h"

namespace {

// What a run without a viewer does.
bool markers_not_loaded(PLIV_SurfaceObject *, const char *) { return false; }
bool nothing_given(PLIV_SurfaceObject *, PLIV_SurfaceObject *) { return false; }

constexpr PLIV_LoadingUpcalls kDefaults = {
    .prep_add_mappable_SO = PLIV_PrepAddMappableSOWithoutViewer,
    .load_label_dset = PLIV_LoadLabelDsetOntoSO,
    .load_node_marker = markers_not_loaded,
    .mappable_extras = nothing_given,
    .load_extra_do = PLIV_LoadSpecExtraObject,
    .load_dset_onto_SO = PLIV_LoadDsetOntoSO,
    .load_tract_file = PLIV_LoadSpecTractFile,
    .load_mask_file = PLIV_LoadSpecMaskFile,
};

// Constant initialisation makes the record usable before dynamic initialisers of other units run.
constinit PLIV_LoadingUpcalls record = kDefaults;

}  // namespace

const PLIV_LoadingUpcalls &PLIV_loading_upcalls(void) { return record; }
const PLIV_LoadingUpcalls &PLIV_default_loading_upcalls(void) { return kDefaults; }
// Gaps are filled from kDefaults, not from the record in force, so installing a partial record
// resets the other members.
void PLIV_install_loading_upcalls(const PLIV_LoadingUpcalls &r) { record = ORNU_with_defaults(r, kDefaults); }
