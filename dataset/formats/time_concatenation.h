// Several datasets given where one is expected ("a+orig b+orig",
// "run*+orig.HEAD", "filelist:runs.txt"), treated as one dataset whose
// sub-bricks are those of the members, one member after another.
#pragma once

#include "dataset/records.h"

// A new joined dataset (no data: members are read again when it is
// loaded), the one member of a one-name list, or null after a message.
THD_3DIM_DATASET *THD_open_tcat(const char *dlist);
// Loads a joined datablock by opening and loading every member again; on
// failure the datablock is purged.
void THD_load_tcat(THD_DATABLOCK *dblk);
