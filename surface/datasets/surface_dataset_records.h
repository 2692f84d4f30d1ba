// Dataset records: empty records, records made from markup groups read from
// a file or received from another program, datasets with a full node-index
// column, the node-index element and its array, the auxiliary record, the
// group tests by dataset type and the release of a record's content.
#pragma once

#include "surface/datasets/surface_dataset.h"

// A new zero-filled record: kind ANY_DSET (20), shared-record kind 1, no
// links, no group.  The caller frees it with PLIV_FreeDset.  Null after
// "Failed to allocate for dset".
PLIV_DSET *PLIV_NewDsetPointer(void);

// A new record that owns `ngr`: its data element and node-index element are
// found in the group; a missing or column-less node-index element is
// replaced by an empty one (notices with `verbose`, never for a graph
// dataset); a dataset carrying a colour map is made a label dataset; the
// auxiliary record is added.  The group is checked first, and refused with
// an error naming the problem (null returned, the group stays the
// caller's) when it is not a dataset group, when it has no data element
// (multi-domain groups excepted) or two of them, two node-index elements,
// a data element whose filled rows exceed its rows or whose columns are
// missing, a node-index element that is not int or is shorter than the
// data, node indices that are negative or repeated, or a colour map whose
// colour values are outside 0..1 (0..255 for byte colours) or not finite.
PLIV_DSET *PLIV_ngr_2_dset(NI_group *ngr, int verbose);

// A new dataset (as PLIV_CreateDsetPointer) whose node-index column holds
// 0 .. N-1 ("Node Index", or "MD Node Index" for a multi-domain type); no
// column for N = 0.  Null on failure (nothing is left allocated).
PLIV_DSET *PLIV_CreateFullDsetPointer(const char *filename, int tp, const char *idcode, const char *domain_idcode,
                                      int N);

// Gives the dataset a new node-index element: *inelp when given (it must
// have 3 columns for a graph dataset, 1 otherwise; ownership moves to the
// dataset and *inelp is set to null), else a new empty "INDEX_LIST" with
// the data element's row count.  Its "data_type" is the dataset type with
// "_edge_indices" (graph) or "_node_indices".  1, or 0 (dataset unchanged)
// for a null dataset, a bad element or, without an element, a dataset
// without a data element.
int PLIV_Reset_NodeIndex_Element(PLIV_DSET *dset, NI_element **inelp);

// The node indices (first column of the node-index element, owned by it),
// or null when missing or not stored as int.  A node-index element with
// fewer rows than the data element is reported (with a trace dump) and
// still returned.
int *PLIV_GetNodeDef(PLIV_DSET *dset);

// Makes sure the dataset has its auxiliary record (see PLIV_DsetEnsureAux).
// 1, or 0 after "Have nothing to work with".
int PLIV_Add_Dset_Aux(PLIV_DSET *dset);

// 1 when the group's "dset_type" names Graph_Bucket, Tract_Bucket or
// CIFTI_Bucket; 0 otherwise and for a null group.
int PLIV_isGraphBucketDset(const NI_group *ngr);
int PLIV_isTractBucketDset(const NI_group *ngr);
int PLIV_isCIFTIBucketDset(const NI_group *ngr);

// Releases the group (with its elements) and the auxiliary record (its
// attachment through its own free routine; "You're leaky, you're leaky"
// when it has none) and keeps the record with its links.  1; a null
// dataset is accepted.
int PLIV_FreeDsetContent(PLIV_DSET *dset);
// Releases the domain records of the auxiliary record; the count becomes
// -1.  1, or 0 for a null dataset or one without an auxiliary record.
int PLIV_Free_CIFTI_Domains(PLIV_DSET *dset);

// The "Datum_Level" attribute as a number (0 when absent, for a null
// dataset or one without a group); PLIV_Datum_Level_found() then tells
// whether the attribute was there.
int PLIV_Datum_Level_attr(const PLIV_DSET *dset);
int PLIV_Datum_Level_found(void);
