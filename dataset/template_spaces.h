// Template spaces as the dataset layer sees them: the number of views the
// validity test admits, the space text of a dataset, and its generic space.
// The space registry itself belongs to the atlas layer, which registers the
// view count and installs the generic-space upcall; without it the view
// count is the built-in 3 and a space is its own generic space.
#pragma once

struct THD_3DIM_DATASET;

// Number of views the validity test admits: the registered count, else 3.
int get_nspaces(void);
void set_nspaces(int n);

// ORNU_DEFAULT_STD_SPACE, else "TLRC".
const char* get_default_std_space(void);

// The dataset's space text (its own field, not a copy); filled from the
// view on first use when empty (ORIG, ACPC, or the default standard space).
// Null for an invalid dataset.
char* THD_get_space(THD_3DIM_DATASET* dset);

// The generic space of the dataset's space (from the generic_space upcall,
// dataset/upcalls.h), or
// the space text itself when the lookup does not know it or none is
// installed; null for an invalid dataset.
const char* THD_get_generic_space(THD_3DIM_DATASET* dset);
