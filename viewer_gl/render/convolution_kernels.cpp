/*
 * Sets the weights, scale and bias of a kernel in place. Identity and box keep its size, while
 * Sobel and Laplacian pass their nine weights to fill3, which first resizes the kernel to 3 x 3.
 */
#include "viewer_gl/render/convolution_kernels.h"

#include <cstdlib>

namespace {

bool fill3(PLIV_ConvKernel *k, const float (&w)[9], float scale, float bias) {
  // The resize comes first so that weights has nine cells to write; if it fails, scale and bias
  // also stay as they were.
  if (k == nullptr || !PLIV_kernel_resize(k, 3, 3)) return false;
  for (int i = 0; i < 9; ++i) k->weights[i] = w[i];
  k->scale = scale;
  k->bias = bias;
  return true;
}

}  // namespace

void PLIV_kernel_identity(PLIV_ConvKernel *k) {
  if (k == nullptr) return;
  for (int i = 0; i < k->rows * k->cols; ++i) k->weights[i] = 0.0f;
  k->weights[0] = 1.0f;
  k->scale = 1.0f;
  k->bias = 0.0f;
}

bool PLIV_kernel_resize(PLIV_ConvKernel *k, int rows, int cols) {
  if (k == nullptr) return false;
  if (rows < 1) rows = 1;
  if (cols < 1) cols = 1;
  if (rows == k->rows && cols == k->cols) return true;
  auto *w = static_cast<float *>(std::calloc(static_cast<size_t>(rows) * cols, sizeof(float)));
  if (w == nullptr) return false;
  // Cells keep their row and column, not their index: from 5 x 5 to 3 x 3, cell (1, 2) moves from
  // index 7 to index 5.
  for (int i = 0; i < rows && i < k->rows; ++i)
    for (int j = 0; j < cols && j < k->cols; ++j) w[i * cols + j] = k->weights[i * k->cols + j];
  std::free(k->weights);
  k->weights = w;
  k->rows = rows;
  k->cols = cols;
  return true;
}

void PLIV_kernel_box(PLIV_ConvKernel *k) {
  if (k == nullptr) return;
  const int n = k->rows * k->cols;
  for (int i = 0; i < n; ++i) k->weights[i] = 1.0f / static_cast<float>(n);
  k->scale = 1.0f;
  k->bias = 0.0f;
}

bool PLIV_kernel_sobel(PLIV_ConvKernel *k) {
  const float w[9] = {-0.5f, 0, 0.5f, -1, 0, 1, -0.5f, 0, 0.5f};
  return fill3(k, w, 2.0f, 0.0f);
}

bool PLIV_kernel_laplacian(PLIV_ConvKernel *k) {
  const float w[9] = {0, -0.25f, 0, -0.25f, 1, -0.25f, 0, -0.25f, 0};
  return fill3(k, w, 4.0f, 0.125f);
}
