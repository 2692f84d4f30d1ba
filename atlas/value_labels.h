// Voxel values and label names of labelled datasets, both ways, from the
// value-label table (VALUE_LABEL_DTABLE) and the atlas label table
// (ATLAS_LABEL_TABLE).  A label that neither table knows is reported as
// not found, so a label selector never silently picks the value 0.
#pragma once

struct THD_3DIM_DATASET;

// The label of a value (truncated toward zero) into str (>= 128 bytes);
// 0 when dset and str were given (str may be empty), 1 otherwise.
int ORNU_get_dset_val_label(THD_3DIM_DATASET* dset, double val, char* str);
int ORNU_get_dset_val_label_noCR(THD_3DIM_DATASET* dset, double val, char* str);

// The value of a label: 0 found (*val set), 1 not found or a missing
// argument (*val 0).  Blanks of str may become underscores.
int ORNU_get_dset_label_val(THD_3DIM_DATASET* dset, double* val, char* str);

// 1 found, 0 not found (*val 0), -1 missing arguments.
int ORNU_get_dset_label_ival(THD_3DIM_DATASET* dset, int* val, char* str);

struct int_list;

// The list is emptied and receives the label's key: 1 found, 0 not found
// (the list stays empty), -1 on a missing argument or when it cannot grow.
int thd_LT_label_to_int_list(THD_3DIM_DATASET* dset, int_list* ilist, char* str);

// Empties the list; 0, or -1 when an argument is null.
int known_atlas_label_to_int_list(int_list* ilist, char* str);
