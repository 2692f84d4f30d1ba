// Writing a dataset: the single entry point THD_write_3dim_dataset, the
// native header-and-brick writer THD_write_datablock, and the write-side
// byte-order and attribute-refresh settings.
#pragma once

#include "dataset/records.h"

// Refuses, names, refreshes attributes, resolves name clashes (never
// replacing files without overwrite permission) and writes in the format
// the prefix chooses. False (and one more counted write failure) on any
// refusal or failure. A null directory or prefix keeps the dataset's own.
bool THD_write_3dim_dataset(const char *new_sessname, const char *new_prefixname, THD_3DIM_DATASET *dset,
                            bool write_brick);
// Writes the header and (with the flag) the brick file of storage mode 2,
// each to a temporary file renamed into place only when complete.
bool THD_write_datablock(THD_DATABLOCK *blk, bool write_brick);

int THD_set_write_byteorder(int order);
int THD_init_write_byteorder(void);
int THD_get_write_byteorder(void);
void THD_set_write_refresh_atr(int flag);
int THD_get_write_refresh_atr(void);
// Whether the writer replaces an existing output without renaming it: the
// test of THD_overwrite_allowed alone (the overwrite-ok switch only silences
// the writer's warning).
int THD_overwrite_allowed_here(void);
// Number of writes refused in this process for the kind of dataset (each
// "** cannot write '%s', dset is ..." counts one); never reset.
int THD_get_write_refusal_count(void);
