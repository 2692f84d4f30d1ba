#include "atlas/atlas_hooks.h"

#include "atlas/atlas_roi.h"
#include "atlas/dataset_space.h"
#include "atlas/value_labels.h"
#include "dataset/dataset_selectors.h"
#include "dataset/open_one.h"
#include "dataset/template_spaces.h"

void THD_install_atlas_hooks(void) {
  THD_set_roistring_opener(open_ROIstring_dset);
  THD_set_generic_space_lookup(gen_space_str);
  THD_set_label_value_lookup(ORNU_get_dset_label_val);
}
