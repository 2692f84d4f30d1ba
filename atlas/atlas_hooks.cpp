/*
 * Puts five of this layer's functions into the table THD_upcalls returns and installs it, so slots
 * not named here keep their values.
 */
#include "atlas/atlas_hooks.h"

#include "atlas/atlas_roi.h"
#include "atlas/atlas_sort.h"
#include "atlas/dataset_space.h"
#include "atlas/value_labels.h"
#include "dataset/upcalls.h"

void THD_install_atlas_hooks(void) {
  THD_Upcalls u = THD_upcalls();
  u.roistring_open = open_ROIstring_dset;
  u.generic_space = gen_space_str;
  u.label_value = ORNU_get_dset_label_val;
  u.label_int_list = thd_LT_label_to_int_list;
  u.unique_int = UniqueInt;
  THD_install_upcalls(u);
}
