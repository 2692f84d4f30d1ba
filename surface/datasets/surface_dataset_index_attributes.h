// Attributes of a dataset's index element and of a graph dataset's
// node-list element "NODE_COORDS": ";"-joined "COLMS_LABS", "COLMS_TYPE"
// and "COLMS_RANGE" held on the element itself, one part per column at a
// fixed position (index element: node or edge index 0, edge end points 1
// and 2; node list: the positions of PLIV_NodeListColTypePosition).  Also
// the node-index range and the geometry of a graph's matrix.
#pragma once

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"

// Sets the label and type-name parts of an index column of type
// Node_Index, Edge_P1_Index or Edge_P2_Index.  1 done; 0 silently when the
// dataset has no index element or no rows; 0 after "Don't call me like
// that" for another type.
int PLIV_AddDsetNodeIndexColAttr(PLIV_DSET *dset, const char *label, int ctp);
// The same for a node-list column of a graph dataset; 0 after "Null or bad
// input" for another kind of dataset or "No nodelist element".
int PLIV_AddGDsetNodeXYZColAttr(PLIV_DSET *dset, const char *label, int ctp);

// Records the range ("min max row_of_min row_of_max") of an index column of
// type ctp from `col` (entries 0, stride, 2 stride ... of the filled rows);
// without values the whole "COLMS_RANGE" takes the default ("0 0 -1 -1",
// three times in a graph dataset).  0 after a message for a dataset without
// index rows, a type without a position or a datum without a range text.
int PLIV_AddGenDsetNodeIndexColAttr(PLIV_DSET *dset, int ctp, const void *col, int stride);
// The same for a node-list column of a graph dataset (rows: the auxiliary
// record's N_seg_nodes, at most the node list's row count).
int PLIV_AddGenGDsetNodeXYZColAttr(PLIV_DSET *dset, int ctp, const void *col, int stride);

// The node-list element of a graph dataset (owned by its group), or null;
// "NUll input " for a null record or one without a group.
NI_element *PLIV_FindGDsetNodeListElement(const PLIV_DSET *dset);

// Range and rows of the node or edge index (selector 0) or of an edge end
// point (1, 2) from "COLMS_RANGE" (added first when missing and addmissing
// is set).  Sets range 0, 0 and rows -1, -1 first; 1 done, 0 after a message.
int PLIV_GetDsetNodeIndexColRange_eng(PLIV_DSET *dset, double range[2], int loc[2], int addmissing, int selector);
int PLIV_GetDsetNodeIndexColRange(PLIV_DSET *dset, double range[2], int loc[2], int addmissing);

// The range text of the first n entries (entries 0, stride, 2 stride ...)
// of `col` stored as markup datum tp, compared in single precision: byte,
// int and complex (magnitudes) "%d %d %d %d", float "%f %f %d %d", text
// columns "", n of 0 "0 0 -1 -1"; rows are entry offsets.  False for any
// other datum.
bool PLIV_DsetValuesRangeText(const void *col, int tp, int n, int stride, char out[500]);

// Fills the graph fields of the auxiliary record from the data element's
// "matrix_shape" and "matrix_size" and, for a sparse graph, the index
// element.  1 done; 0 after a message.
int PLIV_GDSET_Set_Aux_matrix_shape(PLIV_DSET *dset);
