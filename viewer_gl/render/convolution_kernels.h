// The standard convolution kernels of the filtered render (identity, box
// average, Sobel, Laplacian) and the resizing of a kernel.
#pragma once

#include "viewer/view/convolution_kernel.h"

// Weight 1 in the first cell, 0 elsewhere, scale 1, bias 0; size kept.
void PLIV_kernel_identity(PLIV_ConvKernel *k);
// rows x cols (sizes below 1 become 1); weights that fit stay in their
// row-major place, new ones are 0.  False (kernel unchanged) when memory
// runs out.
bool PLIV_kernel_resize(PLIV_ConvKernel *k, int rows, int cols);
// Every weight 1 / (rows x cols), scale 1, bias 0.
void PLIV_kernel_box(PLIV_ConvKernel *k);
// 3 x 3 Sobel (-0.5 0 0.5 / -1 0 1 / -0.5 0 0.5, scale 2, bias 0) and
// Laplacian (0 -0.25 0 / -0.25 1 -0.25 / 0 -0.25 0, scale 4, bias 0.125);
// false when the kernel cannot be made 3 x 3.
bool PLIV_kernel_sobel(PLIV_ConvKernel *k);
bool PLIV_kernel_laplacian(PLIV_ConvKernel *k);
