// Translation between node indices and rows of a surface dataset.  Row r of
// the data element belongs to the node held at row r of the node-index
// column (the first column of the index element); a dataset without one is
// full: row r belongs to node r.  No cache is kept: every call works from
// the dataset's current contents, and nothing in the dataset changes.
//
// The engine routines (_eng) push their errors on the work message log
// (kind "SL_Err"); the _s and _ns forms call the engine and then flush the
// log with WorkErrLog_s or WorkErrLog_ns.  Every lookup answers -1 when
// there is no result.
#pragma once

#include "surface/datasets/surface_dataset.h"

// The node-index column of the dataset (the index element's first column
// when it is stored as int), owned by the dataset, or null.  Its number of
// entries goes through `n` when given (0 without a column).  Silent.
const int *PLIV_NodeIndexColumn(const PLIV_DSET *dset, int *n);

// The row (0 .. vec_filled-1) holding `node`.  Max_Node_Index: the largest
// node index of the domain, or negative when unknown.  A node above
// Max_Node_Index, a negative node, a null dataset or an absent node give -1
// silently; "Nasty dset" (no data element) and "Unexpected error
// nel->vec_filled > Max_Node_Index+1" are logged.  A column marked
// "sorted_node_def" "Yes" is searched by bisection, any other one scanned
// (lowest row first); only a dataset without node-index column is taken as
// full (row = node when every row is filled and the rows cover the domain).
// Entries past the end of a short node-index column are never read.
int PLIV_GetNodeRow_FromNodeIndex_eng(const PLIV_DSET *dset, int node, int Max_Node_Index);
int PLIV_GetNodeRow_FromNodeIndex_s(const PLIV_DSET *dset, int node, int Max_Node_Index);
int PLIV_GetNodeRow_FromNodeIndex_ns(const PLIV_DSET *dset, int node, int Max_Node_Index);

// The node index of `row`.  N_Node: the domain's node count, or -1 when
// unknown.  A negative row gives -1 silently; a row at or past N_Node,
// vec_len or (with a node-index column) vec_filled is logged and gives -1;
// a dataset that is neither indexed nor full prints a diagnostic with the
// trace stack on standard error and logs "No way to get column index.".
// A null dataset gives -1 after "NULL input".
int PLIV_GetNodeIndex_FromNodeRow_eng(const PLIV_DSET *dset, int row, int N_Node);
int PLIV_GetNodeIndex_FromNodeRow_s(const PLIV_DSET *dset, int row, int N_Node);
int PLIV_GetNodeIndex_FromNodeRow_ns(const PLIV_DSET *dset, int row, int N_Node);
