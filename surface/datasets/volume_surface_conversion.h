// Conversions between volume dataset records and surface datasets.
//
// Volume to surface: the surface-dataset group that the dataset writer
// makes (row k is voxel k, true values, sub-brick labels and statistics,
// the datablock's node list when it has one, dataset type "Node_Bucket" for
// a grid of ny = 1, else "Voxel_Bucket" with the grid attributes such as
// "ORIENT_SPECIFIC", and the FDR curves "FDRCURVE_%06d"), with the group
// attribute "DSET_HEADNAME" giving the header name.  Surface to volume:
// the dataset reader's record of the group: its rows in row order, with
// the group's node list.
#pragma once

#include "dataset/records.h"
#include "surface/datasets/surface_dataset.h"

// A new surface dataset (caller frees with PLIV_FreeDset) from *dsetp,
// with its values when `copy_data` (else only the node-index column).
// `clear_dset` frees the volume record (THD_free_dataset) and nulls *dsetp after success
// (refused without copy_data).  `float_override` -1 rereads the markup
// conversion settings from the environment; 0 or 1 sets the to-float flag
// for this call only.  Null after an error; *dsetp is then untouched.
PLIV_DSET *PLIV_ornudset2plivdset(THD_3DIM_DATASET **dsetp, int copy_data, int clear_dset, int float_override);

// A new volume record (caller releases with THD_free_dataset) from
// an all-numeric surface dataset, with its values when `copy_data`.  A
// dataset without node indices gets the explicit ones (row k is node k)
// after a notice.  `clear_dset` frees the surface dataset and nulls
// *dsetp after success.  Null after an error, *dsetp untouched.
THD_3DIM_DATASET *PLIV_plivdset2ornudset(PLIV_DSET **dsetp, int copy_data, int clear_dset);
