/*
 * Lets the plane-cut code add an object to the common vector and then register it with a viewer.
 */
#include "viewer/wiring/object_registry_hooks.h"

#include "surface/geometry/geometry_upcalls.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"

namespace {

bool add_to_common_vector(void *object, int do_type, int coord_type) {
  return PLIVg_DOv != nullptr && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, object, do_type, coord_type);
}

// Works on the vector's last entry, so it must directly follow the add: with 5 objects, index 4 is
// registered.
bool register_last_with_viewer(void *sv) {
  return sv != nullptr && PLIVg_N_DOv > 0 && PLIV_RegisterDO(PLIVg_N_DOv - 1, static_cast<PLIV_SurfaceViewer *>(sv));
}

}  // namespace

void PLIV_install_object_registry_hooks(void) {
  PLIV_GeometryUpcalls u = PLIV_geometry_upcalls();
  u.plane_intersection.add_do = add_to_common_vector;
  u.plane_intersection.register_last = register_last_with_viewer;
  PLIV_install_geometry_upcalls(u);
}
