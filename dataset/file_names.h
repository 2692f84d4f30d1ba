// Dataset file names: view codes, forming a disk pointer's names and picking
// an unused output name.  The storage-mode table, the known endings and the
// name editors are text helpers of the runtime (runtime/dataset_names.h).
#pragma once

#include "dataset/records.h"
#include "runtime/dataset_names.h"

// The view code of a view index ("orig", "acpc", "tlrc", "rgst"), or null.
const char *THD_view_code(int view);
// Forms the disk pointer's names from directory, header name, prefix and
// view (any may be null or empty); see the module notes for the rules.
void THD_init_diskptr_names(THD_DISKPTR *dkptr, const char *dirname, const char *headname,
                            const char *prefixname, int view_type, int do_brick);
// Picks an unused prefix (1 when it changed the dataset's prefix).
int THD_deconflict_prefix(THD_3DIM_DATASET *dset);
// Picks an unused file name in place (buffer of THD_MAX_NAME bytes).
int THD_deconflict_filename(char *fname);
