// GIFTI data files opened as volume dataset records by the dataset layer's
// opener: a file of R nodes and C data arrays becomes a float dataset of
// grid R x 1 x 1 with C sub-bricks (row r is the r-th row of the file).
// A file with a node-index data array gives the datablock its node list
// (node_list, nnodes: the node of each row), so that analyses place values
// by node.  The values are read when the datablock is loaded.
#pragma once

#include "dataset/records.h"

// A new dataset record (caller releases it with THD_free_dataset)
// describing the GIFTI file `fname`, its values not yet loaded; storage
// mode GIFTI, prefix the file's trailing name.  Null when the file cannot
// be read as a GIFTI dataset (after the reader's messages) or has no data
// column.
THD_3DIM_DATASET *THD_open_gifti(const char *fname);
// Loads the values of a datablock opened by THD_open_gifti: 0 when every
// sub-brick was filled, 1 after a message naming the file (unreadable,
// fewer columns or rows than the datablock expects, no memory).
int THD_load_gifti(THD_DATABLOCK *dblk);

// Writes the dataset as the GIFTI file its disk record names (the member
// list of a time-concatenated dataset; else the directory and prefix),
// with its values when write_data is set, through the surface-dataset
// group form; encoding as NI_write_gifti takes it (0 default).  True when
// the file was written.  The dataset writer has checked the overwrite rule.
bool THD_write_gifti(THD_3DIM_DATASET *dset, int write_data, int encoding);

// Installs the two readers and the writer as the dataset layer's
// gifti_open, gifti_load and gifti_write upcalls (dataset/upcalls.h); the
// program start-up calls it.
void PLIV_install_gifti_volume_readers(void);
