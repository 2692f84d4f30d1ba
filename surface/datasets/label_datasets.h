// Label datasets: datasets whose integer values are keys of a label table
// (an atlas parcellation, a drawn region set), with the colour map that
// travels inside the dataset's group as an "ORNU_labeltable" sub-group;
// and the routines that give a dataset its label and its file name.
#pragma once

#include "surface/datasets/surface_dataset.h"

// The first "ORNU_labeltable" sub-group of the dataset's group (owned by
// the group), or null.  An unnamed one is given the "Name" "LT_<label>".
NI_group *PLIV_NI_Cmap_of_Dset(PLIV_DSET *dset);

// 1 for a label dataset: a dataset of more than one dimension with an atlas
// or value label table, or a Node_Label dataset whose columns are all
// Node_Index_Label (then *cmap, when given, receives its colour map, which
// may be null).  0 otherwise.
int PLIV_is_Label_dset(PLIV_DSET *dset, NI_group **cmap);

// Makes an all-integer dataset a label dataset: column 0 becomes
// Node_Index_Label (keeping its label) and the dataset type Node_Label.  1
// when done or already a label dataset; 0, with nothing changed, for a
// dataset without data or index element, with a non-integer column, or
// when column 0 cannot be retyped.
int PLIV_dset_to_Label_dset(PLIV_DSET *dset);

// Sets the dataset's "label" (at most 20 characters; longer texts end in
// "..."): `label` when given, else the file name without directory and
// extension.  1; 0 with "No label" (no file name) or "Bad No label" (a file
// name that cannot be parsed) as the label, or after "NULL Input".
int PLIV_LabelDset(PLIV_DSET *dset, const char *label);

// Sets the dataset's "filename".  With `newid`, an id code that was made
// from the old file name becomes the code made from the new one (other id
// codes stay).  A label that was made from the old name (or none) is made
// from the new name.  1, or 0 after "No filename" / "NULL dset".
int PLIV_RenameDset(PLIV_DSET *dset, const char *filename, int newid);
