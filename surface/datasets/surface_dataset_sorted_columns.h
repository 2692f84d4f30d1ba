// Full sorted columns of surface datasets: one value per node of the
// surface, in node order, with a fill value for nodes that have no row,
// and the has-row mask (one byte per node, 1 where some filled row names
// the node).  Computations on the mesh read dataset columns this way.
//
//   unsigned char *mask = nullptr;   // or the caller's own node mask
//   int n_in = -1;
//   float *v = PLIV_DsetCol2FloatFullSortedColumn(dset, icol, &mask, 0.0f, SO->N_Node, &n_in, true);
//   ... v[n] for node n; mask (may stay null: every node has a row) ...
//   free(v); free(mask);
//
// Node indices are checked row by row against [0, N_Node): an index outside
// the surface, or one that two rows share, is an error and the call fails
// without touching its outputs.  Every array returned belongs to the
// caller (free it with free).
#pragma once

#include "surface/datasets/surface_dataset.h"

// Turns *vp (N_v values, one per filled row, may be null when only the mask
// is wanted) into a full sorted column of N_Node values; *bmp (when bmp is
// given it must point to null) receives a new has-row mask.  At least one
// of vp (with a vector) and bmp must be given.  Nothing is changed (true,
// no mask made) when the column is already full and sorted: a dataset
// without node-index column and N_v == N_Node, or N_v == N_Node rows whose
// node-index column, marked "sorted_node_def" "Yes", holds n at row n.
// Otherwise the old vector is freed and replaced.  False after a message
// ("Too NULL an input, need at least bmp or vp!", "Not full and cannot
// fill it", "Failed to get nodedef range", "Node index range is outside
// [0, N_Node[", a repeated node index, "Number of values in v not equal to
// vec_filled.\nCannot proceed.", "*bmp must be NULL"); *vp and *bmp are
// then as they were.
bool PLIV_MakeSparseColumnFullSorted(float **vp, int N_v, float mask_val, unsigned char **bmp, PLIV_DSET *dset,
                                     int N_Node);
bool PLIV_MakeSparseDoubleColumnFullSorted(double **vp, int N_v, double mask_val, unsigned char **bmp,
                                           PLIV_DSET *dset, int N_Node);

// Column icol of dset as a new full sorted float column of N_Node values
// (fill value `mask_val` for nodes without a row).  nmaskp: the caller's
// node mask (may be null, or point to null).  Without `masknodes` the mask
// is not touched and *N_inmask stays -1.  With it, the has-row mask is
// combined with the caller's: the caller's mask loses the nodes without a
// row (in place) and stays the result; without a caller's mask the has-row
// mask becomes the result and is stored through nmaskp (the caller frees
// it); when every node has a row and no caller's mask exists, *nmaskp
// stays null and *N_inmask is N_Node.  *N_inmask (optional) is the number
// of nodes in the resulting mask; 0 (with "Empty mask, nothing to do") is
// not a failure.  Null after "Failed to get copy of column. Woe to thee!"
// or "Failed to get full column vector"; the caller's mask is then
// unchanged.
float *PLIV_DsetCol2FloatFullSortedColumn(PLIV_DSET *dset, int icol, unsigned char **nmaskp, float mask_val,
                                          int N_Node, int *N_inmask, bool masknodes);
// The same in double precision, read through PLIV_DsetCol2Double.
double *PLIV_DsetCol2DoubleFullSortedColumn(PLIV_DSET *dset, int icol, unsigned char **nmaskp, double mask_val,
                                            int N_Node, int *N_inmask, bool masknodes);

// Column icol of dset as new doubles, one per filled row (filled_only) or
// per row: byte, int, float and double columns exactly, complex columns as
// magnitudes; no scale factor.  Null silently for a null dataset; after
// "Bad index", "Failed to allocate for V." or "This type is not
// supported.\n" (short, text and other columns) otherwise.
double *PLIV_DsetCol2Double(const PLIV_DSET *dset, int icol, int filled_only);
