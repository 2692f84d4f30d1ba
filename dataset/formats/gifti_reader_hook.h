// The GIFTI readers of the dataset opener and loader.  GIFTI files are read
// by the surface library, which sits above this layer; it installs its two
// readers here at program start.  Until then the opener refuses ".gii"
// names as a format this build cannot read.
#pragma once

#include "dataset/records.h"

// Opens a GIFTI file as a dataset record (values loaded later), or null.
typedef THD_3DIM_DATASET *(*THD_gifti_open_fn)(const char *name);
// Loads the values of a GIFTI datablock: 0 when loaded, 1 otherwise.
typedef int (*THD_gifti_load_fn)(THD_DATABLOCK *blk);

// Installs (or, with nulls, removes) the two readers.
void THD_set_gifti_readers(THD_gifti_open_fn open, THD_gifti_load_fn load);
// The installed readers, or null.
THD_gifti_open_fn THD_gifti_opener(void);
THD_gifti_load_fn THD_gifti_loader(void);
