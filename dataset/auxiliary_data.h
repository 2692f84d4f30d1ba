// Per-sub-brick labels, keywords and statistic codes with parameters, the
// dataset keywords, and the copy of these between datablocks.
//
// Every routine does nothing for a null or wrong-kind datablock (or an
// invalid dataset) and for a sub-brick index outside 0..nvals-1. Texts are
// malloc'ed copies owned by the datablock.
#pragma once

#include "dataset/records.h"

// Frees any labels and makes the defaults "#0", "#1", ...
void THD_init_brick_labels(THD_DATABLOCK *dblk);
// Label k = text cut to 63 characters, or "#k" for a null/empty text.
void THD_store_brick_label(THD_DATABLOCK *dblk, int k, const char *str);
// Frees any keyword texts and makes nvals empty texts.
void THD_init_brick_keywords(THD_DATABLOCK *dblk);
// Keyword text k = a copy of str, or null for a null/empty text.
void THD_store_brick_keywords(THD_DATABLOCK *dblk, int k, const char *str);
// Keyword text k = old " ; " str (or str when old is empty).
void THD_append_brick_keywords(THD_DATABLOCK *dblk, int k, const char *str);
// Frees codes and parameters; nvals codes 0 and null parameter arrays.
void THD_init_brick_stataux(THD_DATABLOCK *dblk);
// Code of sub-brick k; for codes 2-10 a new parameter array of the code's
// count filled from the first min(npar, count) values, 0 for the rest.
void THD_store_brick_stataux(THD_DATABLOCK *dblk, int k, int code, int npar, const float *par);
// Dataset keywords = copy of str (null for null/empty).
void THD_store_dset_keywords(THD_3DIM_DATASET *dset, const char *str);
// Dataset keywords = old " ; " str.
void THD_append_dset_keywords(THD_3DIM_DATASET *dset, const char *str);
// 1 when both are non-empty and text contains pattern.
int THD_text_contains(const char *text, const char *pattern);
// Replaces dst's labels, keywords and statistics by src's (first
// min(nvals) sub-bricks); with a null src dst is left without them.
void THD_copy_datablock_auxdata(const THD_DATABLOCK *src, THD_DATABLOCK *dst);
// Sub-brick image voxel sizes = |xxdel|, |yydel|, |zzdel|.
void THD_set_brick_voxel_sizes(THD_3DIM_DATASET *dset, int k);
void THD_set_all_brick_voxel_sizes(THD_3DIM_DATASET *dset);

// Frees the label, keyword, statistic-code and parameter arrays of a
// datablock (all four become null).
void THD_free_datablock_auxdata(THD_DATABLOCK *dblk);
