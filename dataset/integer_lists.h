// Selector grammar: sub-brick and row selectors ([...], {...}) parsed into
// count-first integer lists (entry 0 = count n, entries 1..n the values;
// malloc'ed, freed by the caller with free), the "count" and "lorvet"
// generator forms, sub-brick label matching, and the angle-bracket value
// selectors (<...>) that set a datablock's value range or value set.
// The list parsers write their messages straight to standard error.
#pragma once

#include "dataset/records.h"

int *THD_intlist_parse_labels(char **labels, int nvals, const char *str);
int *THD_intlist_parse(int nvals, const char *str);
int *THD_intlist_parse_dataset(THD_3DIM_DATASET *dset, const char *str);
void THD_set_intlist_negative_ok(int flag);
int THD_get_intlist_negative_ok(void);

int *THD_count_selector_list(const char *str, int *nret, int top_allowed, int negative_ok);
int *THD_count_selector(const char *str, int *nret, int top_allowed);
int *THD_lorvet_selector_list(const char *str, int *nret, int top_allowed, int negative_ok);
int *THD_lorvet_selector(const char *str, int *nret, int top_allowed);

// Length of the longest label matching the start of str (0: none); the
// label's index goes to *index (-1 first).
int THD_match_brick_label(const char *str, char **labels, int nvals, int *index);

// Value range / value set for loading; 0 when set, 1 on error.
int thd_check_angle_selector(THD_3DIM_DATASET *dset, const char *str);
int KDX_get_angle_range(THD_3DIM_DATASET *dset, const char *str, float *bot, float *top);
int thd_get_labeltable_intlist(THD_3DIM_DATASET *dset, const char *str);
