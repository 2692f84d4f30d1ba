// The map of one selection of the dot-product transform: the correlation
// of a seed node's series with the series of every node of the dataset.
// Every node's detrended, band-passed series is computed once per dataset
// (the preprocessed copy, kept in the common dataset list until the
// options change); a selection only picks the seed row of that copy.
//
//   NI_element *opts = PLIV_set_dotopts(nullptr, T, 1, 1, 2, nullptr, 0.1f, 0.01f);
//   PLIV_DSET *map = nullptr;
//   if (PLIV_DotXform_SeedMap(dset, node, -1, opts, &map)) ...   // map: caller frees
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// Into *out (null: a new one-column dataset the caller frees; else refilled)
// the correlation of node's preprocessed series with every node's (the
// dataset's "normalize_dset" option is turned on).  Max_Node_Index as
// PLIV_GetNodeRow_FromNodeIndex_s takes it (negative: unknown).  False
// after a message for missing input, a negative node or one the dataset
// does not hold ("Node %d not in dataset"), or a failed preprocessing.
bool PLIV_DotXform_SeedMap(PLIV_DSET *dset, int node, int Max_Node_Index, NI_element *opts, PLIV_DSET **out);
