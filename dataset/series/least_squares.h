// Least-squares fitting of a float array by nref reference arrays through
// the normal equations (double sums in index order) and a Cholesky factor.
// Coefficient arrays (nref floats) and factors (nref*nref doubles) are
// malloc'ed and belong to the caller.
#pragma once

#include "image/mri_image.h"

// -1 for bad input, else the number of all-zero reference arrays (messages
// only when name is given).
int lsqfit_check_refs(int veclen, int nref, float **ref, const char *name);
// Coefficients of the fit (null on bad input or a singular normal matrix).
float *lsqfit(int veclen, const float *data, const float *wt, int nref, float **ref);
// Factors the normal matrix once; with weights the reference arrays are
// multiplied by them in place (pass the same arrays to delayed_lsqfit).
double *startup_lsqfit(int veclen, const float *wt, int nref, float **ref);
float *delayed_lsqfit(int veclen, const float *data, int nref, float **ref, const double *cc);
// The same on images (any kind for mri_lsqfit; float for the other two).
float *mri_lsqfit(MRI_IMAGE *fitim, MRI_IMARR *refim, MRI_IMAGE *wtim);
double *mri_startup_lsqfit(MRI_IMARR *refim, MRI_IMAGE *wtim);
float *mri_delayed_lsqfit(MRI_IMAGE *fitim, MRI_IMARR *refim, const double *cc);
