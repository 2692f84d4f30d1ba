// Centres of mass of images in voxel index units.
#pragma once

#include "image/mri_image.h"

// Centre of mass of a 3-D image with |value| as weights (a non-float image
// is read through a float copy); the grid centre (n-1)/2 per axis when the
// weights sum to 0. Writes nothing when any argument is null.
void mri_get_cmass_3D(MRI_IMAGE *im, float *xcm, float *ycm, float *zcm);
// The same for the first nx*ny pixels of a 2-D image.
void mri_get_cmass_2D(MRI_IMAGE *im, float *xcm, float *ycm);
