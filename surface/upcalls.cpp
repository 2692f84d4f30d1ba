#include "surface/upcalls.h"

#include "surface/formats/gifti_surfaces.h"

namespace {

// The records start with the members this library answers itself; they
// are constant-initialised, so that routines installing members while the
// program's objects are initialised find them ready.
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

PLIV_UPCALL_RECORD(PLIV_ObjectUpcalls, PLIV_object_upcalls, PLIV_install_object_upcalls, object_record)

#undef PLIV_UPCALL_RECORD
