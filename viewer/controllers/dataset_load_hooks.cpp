/*
 * Connects the dataset loader and the controller records to viewer functions through tables of
 * function pointers. PLIV_install_dataset_load_hooks fills the entries, and the loader's query for
 * the other hemisphere then reaches the viewer's global object list by way of
 * contralateral_surface.
 */
#include "viewer/controllers/dataset_load_hooks.h"

#include "surface/colour/colour_upcalls.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/controllers/remix.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"

namespace {

// A surface outside any group has no other hemisphere to look for.
PLIV_SurfaceObject *contralateral_surface(PLIV_SurfaceObject *SO) {
  if (SO == nullptr || SO->Group == nullptr || PLIVg_DOv == nullptr) return nullptr;
  return PLIV_Contralateral_SO(SO, PLIVg_DOv, PLIVg_N_DOv);
}

}  // namespace

// Each table is fetched as a copy, changed in two entries and installed again, so entries set
// earlier by other installers keep their values. Building a fresh table here would wipe them.
void PLIV_install_dataset_load_hooks(void) {
  PLIV_ColourUpcalls u = PLIV_colour_upcalls();
  u.dset_load.contralateral_surface = contralateral_surface;
  u.dset_load.contralateral_file = PLIV_Contralateral_file;
  PLIV_install_colour_upcalls(u);
  PLIV_SurfContParts parts = PLIV_surf_cont_parts();
  parts.remix_redisplay = PLIV_Remixedisplay;
  parts.dset_list_shown = PLIV_DsetList_shown;
  PLIV_install_surf_cont_parts(parts);
}

// Each step yields null when the one before did, so a null object, controller or list gives false.
// A list that is allocated but never shown has no ListShell and Hidden 1, and also gives false.
bool PLIV_DsetList_shown(void *ado) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  const auto *SL = c != nullptr ? static_cast<const PLIV_ScrolledList *>(c->ChooserList) : nullptr;
  return SL != nullptr && SL->ListShell != nullptr && !SL->Hidden;
}
