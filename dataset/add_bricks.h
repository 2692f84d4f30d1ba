// Appending sub-bricks to a dataset in memory, and storing float arrays
// into an output dataset with a chosen datum and scaling.
#pragma once

#include "dataset/records.h"

// Appends nbr sub-bricks (kinds: null means short; factors: null means 0;
// data: null entries leave a sub-brick without data).  The data arrays are
// taken over.  Nothing happens unless the dataset is valid and in malloc
// memory.
void EDIT_add_bricklist(THD_3DIM_DATASET *dset, int nbr, int *tbr, float *fbr, void **sbr);
void EDIT_add_one_brick(THD_3DIM_DATASET *dset, int kind, float fac, void *arr);
// Puts far[i] into sub-brick i (i < nbr) as otype (byte, short or float),
// with scaling option 'A' (only when needed), 'F' (always), 'G' (one global
// factor) or 'N' (none).  The float arrays are consumed and their pointers
// set to null.  1 on success, 0 on refusal.
int EDIT_add_bricks_from_far(THD_3DIM_DATASET *dset, float **far, int nbr, int otype, char scaleopt, int verb);
// Switch of the finite-impulse-response path of the 3-D Gaussian blur.
void EDIT_blur_allow_fir(int flag);
int EDIT_blur_fir_allowed(void);
// The 3-D Gaussian blur of dataset/volume/gaussian_blur_volume.h with one sigma on
// all three axes; its result (1 done, 0 failure after a message).
int EDIT_blur_volume(int nx, int ny, int nz, float dx, float dy, float dz, int ftype, void *vfim, float sigma);
