// Maxima of the gradient modulus along the gradient direction (thin edges)
// of 2-D and 3-D buffers, from recursive-filter gradients
// (recursive_filter_buffer.h).  Buffers are dimx*dimy*dimz values, x
// fastest; datum codes BUF_*; borders may be null; coefficients are the
// filter's alpha or sigma per axis; family a FILTER_* code.  A surviving
// voxel holds its gradient modulus, every other voxel 0, and the first and
// last row and column of every slice are 0.
#pragma once

// Norm threshold (default 0.5): a modulus below it is never a maximum.  A
// value above 0 replaces it; any other value is ignored.
void SetGradientNormThreshold(double threshold);
// Axis threshold (default 0.95): a normalised gradient component beyond it
// makes the test compare nearest neighbours.  0 < x < 1 sets it to 1 - x;
// any other value is ignored.
void SetGradientAxisThreshold(double x);

// Maxima test of one slice of dimx*dimy values: writes maxima from the x and
// y gradient slices and the modulus slice.  maxima may be gx itself.
void Keep_Gradient_Maxima_Slice_2D(float *maxima, const float *gx, const float *gy, const float *norm, int dimx,
                                   int dimy);
// Maxima test within a volume: norms of the previous, current and next
// slice.  maxima may be gz itself.
void Keep_Gradient_Maxima_Slice_3D(float *maxima, const float *gx, const float *gy, const float *gz,
                                   const float *norm_prev, const float *norm_cur, const float *norm_next, int dimx,
                                   int dimy);

// Slice-by-slice (2-D) and volume (3-D) gradient maxima into out (converted
// to out_type).  1 on success; 0 on failure (bad dimensions, a negative
// coefficient, an input or output code without a value size, a failed
// filter, memory), with messages while the gradient-maxima flag is on.  The
// 3-D form hands volumes of at most 4 slices to the 2-D form; in and out
// may be the same buffer for both.
int Extract_Gradient_Maxima_2D(const void *in, int in_type, void *out, int out_type, const int dims[3],
                               const int borders[3], const float coefficients[3], int family);
int Extract_Gradient_Maxima_3D(const void *in, int in_type, void *out, int out_type, const int dims[3],
                               const int borders[3], const float coefficients[3], int family);
