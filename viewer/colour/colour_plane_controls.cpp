/*
 * Keeps one process-wide record of controller routines, which starts as the headless set so that
 * callers can call through it without testing for null. Installing replaces the whole record, with
 * gaps filled from the headless set, and the accessor returns a reference to that same record, so
 * a reference taken earlier sees a later installation.
 */
#include "viewer/colour/colour_plane_controls.h"

#include "runtime/upcall_defaults.h"
#include "viewer/objects/object_controller.h"

namespace {

void no_window(PLIV_SurfaceObject *, PLIV_OVERLAYS *) {}
int no_shell(void *, PLIV_OVERLAYS *) { return 0; }
bool no_shells(void *) { return true; }
void no_list(void *) {}
bool no_column_menus(void *) { return false; }
int no_fields(void *) { return 0; }

constexpr PLIV_ColourPlaneControls kHeadless = {
    .init_colour_plane_window = no_window,
    .init_colour_plane_shell = no_shell,
    .update_colour_plane_shells = no_shells,
    .refresh_dset_list = no_list,
    .refresh_column_lists = no_column_menus,
    .refresh_node_val_field = no_fields,
};
PLIV_ColourPlaneControls g_controls = kHeadless;

}  // namespace

void PLIV_install_colour_plane_controls(const PLIV_ColourPlaneControls &controls) {
  g_controls = ORNU_with_defaults(controls, kHeadless);
}

const PLIV_ColourPlaneControls &PLIV_colour_plane_controls(void) { return g_controls; }

void PLIV_RefreshShownDsetList(void *ado) {
  if (PLIV_surf_cont_parts().dset_list_shown(ado)) g_controls.refresh_dset_list(ado);
}
