#include "surface/upcalls.h"

#include "surface/colour/interactive_colouring.h"
#include "surface/colour/label_dataset_loading.h"
#include "surface/formats/gifti_surfaces.h"
#include "surface/loading/surface_list_extra_objects.h"

namespace {

// The records start with the members this library answers itself; they
// are constant-initialised, so that routines installing members while the
// program's objects are initialised find them ready.
constinit PLIV_LoadingUpcalls loading_record = [] {
  PLIV_LoadingUpcalls u{};
  u.load_label_dset = PLIV_LoadLabelDsetOntoSO;
  u.load_extra_do = PLIV_LoadSpecExtraObject;
  u.load_dset_onto_SO = PLIV_LoadDsetOntoSO;
  return u;
}();

constinit PLIV_ObjectUpcalls object_record = [] {
  PLIV_ObjectUpcalls u{};
  u.mask_surfaces = {PLIV_mask_box_builder, PLIV_mask_ball_builder};
  u.release.markup_surface = PLIV_FreeOrnuSurfaceForm;
  return u;
}();

}  // namespace

#define PLIV_UPCALL_RECORD(Record, current, install, storage) \
  const Record &current(void) { return storage; }             \
  void install(const Record &record) { storage = record; }

PLIV_UPCALL_RECORD(PLIV_LoadingUpcalls, PLIV_loading_upcalls, PLIV_install_loading_upcalls, loading_record)
PLIV_UPCALL_RECORD(PLIV_ObjectUpcalls, PLIV_object_upcalls, PLIV_install_object_upcalls, object_record)

#undef PLIV_UPCALL_RECORD
