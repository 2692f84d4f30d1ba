// A dataset grid's orientation codes, origins and spacing signs from its
// real index-to-scanner matrix, as a DICOM series gives it.
#pragma once

#include "dataset/records.h"

// Sets xxorient..zzorient (6 for an axis of no clear direction, its origin
// then kept), the origins from the matrix's translation and the spacing
// signs from the codes.  Nothing for a dataset without axes.
void dicom_obliquity_to_axes(THD_3DIM_DATASET *dset);
