// The standard kernels of the filtered render.
#include "viewer_gl/render/convolution_kernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies rows x cols weights, so each comparison below checks the table's size as well as its
// values.
std::vector<float> weights(const PLIV_ConvKernel *k) { return {k->weights, k->weights + k->rows * k->cols}; }

TEST(ConvolutionKernels, ConstructorsFillTheirTables) {
  PLIV_ConvKernel *k = PLIV_kernel(2, 3);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(weights(k), (std::vector<float>{1, 0, 0, 0, 0, 0}));
  PLIV_kernel_box(k);
  EXPECT_EQ(weights(k), std::vector<float>(6, 1.0f / 6));
  ASSERT_TRUE(PLIV_kernel_resize(k, 2, 2));  // what fits stays in its place
  // Shrinking from 6 cells to 4 does not renormalise: each weight stays 1/6, so they now sum to
  // 4/6.
  EXPECT_EQ(weights(k), std::vector<float>(4, 1.0f / 6));
  ASSERT_TRUE(PLIV_kernel_sobel(k));
  EXPECT_EQ(k->rows, 3);
  EXPECT_EQ(weights(k), (std::vector<float>{-0.5f, 0, 0.5f, -1, 0, 1, -0.5f, 0, 0.5f}));
  EXPECT_EQ(k->scale, 2.0f);
  const float *same = k->weights;
  ASSERT_TRUE(PLIV_kernel_laplacian(k));
  EXPECT_EQ(k->weights, same);  // already 3 x 3: no new array
  EXPECT_EQ(k->weights[4], 1.0f);
  EXPECT_EQ(k->scale, 4.0f);
  EXPECT_EQ(k->bias, 0.125f);
  PLIV_kernel_identity(k);
  // The single 1 sits in the first cell, not the centre, even at 3 x 3.
  EXPECT_EQ(weights(k), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The Laplacian left a bias of 0.125, so this shows that identity resets it.
  EXPECT_EQ(k->bias, 0.0f);
  PLIV_kernel_free(k);
  PLIV_kernel_free(nullptr);
}

}  // namespace
