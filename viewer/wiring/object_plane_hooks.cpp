/*
 * Routes plane lookup and append for objects to the viewer's accessors, replacing two entries of
 * the colour record and keeping the others.
 */
#include "viewer/wiring/object_plane_hooks.h"

#include "surface/colour/colour_upcalls.h"
#include "viewer/objects/object_accessors.h"

namespace {

bool append_plane(void *ado, PLIV_OVERLAYS *plane) { return PLIV_ADO_Append_Overlay(ado, &plane); }

}  // namespace

void PLIV_install_object_plane_hooks(void) {
  PLIV_ColourUpcalls u = PLIV_colour_upcalls();
  u.object_overlays = PLIV_ADO_Overlays;
  u.append_object_overlay = append_plane;
  PLIV_install_colour_upcalls(u);
}
