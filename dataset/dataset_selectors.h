// Selectors that need a dataset: sub-brick lists by the dataset's own
// labels, and the angle-bracket value selectors (<...>) that set a
// datablock's value range or value set.  Labels in a value selector are
// looked up in the dataset's value-label table; the atlas layer widens the
// lookup to its atlas labels through the label_value upcall.
#pragma once

#include "dataset/records.h"
#include "numeric/typed_lists.h"

int *THD_intlist_parse_dataset(THD_3DIM_DATASET *dset, const char *str);

// Value range / value set for loading; 0 when set, 1 on error.
int thd_check_angle_selector(THD_3DIM_DATASET *dset, const char *str);
int KDX_get_angle_range(THD_3DIM_DATASET *dset, const char *str, float *bot, float *top);
int thd_get_labeltable_intlist(THD_3DIM_DATASET *dset, const char *str);

// The value a label stands for in a dataset: 0 found (*val set), 1 not found
// or a missing argument (*val 0).  Blanks of str may become underscores.
// Through the label_value upcall (dataset/upcalls.h) when installed, else
// the key of the label in the dataset's value-label table.
int THD_dset_label_value(THD_3DIM_DATASET *dset, double *val, char *str);
// The same from the dataset's value-label table alone: the label_value
// upcall's default.
int THD_dset_value_label_key(THD_3DIM_DATASET *dset, double *val, char *str);
// The key of str in the dataset's value-label table (blanks around str
// ignored) added to ilist: 1 found, 0 not found.  The label_int_list
// upcall's default.
int THD_dset_value_label_keys(THD_3DIM_DATASET *dset, int_list *ilist, char *str);
