// Opening datasets: a datablock from a header file, the dataset-level
// header attributes, and opening one dataset by file name.
#pragma once

#include "dataset/records.h"

// A datablock read from the header file; null (no message) when refused.
THD_DATABLOCK *THD_init_one_datablock(const char *dirname, const char *headname);
bool THD_datablock_from_atr(THD_DATABLOCK *dblk, const char *dirname, const char *headname);
// (Re)creates the sub-brick image array: ntype >= 1 with a kind array, a
// kind with no array, or ntype < 0 with a template datablock as `btype`.
void THD_init_datablock_brick(THD_DATABLOCK *dblk, int ntype, void *btype);
int THD_dset_is_scaled(THD_3DIM_DATASET *dset);

void THD_datablock_apply_atr(THD_3DIM_DATASET *dset);
bool Matvec_2_WarpData(THD_ATR *atr_flo, THD_WARP *ww, THD_lmap *wwinv);
bool THD_WarpData_From_Matvec12(THD_3DIM_DATASET *dset, THD_ATR *atr_flo);

// A new dataset from one file name (header route or a foreign format);
// null on failure. The caller deletes it with THD_delete_3dim_dataset and
// frees the record.
THD_3DIM_DATASET *THD_open_one_dataset(const char *pathname);
// Atlas region expressions open through the roistring_open upcall
// (dataset/upcalls.h), which the atlas library installs at start-up.

int THD_is_dataset(const char *sname, const char *pname, int vv);
char *THD_dataset_headname(const char *sname, const char *pname, int vv);
char *Add_plausible_path(const char *fname);
int THD_dset_name_ondisk(const char *name, int strip);
