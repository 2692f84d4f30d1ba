#include "surface/upcalls.h"

#include "surface/colour/interactive_colouring.h"
#include "surface/formats/plane_contour_rois.h"
#include "surface/link/link_send.h"

namespace {

constexpr PLIV_Upcalls initial_table() {
  PLIV_Upcalls u{};
  u.load_dset_onto_SO = PLIV_LoadDsetOntoSO;
  u.mask_surfaces = {PLIV_mask_box_builder, PLIV_mask_ball_builder};
  u.find_colour_map = PLIV_find_colour_map_in_database;
  u.columns_to_drawn_rois = PLIV_ColumnsToContourROIs;
  u.local_zarl = PLIV_process_ZARL_locally;
  return u;
}

// Constant-initialised, so that routines installing members while the
// program's objects are initialised find the table ready.
constinit PLIV_Upcalls table = initial_table();

}  // namespace

const PLIV_Upcalls &PLIV_upcalls(void) { return table; }

void PLIV_install_upcalls(const PLIV_Upcalls &t) { table = t; }

PLIV_Upcalls PLIV_initial_upcalls(void) { return initial_table(); }
