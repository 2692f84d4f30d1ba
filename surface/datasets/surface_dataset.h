// The surface dataset: values on the nodes of a mesh (or on the edges of a
// graph) held as one markup group, wrapped in a small shared record.
//
// Group "ORNU_dataset", attributes in this order: "dset_type",
// "self_idcode", "domain_parent_idcode", "geometry_parent_idcode",
// ["filename"], "label".  Parts in the order they arise: the data element
// "SPARSE_DATA" (data_type <type>_data), the index element "INDEX_LIST"
// (data_type <type>_node_indices, or <type>_edge_indices for a graph),
// then the attribute elements "ORNU_atr", a graph's "NODE_COORDS" and any
// nested groups.  The record owns the group; `dnel` and `inel` point into
// it.
#pragma once

#include <cstdint>

#include "markup/ni_element.h"
#include "surface/datasets/linked_records.h"

// Displayable-object kind of every dataset record ("ANY_DSET").
#define PLIV_ANY_DSET_DO_TYPE 20

// One domain of a multi-domain dataset: its stretch of rows, its data
// count and model type, the node range of its rows, and its source and the
// id code of its elementary dataset (both texts owned by the record).
typedef struct {
  int IndexOffset;  // the domain's first row
  int IndexCount;   // its number of rows
  int Max_N_Data;   // its data count
  int ModelType;    // displayable-object type code of its model
  int ModelSide;    // not used by the dataset code
  int Range[4];     // smallest and largest node index, rows of their first occurrences
  char *Source;
  char *edset_id;
} PLIV_DSET_DOMAIN;

// Auxiliary record of a dataset, zero-filled at creation and owned by it.
typedef struct {
  void *Saux;                    // attachment of the code using the dataset
  void (*FreeSaux)(void *Saux);  // its release routine
  int matrix_shape;              // graph matrix shape; -1 when not applicable
  int64_t matrix_max_index;
  int64_t matrix_size[2];
  int64_t matrix_2M;
  int64_t range_edge_index[2];
  int64_t range_node_index[2];
  int64_t N_seg_nodes;
  int64_t N_all_nodes;
  int isGraph;              // 1 graph, 2 tract, 4 multi-domain, 0 other
  PLIV_DSET_DOMAIN **doms;  // domains of a multi-domain dataset
  int domain_count;         // number of domains; -1 once released
} PLIV_DSET_AUX;

// The dataset record; its first four fields are the shared-record header.
typedef struct {
  int do_type;        // PLIV_ANY_DSET_DO_TYPE
  int LinkedPtrType;  // PLIV_LINKED_DSET
  int N_links;        // holders linked to the record
  char owner_id[PLIV_OWNER_ID_SIZE];
  NI_group *ngr;       // the dataset's group, owned by the record
  NI_element *dnel;    // its data element (part of ngr)
  NI_element *inel;    // its index element (part of ngr)
  PLIV_DSET_AUX *Aux;  // made on first need, owned by the record
} PLIV_DSET;

// A new dataset of `rows` rows with empty data and index elements.  The
// identifier code is `idcode` when given, else the hash code of `filename`
// when given (the same name gives the same code), else a fresh code; the
// domain code is used as domain and geometry parent.  Every text may be
// null.  The caller owns the record and frees it with PLIV_FreeDset.  Null
// after "Failed to create dset." (critical) when nothing could be made or
// `rows` is negative.
PLIV_DSET *PLIV_CreateDsetPointer(const char *filename, int tp, const char *idcode, const char *domain_idcode,
                                  int rows);

// Builds the group of an unlinked record `dset` (which must have no group
// yet): attributes, data element and index element as described above.
// False after "NULL dset", "Not expected here, N_links != 0", "Dset already
// has a group" or a negative row count; the record is then unchanged.
bool PLIV_NewDsetGrp(PLIV_DSET *dset, int tp, const char *domain_idcode, const char *geometry_idcode, int rows,
                     const char *filename, const char *idcode);

// Releases the record with its group and auxiliary record.  Null: nothing.
// A linked record (N_links != 0) is refused with an error and left intact.
void PLIV_FreeDset(PLIV_DSET *dset);

// Element finders: a data element of the dataset's group, found under the
// type name that the group's "dset_type" carries; null when absent, or after
// "NUll input " for a null record or one without a group.  The element stays
// owned by the group.
NI_element *PLIV_FindDsetDataElement(const PLIV_DSET *dset);        // "SPARSE_DATA", <type>_data
NI_element *PLIV_FindDsetDatumIndexElement(PLIV_DSET *dset);        // "INDEX_LIST", node or edge form
NI_element *PLIV_FindSDsetNodeIndexElement(const PLIV_DSET *dset);  // "INDEX_LIST", <type>_node_indices
NI_element *PLIV_FindGDsetEdgeIndexElement(const PLIV_DSET *dset);  // "INDEX_LIST", <type>_edge_indices

// The first part of `ngr`, in group order, that is a data element named
// `name` with no "data_type" attribute or with exactly `data_type`.  Nested
// groups are skipped; other kinds of part are skipped after an error.  Null
// after "NUll input " for a missing argument; null silently for no match.
NI_element *PLIV_FindNgrDataElement(const NI_group *ngr, const char *name, const char *data_type);

// Makes sure the dataset has its auxiliary record, set by the group's
// "dset_type" (graph 1, tract 2 and matrix_shape -1, multi-domain 4 and
// matrix_shape -1, any other 0 and matrix_shape -1).  True when it has one;
// false after "Have nothing to work with" for a null record or one without
// a group, or when memory runs out.
bool PLIV_DsetEnsureAux(PLIV_DSET *dset);
