// The convolution kernel a viewer filters its image with (drawn once per
// cell into a shifted viewport and accumulated with the cell's weight).
#pragma once

typedef struct PLIV_ConvKernel {
  float scale;     // 1.0 unless set otherwise
  float bias;      // 0.0 unless set otherwise
  int rows;        // vertical offsets, at least 1
  int cols;        // horizontal offsets, at least 1
  float *weights;  // rows x cols, row-major
} PLIV_ConvKernel;

// A new rows x cols kernel (sizes below 1 become 1) with weight 1 in the
// first cell and 0 elsewhere, scale 1, bias 0; null when memory runs out.
// Released with PLIV_kernel_free.
PLIV_ConvKernel *PLIV_kernel(int rows, int cols);
// Frees the weights and the record; null is ignored.
void PLIV_kernel_free(PLIV_ConvKernel *k);
