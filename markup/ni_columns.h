// Columns, labels, axes and single values of data elements; deep copies of
// elements and groups; column extraction and a plain-text table view.
#pragma once

#include "markup/ni_element.h"

void NI_add_column(NI_element *nel, int typ, const void *arr);
void NI_insert_column(NI_element *nel, int typ, const void *arr, int icol);
void NI_add_column_stride(NI_element *nel, int typ, const void *arr, int stride);
void NI_insert_column_stride(NI_element *nel, int typ, const void *arr, int stride, int icol);
void NI_fill_column_stride(NI_element *nel, int typ, const void *arr, int nn, int stride);
void NI_move_column(NI_element *nel, int ibefore, int iafter);
void NI_remove_column(NI_element *nel, int irm);
void NI_alter_veclen(NI_element *nel, int newlen);
void NI_set_ni_type_attribute(NI_element *nel);
void NI_set_column_label(NI_element *nel, int cc, const char *lab);
void NI_labels_from_veclab(NI_element *nel, const char *veclab);
void NI_set_veclab_attribute(NI_element *nel, char *const *labs);
void NI_set_axis_lengths(NI_element *nel, int rank, const int *lens);
void NI_set_axis_deltas(NI_element *nel, const float *del);
void NI_set_axis_origins(NI_element *nel, const float *org);
void NI_set_axis_units(NI_element *nel, char *const *units);
void NI_set_axis_labels(NI_element *nel, char *const *labs);
int NI_type_size(int code);

void NI_insert_value(NI_element *nel, int row, int col, const void *dat);
void NI_insert_string(NI_element *nel, int row, int col, const char *str);
float NI_get_value_float(const NI_element *nel, int row, int col);
// New malloc'ed text of one value; null when out of range.
char *NI_value_to_text(const NI_element *nel, int row, int col);

void *NI_duplicate(const void *vel, int with_data);
NI_element *NI_duplicate_element(const void *vel, int with_data);
NI_group *NI_duplicate_group(const void *vel, int with_data);
NI_element *NI_extract_columns(const NI_element *nel, int nc, const int *cols);
// New malloc'ed text laying out the first rows as a table.
char *NI_element_table_text(const NI_element *nel, int nrow, const char *title);
