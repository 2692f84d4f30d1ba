#include "surface/upcalls.h"

#include "surface/colour/colour_listings.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/label_dataset_loading.h"
#include "surface/formats/plane_contour_rois.h"
#include "surface/link/link_send.h"
#include "surface/loading/surface_list_extra_objects.h"

namespace {

// The good colour of entry index for a map name (the ROI label maps by
// size): the first three components of PLIV_a_good_col.
bool good_roi_colour(const char *map_name, int index, float rgb[3]) {
  float c[4];
  if (!PLIV_a_good_col(map_name, index, c)) return false;
  for (int k = 0; k < 3; ++k) rgb[k] = c[k];
  return true;
}

constexpr PLIV_Upcalls initial_table() {
  PLIV_Upcalls u{};
  u.load_label_dset = PLIV_LoadLabelDsetOntoSO;
  u.load_extra_do = PLIV_LoadSpecExtraObject;
  u.load_dset_onto_SO = PLIV_LoadDsetOntoSO;
  u.mask_surfaces = {PLIV_mask_box_builder, PLIV_mask_ball_builder};
  u.find_colour_map = PLIV_find_colour_map_in_database;
  u.columns_to_drawn_rois = PLIV_ColumnsToContourROIs;
  u.roi_good_colour = good_roi_colour;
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
