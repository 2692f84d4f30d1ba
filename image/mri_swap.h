// In-place byte swapping of images and plain arrays.
#pragma once

#include "image/mri_image.h"

// Swaps the two bytes of every value of an MRI_short image; any other kind
// (or null) writes "mri_swapbytes called with non-short image kind" to
// standard error and changes nothing.
void mri_swapbytes(MRI_IMAGE *im);

// Reverse the bytes of each of n 2-, 4- or 8-byte values (n <= 0: nothing).
void swap_2byte_array(int n, void *ar);
void swap_4byte_array(int n, void *ar);
void swap_8byte_array(int n, void *ar);
