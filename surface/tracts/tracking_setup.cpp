/*
 * Creates or empties the set-up record; clearing the dataset pointer after its release keeps the
 * record reusable and prevents a second release of the same dataset.
 */
#include "surface/tracts/tracking_setup.h"

#include <cstdlib>

#include "dataset/editing/edit_empty_copy.h"

VIMBO_TRACT_SETUP *New_Vimbo_Tract_Setup(VIMBO_TRACT_SETUP *setup) {
  if (setup) {
    Free_Vimbo_Tract_Setup(setup);
    return setup;
  }
  return static_cast<VIMBO_TRACT_SETUP *>(std::calloc(1, sizeof(VIMBO_TRACT_SETUP)));
}

int Free_Vimbo_Tract_Setup(VIMBO_TRACT_SETUP *setup) {
  if (setup == nullptr) return 0;
  THD_free_dataset(setup->grid_dset);  // record and content; files stay
  setup->grid_dset = nullptr;
  return 1;
}
