// Normalised compression distance: how much better two byte sequences
// compress together than apart (near 0: they share almost everything; near
// 1: nothing).  Compressed sizes are zlib stream lengths at the level of
// environment variable ZLIB_NCD_FACTOR (1..9, else 6), which every routine
// installs as the compressor's default level.
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// The n x n float image of distances between n byte arrays (element j +
// i*n the distance of arrays i and j; the diagonal holds 1); null for
// n < 2, a null or empty array, or a failed compression.
MRI_IMAGE *zz_ncd_matrix(int n, const int *lengths, uint8_t *const *arrays);
// The distance of two byte arrays, or -1.
float zz_ncd_pair(int na, const uint8_t *a, int nb, const uint8_t *b);
// The distance of two float vectors quantised to bytes within the ranges
// (bottom >= top: from the data); 1 when nothing can be quantised.
float THD_ncdfloat_scl(int n, const float *x, const float *y, float xbot, float xtop, float ybot, float ytop);
float THD_ncdfloat_auto(int n, const float *x, const float *y);
