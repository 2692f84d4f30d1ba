// Grid dimensions, scale factors, index-to-coordinate matrix and image
// datum kinds of a surface dataset's columns.  Dimensions, factors and the
// matrix come from the dataset-wide attributes "DATASET_DIMENSIONS",
// "BRICK_FLOAT_FACS" and "IJK_TO_DICOM_REAL" that a dataset converted from
// a volume carries; other datasets get the defaults below.
#pragma once

#include "surface/datasets/surface_dataset.h"

// Image datum kind of data column icol (0 byte, 1 short, 3 float, 4 double,
// 5 complex; -1 for int and text columns); 0 for a missing dataset or a
// refused index.
int PLIV_GetBrickType(const PLIV_DSET *dset, int icol);
// The scale factors (the attribute's own floats; do not free), or null.
float *PLIV_GetDatasetFactors(const PLIV_DSET *dset);
// Scale factor of data column icol; 0 when unscaled or unknown.
float PLIV_GetBrickFactor(const PLIV_DSET *dset, int icol);
// At least five grid sizes: the attribute's own ints when it holds five
// ints, else a rotating slot (valid for the next nine calls; do not free)
// with the row count (-1 without data element or dataset) and zeros, or
// with the attribute's fewer values padded with zeros.
const int *PLIV_GetDatasetDimensions(const PLIV_DSET *dset);
// True when the second grid size is above 1.
bool PLIV_Dset_Has_2nd_Dim(const PLIV_DSET *dset);
// Fills the caller's row-major 4x4 matrix from the 12 values of the
// attribute (row 3: 0 0 0 1) and returns a view of them; null, with the
// matrix unchanged, when the attribute is missing or holds fewer than 12
// float values.
const float *PLIV_GetDatasetI2X(const PLIV_DSET *dset, float I2X[4][4]);
