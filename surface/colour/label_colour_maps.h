// Colour maps of label datasets: a map with one row per label key, the
// key's name and colour, attached to the dataset as its label-table
// element; the fit of a given map to a dataset and key look-ups.
//
//   NI_group *lt = PLIV_CreateCmapForLabelDset(dset, nullptr, -1);
//   int row = PLIV_ColMapKeyIndex(7, cm);     // -1: key 7 has no row
#pragma once

#include "markup/ni_element.h"
#include "surface/colour/colour_map_record.h"
#include "surface/datasets/surface_dataset.h"

// The dataset's label-table element (owned by the dataset's group): the one
// it already carries, else one made from `cm` when that map fits the
// dataset, else one made from the database map "ROI_i256" with a row per
// unique non-zero value (keys ascending, names from the dataset's
// ATLAS_LABEL_TABLE or VALUE_LABEL_DTABLE, else "ROI_%04d"), the rows after
// them continuing the keys.  style 1 colours key v with row 256 - v of
// "ROI_i256" (row 0 above 256), 0 keeps its rows in order, -1 picks 1 when
// the largest value is below 255; PLIV_Classic_Label_Colors=YES forces 0.
// A dataset with no non-zero value gets keys from 1 in order.  Null after
// a message ("Provided cmap is no good ", a missing base map, more unique
// values than rows, "Have no cmap!").
NI_group *PLIV_CreateCmapForLabelDset(PLIV_DSET *dset, PLIV_COLOR_MAP *cm, int style);

// True when `cm` (with keys and names) has a row for every unique value of
// the label dataset; builds the map's key hash when missing.  False
// silently for a null map, a map without keys or names or a dataset that is
// not a label dataset; false after a message otherwise.
bool PLIV_IsCmapOKForLabelDset(PLIV_DSET *dset, PLIV_COLOR_MAP *cm);

// The row of `key` through the map's key hash; -1 for a null map, a map
// without hash (it is never built here) or an absent key.
int PLIV_ColMapKeyIndex(int key, const PLIV_COLOR_MAP *cm);

// Makes the dataset a label dataset and gives it its label-table element
// (PLIV_CreateCmapForLabelDset with style -1).  False after a message.
bool PLIV_dset_to_Label_dset_cmap(PLIV_DSET *dset, PLIV_COLOR_MAP *cm);
