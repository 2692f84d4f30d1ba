/*
 * Makes and frees kernels whose record and weight array are separate heap blocks, both owned by
 * the kernel.
 */
#include "viewer/view/convolution_kernel.h"

#include <cstdlib>

PLIV_ConvKernel *PLIV_kernel(int rows, int cols) {
  if (rows < 1) rows = 1;
  if (cols < 1) cols = 1;
  auto *k = static_cast<PLIV_ConvKernel *>(std::calloc(1, sizeof(PLIV_ConvKernel)));
  if (k == nullptr) return nullptr;
  // Widening rows first keeps the product out of int arithmetic, which large sizes would overflow.
  k->weights = static_cast<float *>(std::calloc(static_cast<size_t>(rows) * cols, sizeof(float)));
  if (k->weights == nullptr) {
    std::free(k);
    return nullptr;
  }
  k->scale = 1.0f;
  k->rows = rows;
  k->cols = cols;
  k->weights[0] = 1.0f;
  return k;
}

void PLIV_kernel_free(PLIV_ConvKernel *k) {
  if (k == nullptr) return;
  std::free(k->weights);
  std::free(k);
}
