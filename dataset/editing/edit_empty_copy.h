// New datablocks, empty copies (header and grid without data), full
// copies, the default AC-PC marker set and the index-prefix character.
#pragma once

#include "dataset/records.h"
#include "runtime/program_settings.h"

// A new datablock with one sub-brick, no data and a new disk pointer
// (first entry of the datablock's kill list): rank 3, 2x2x2, storage mode 0,
// prefix "zyxt", view "orig", directory "./". Never fails.
THD_DATABLOCK *EDIT_empty_datablock(void);
// A new dataset with the header and grid of a valid template (or a 2x2x2
// short default grid for none), a new identifier code and no voxel data.
// Never fails; the caller owns the result (THD_delete_3dim_dataset + free).
THD_3DIM_DATASET *EDIT_empty_copy(THD_3DIM_DATASET *tmpl);
// The same with an empty identifier code, for a caller that gives the
// dataset its code itself (making one costs system calls and a digest).
THD_3DIM_DATASET *EDIT_empty_copy_without_idcode(THD_3DIM_DATASET *tmpl);
// A new dataset with the same header and a copy of every sub-brick's data
// (loading the input first when needed), renamed to prefix when given;
// null after a message on failure.
THD_3DIM_DATASET *EDIT_full_copy(THD_3DIM_DATASET *dset, const char *prefix);
// A new default marker set (five AC-PC landmarks, none set).
THD_MARKER_SET *EDIT_default_markers(void);
// 1 for a kind-0 dataset in view 0 with one sub-brick and at most one time point.
int EDIT_is_single_orig_anat(const THD_3DIM_DATASET *dset);

// The name shown for a dataset in messages: its time-concatenation list,
// else its header file name, else "".
const char *THD_dset_display_name(const THD_3DIM_DATASET *dset);
// Frees a dataset record and everything it owns (THD_delete_3dim_dataset
// without deleting files, then the record). Null-safe.
void THD_free_dataset(THD_3DIM_DATASET *dset);
#define DSET_delete(ds) THD_free_dataset(ds)
