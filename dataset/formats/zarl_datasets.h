// Dataset headers and sub-bricks as markup elements, and the NIfTI header
// extension that carries a dataset's header attributes as markup text.
//
// Header group "ORNU_dataset": one "ORNU_atr" element per header attribute
// (int, float or String column; strings cut into coded pieces of 1000
// characters).  Dataset group: the header group and one "VOLUME_DATA"
// element per sub-brick.  "MRI_IMAGE": one image record.
#pragma once

#include "dataset/records.h"
#include "markup/ni_element.h"
#include "markup/ni_named_object.h"
#include "nifti2_io.h"

// A new header group of the dataset's header attributes, or null.
NI_group *THD_zarlize_dsetatr(THD_3DIM_DATASET *dset);
// Sets the datablock's header attributes from the "ORNU_atr" elements of
// the group (recursively through sub-groups) and its identifier code.
void THD_dblkatr_from_zarl(NI_group *ngr, THD_DATABLOCK *blk);
// A new dataset from a dataset group (header only when asked), or null.
THD_3DIM_DATASET *THD_zarl_to_dataset(NI_group *ngr, int header_only);
// Adds or replaces sub-bricks from VOLUME_DATA elements (or a group of
// them); labels from lab_dset when given.  Returns the number added.
int THD_add_bricks(THD_3DIM_DATASET *dset, void *nini, THD_3DIM_DATASET *lab_dset);
// Adds or replaces sub-bricks from a VOLUME_DATA_SPARSE element (voxel
// index, i j k or x y z columns first).  Returns the number added.
int THD_add_sparse_bricks(THD_3DIM_DATASET *dset, NI_element *nel);
// A new VOLUME_DATA element of sub-brick iv (flags: 1 index, 2 factor).
NI_element *THD_subbrick_to_zarl(THD_3DIM_DATASET *dset, int iv, int flags);
// A new dataset group (header and every sub-brick in memory), or null.
NI_group *THD_dataset_to_zarl(THD_3DIM_DATASET *dset);
// Named objects of type "ORNU_dataset": the first turns one holding a
// dataset group into one holding the dataset (the group is freed), the
// second one holding a valid dataset into one holding its dataset group
// (the dataset is kept by its owner).  1 when converted, 0 otherwise (the
// object unchanged).
int THD_zarlobj_to_dataset(NI_named_object *obj);
int THD_dataset_to_zarlobj(NI_named_object *obj);
// One image record as an "MRI_IMAGE" element and back.
NI_element *mri_to_zarl(MRI_IMAGE *im);
MRI_IMAGE *zarl_to_mri(NI_element *nel);

// NIfTI attribute extension (code 4): applied to a dataset just opened
// from nim (name for messages; *newline_done is the once-per-process flag
// of the "dimensions altered" warning), and added to an image before it is
// written (nothing when ORNU_NIFTI_NOEXT is yes).
void THD_nifti_process_ornu_ext(THD_3DIM_DATASET *dset, nifti_image *nim, const char *name, bool *newline_done);
void add_ornu_attributes_extension(THD_3DIM_DATASET *dset, nifti_image *nim);
