/*
 * Holds one process-wide registry that starts with the defaults of a run without a viewer and is
 * replaced as a whole on installation.
 */
#include "surface/objects/object_registry.h"

#include "runtime/upcall_defaults.h"

PLIV_DO *PLIV_NoObjectVector(int **N_dov) {
  if (N_dov != nullptr) *N_dov = nullptr;
  return nullptr;
}

bool PLIV_ObjectNotAdded(PLIV_DO *, int *, void *, int, int) { return false; }

PLIV_SurfaceObject *PLIV_NoSurfaceFound(PLIV_DO *, int, const char *) { return nullptr; }

namespace {

constexpr PLIV_ObjectRegistry kDefaults = {
    .common = PLIV_NoObjectVector, .add = PLIV_ObjectNotAdded, .find_surface = PLIV_NoSurfaceFound};

constinit PLIV_ObjectRegistry record = kDefaults;

}  // namespace

const PLIV_ObjectRegistry &PLIV_object_registry(void) { return record; }
// Null members fall back to kDefaults, not to whatever was installed before.
void PLIV_install_object_registry(const PLIV_ObjectRegistry &r) { record = ORNU_with_defaults(r, kDefaults); }
