// The template space of a dataset, the old integer space codes, the view
// count that the dataset validity test uses, and per-session tables that
// hold one dataset per space for each dataset of a session.
//
// The dataset layer keeps the view count and a dataset's space text
// (dataset/template_spaces.h); this layer installs gen_space_str as its
// generic-space lookup (THD_install_atlas_hooks), so the first generic-space
// question of a process builds the template-space registry (the built-in
// three spaces when no description file exists).
#pragma once

#include "dataset/template_spaces.h"

struct THD_3DIM_DATASET;

// The view code text of the dataset's disk pointer, or null.
const char* THD_get_view_space(THD_3DIM_DATASET* dset);

// The generic space of the first registered space of that name; "ORIG" and
// "ACPC" stand for themselves when not registered; else null.
const char* gen_space_str(const char* space_str);

// 1 when the dataset's space equals the name, 0 when not, -1 invalid.
int is_dset_in_space(THD_3DIM_DATASET* dset, const char* space_name);

// Old space codes: 0 Unknown, 1 TLRC, 2 MNI, 3 MNI_ANAT.
const char* Space_Code_to_Space_Name(int code);
int Atlas_Space_Name_to_Atlas_Space_Code(const char* space_name);
int THD_space_code(const char* space);

// Registers the registry's space count as the view count and returns it.
int init_nspaces(void);

// The space to jump to (ORNU_JUMPTO_SPACE, else "MNI"), kept once read.
const char* get_jumpto_space(void);
void set_jumpto_space(const char* space_name);
