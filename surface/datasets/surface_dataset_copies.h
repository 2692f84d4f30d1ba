// Masked and empty copies of a surface dataset: new, independent datasets
// cut down to selected rows (a row mask, or a list of node indices) and
// selected columns.  Every copy belongs to the caller (PLIV_FreeDset); the
// source is never changed, except that an empty copy under a row mask may
// first give a source without node indices its inferred index column.
//
// rowmask: one byte per source row, nonzero selects (null: every row).
// colmask: one byte per data column, nonzero selects (null: every column).
// Unselected rows: masked_rows_only 1 drops them; masked_rows_only 0 keeps
// them with data 0 and, unless keep_unmasked_indices is 1, node index 0.
#pragma once
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset.h"

// New array (caller frees) of the rows of a column of N values of `kind`
// under the mask; *n_cpy is -1 first, then the row count.  Null after "No
// values to go in column..." (nothing selected) or an allocation failure.
// Kinds other than byte..double are not masked (a warning): zeros in
// masked-rows-only mode, a plain copy otherwise.
void *PLIV_Copy_Part_Column(const void *col, const NI_rowtype *kind, int N, const unsigned char *rowmask,
                            int masked_rows_only, int *n_cpy);

// Gives a dataset without index columns the inferred ones: "Node Index
// (inferred)" 0..rows-1, or for a graph the edge index and its two end
// points from the matrix shape.  1 when the index columns exist (or now
// exist); 0 after a message (null or multi-domain dataset, unknown shape).
int PLIV_PopulateDsetNodeIndexNel(PLIV_DSET *dset, int verb);

// A new dataset with the source's index columns (cut by the mask as above)
// and no data columns.  Null after a message.
PLIV_DSET *PLIV_EmptyCopyofDset(PLIV_DSET *src, const unsigned char *rowmask, int masked_rows_only,
                                int keep_unmasked_indices);

// A new dataset with the selected rows and columns of an all-numeric
// source; each column keeps its type, label, statistic and FDR curve, the
// copy keeps the time step and label table.  Null after a message, and
// null silently when the column mask selects no column.
PLIV_DSET *PLIV_MaskedCopyofDset(PLIV_DSET *src, const unsigned char *rowmask, const unsigned char *colmask,
                                 int masked_rows_only, int keep_unmasked_indices);

// New map (caller frees) from node index to the row holding it (-1: none),
// of length at least the row count, maxn + 1 and the largest node + 1;
// range (when given) receives the smallest and largest node index.  Null
// after a message.
int *PLIV_CreateNodeIndexToRowIndexMap(PLIV_DSET *dset, int maxn, double *range);

// Masked copy keeping the rows of the listed nodes, in source order; nodes
// the source lacks are ignored after one warning.
PLIV_DSET *PLIV_MaskedByNodeIndexCopyofDset(PLIV_DSET *src, const int *indexlist, int N_indexlist,
                                            const unsigned char *colmask, int masked_rows_only,
                                            int keep_unmasked_indices);

// The same with the rows in the order of the list (a node listed twice
// takes the place of its first mention).
PLIV_DSET *PLIV_MaskedByOrderedNodeIndexCopyofDset(PLIV_DSET *src, const int *indexlist, int N_indexlist,
                                                   const unsigned char *colmask, int masked_rows_only,
                                                   int keep_unmasked_indices);
