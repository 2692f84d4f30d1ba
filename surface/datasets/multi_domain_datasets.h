// Multi-domain datasets (dataset type CIFTI_Bucket, auxiliary kind 4): one
// dataset holding the rows of several domains (surfaces, volumes), one
// stretch of consecutive rows per domain; the node-index column gives each
// row's node or voxel inside its domain.  The domain description lives in
// attributes of the node-index element:
//   "N_Domains" N, "Index_Offsets" (N+1 row offsets, the last one past the
//   last row), "Domain_N_Data" (N data counts), "Model_Types" and
//   "Domain_Sources" (N texts joined by ";", "~" for none), "COLMS_RANGE"
//   (per domain "min max row_of_min row_of_max", joined by ";") and
//   "sorted_node_def" ("Yes" when the indices increase within every domain).
// Splitting makes one elementary dataset per domain (file name and label
// "EDnn:" + the parent's, id code hashed from that file name, attributes
// "MD_parent_ID", "MD_parent_label", "MD_parent_subdomain_index") and
// empties the columns of the multi-domain dataset.
#pragma once

#include "surface/datasets/surface_dataset.h"
#include "surface/log/lists.h"

#define PLIV_MAX_DSET_DOMAINS 50

// Writes the description of N domains (offsets: N+1 entries; N_Data,
// types and sources: N entries, sources may be null) and the node indices
// (one per row of the data element; written over the index column when it
// has one, else added as an int column).  1 done; 0 after "dset or
// dset->inel is NULL" or a refused count or offsets (not non-decreasing
// within the rows).
int PLIV_CIFTI_Set_Domains(PLIV_DSET *dset, int N_doms, const int *NodeIndex, const int *IndexOffsets,
                           const int *N_Data, const int *ModelType, char **Sources);

// Reads the description into domain records (in the dataset's auxiliary
// record, replacing older ones after a notice) and splits the dataset into
// elementary datasets: put in `list` (which then owns them) when given,
// and the last one stored in *ret_edset when an address is given (without
// a list, the caller owns it and the others are freed).  The dataset's
// columns are emptied.  1 done; 0 after an error (not multi-domain, no way
// to keep the results, more than 50 domains, offsets out of order or past
// the rows, a missing or "~" range text); records made before the failure
// stay.
int PLIV_CIFTI_DomainsFromNgr(PLIV_DSET *dset, DList *list, int replace, PLIV_DSET **ret_edset);

// The elementary dataset of domain `idom`: its rows and the columns that
// `colmask` keeps (null: all), with node indices.  With a list the list
// owns it (the pointer returned is the listed record).  Null after "Bad
// input to  PLIV_CIFTI_2_edset" or a failed copy or insertion.
PLIV_DSET *PLIV_CIFTI_2_edset(PLIV_DSET *dset, int idom, const unsigned char *colmask, DList *list, int replace);

// Removes every column of the data and node-index elements (the elements
// and their attributes stay).  True; false for a null dataset.
bool PLIV_CIFTI_free_MD_data(PLIV_DSET *dset);

// Writes the description again from the domain records and the current
// node-index column (after a warning that elementary datasets are not
// merged back).  1 done, 0 after an error.
int PLIV_CIFTI_NgrFromDomains(PLIV_DSET *dset);

// True when the dataset's auxiliary record marks it multi-domain (kind 4).
bool PLIV_isMD_Dset(PLIV_DSET *dset);
