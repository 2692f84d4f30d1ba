// Routines of higher layers that the image-file readers and writers call:
// the selector grammar, the table formats and file helpers of the dataset
// layer, and the executable search of the network layer.  They are only
// declared here, so that the image layer includes no higher layer's
// header; the one core library resolves them at link time.
#pragma once

#include <cstdint>

#include "image/mri_image.h"
#include "markup/ni_element.h"

struct THD_STRING_LIST;

// selector grammar: a count-first list of indices below nvals, or null
int *THD_intlist_parse(int nvals, const char *str);
// uniform random values in [-1,1): nx by ny
MRI_IMAGE *mri_random_float_image(int nx, int ny);

// tab- and comma-separated tables
NI_element *THD_read_tsv(const char *fname);
NI_element *THD_read_csv(const char *fname);
MRI_IMAGE *THD_zarl_to_mri(NI_element *nel);
NI_element *THD_mri_to_tsv_element(MRI_IMAGE *imin, char **labels);
int THD_write_tsv(const char *fname, NI_element *nel);

// string lists
THD_STRING_LIST *THD_new_string_list(void);
void THD_add_to_string_list(THD_STRING_LIST *sl, const char *str);

// file helpers and the overwrite rule
int THD_is_file(const char *name);
int THD_path_exists(const char *name);
int64_t mri_zero_nonfinite(MRI_IMAGE *im);

// executable search
char *THD_find_executable(const char *ename);
