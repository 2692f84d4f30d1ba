// Datasets written as surface-dataset markup groups (the layout that
// surface_group_reading.h reads): header attributes as "ORNU_atr"
// elements, the column summary "COLMS_RANGE", "COLMS_TYPE", the node
// "INDEX_LIST" and the "SPARSE_DATA" columns.  Values are written as the
// true (scaled) values: only unscaled byte and short sub-bricks keep their
// stored kind (when ORNU_NSD_TO_FLOAT is NO), every other one becomes float
// times its factor; complex stays complex.
#pragma once

#include "dataset/records.h"
#include "markup/ni_element.h"

// A new group "ORNU_dataset" (caller frees with NI_free_element) for dset,
// with its values when write_data.  "dset_type" is "Node_Bucket" for a
// grid of ny = 1, else "Voxel_Bucket" with the grid attributes.  Null for
// an invalid dataset, after a message for a node list that does not match
// the grid, and (with write_data) for sub-bricks not in memory.
NI_group *THD_dset_to_ni_surf_dset(THD_3DIM_DATASET *dset, int write_data);

// Appends header attribute `name` of blk as an "ORNU_atr" element (text
// mode); nothing when blk lacks it.
void nsd_add_atr_to_group(const char *name, THD_DATABLOCK *blk, NI_group *ngr);
// Appends string attribute `name` as a one-row "ORNU_atr" element named
// ni_name (null: name), every NUL of the text written as ';'.
void nsd_add_str_atr_to_group(const char *name, const char *ni_name, THD_DATABLOCK *blk, NI_group *ngr);
// Appends "COLMS_RANGE": per sub-brick "min max minpos maxpos", ';'-separated.
void nsd_add_colms_range(NI_group *ngr, THD_3DIM_DATASET *dset);
// Appends "COLMS_TYPE": the column-type name of datum kind `type` repeated
// ncols times; nothing (after a message) for a kind without a name.
void nsd_add_colms_type(int ncols, int type, NI_group *ngr);
// Appends "INDEX_LIST" from the node list, or the default 0..N-1 when the
// settings ask for one; nothing when there is no list to write.
void nsd_fill_index_list(NI_group *ngr, THD_3DIM_DATASET *dset);
// Appends "SPARSE_DATA" with one column per sub-brick.  0 on success, 1
// after a message when a sub-brick has no data or memory runs out.
int nsd_add_sparse_data(NI_group *ngr, THD_3DIM_DATASET *dset);
// Sets the element's output mode and "ni_timestep" (seconds) from dset;
// 0, or 1 for a null argument.
int set_sparse_data_attribs(NI_element *nel, THD_3DIM_DATASET *dset, int nodes_from_dset);
// With the pad-to-node setting at 0 or more, the group padded with zero
// rows up to that node index (0: the largest node index present); the
// group to use from now on (ngr itself, changed in place).
NI_group *nsd_pad_to_node(NI_group *ngr);
// Minimum and maximum (times the factor, 0 read as 1) of the first nvals
// values of sub-brick ind, with the first index of each; complex data by
// magnitude; zeros for other kinds.
void get_blk_min_max_posn(THD_DATABLOCK *blk, int ind, int nvals, float *min, int *minp, float *max, int *maxp);
// Appends "<sep><min> <max> <minp> <maxp>" to the growing text *str of
// capacity *len (reallocated with malloc when needed).
void loc_append_vals(char **str, int *len, const char *sep, int minp, int maxp, float fmin, float fmax);
// A new malloc'ed copy of str; null for null.
char *nsd_strdup(const char *str);
