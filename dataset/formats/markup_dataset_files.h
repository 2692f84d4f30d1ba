// Markup datasets on disk: files ending ".zarl" (a volume dataset group or
// a one-element ".3D" dataset) and ".zarl.dset" (a surface-dataset group)
// opened as dataset headers, loaded on demand, and written back.
#pragma once

#include "dataset/records.h"

// A new dataset (caller frees with THD_free_dataset) whose header
// describes the markup file fname, storage mode and file name recorded in
// its disk pointer, no sub-brick data.  Null after a message when the file
// cannot be read or holds no dataset.
THD_3DIM_DATASET *THD_open_zarl(const char *fname);

// Reads the sub-brick data of a datablock opened by THD_open_zarl (or a
// ".3D" one).  0 on success; 1 after a message on failure, in which case
// no sub-brick keeps data from this call.
int THD_load_zarl(THD_DATABLOCK *blk);

// Writes dset to the file its header names, in the markup form that the
// name's ending selects, with its values when write_data.  True on
// success; false after a message (the dataset is not changed).
bool THD_write_zarl(THD_3DIM_DATASET *dset, int write_data);

// Writes dset (header only) as a markup group to the stream named
// stream_name; the surface-dataset form when use_prefix_mode and the
// prefix ends in ".zarl.dset".  True on success, false after a message.
bool THD_write_zarl_to_stream(THD_3DIM_DATASET *dset, const char *stream_name, int use_prefix_mode);
