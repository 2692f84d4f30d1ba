// Flatness of node sets (in z, and in any orientation by principal
// variances) and seeded random surface datasets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/geometry/approximate_neighbours.h"
#include "surface/geometry/flatness_tests.h"

namespace {

std::vector<float> grid(int n, float spacing, bool tilt) {
  std::vector<float> p;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float x = i * spacing, y = j * spacing;
      p.insert(p.end(), {x, y, tilt ? 0.5f * x + 0.25f * y : 5.0f});
    }
  return p;
}

TEST(Flatness, InZ) {
  const auto flat = grid(10, 1.0f, false);
  EXPECT_TRUE(PLIV_is_flat_z(flat.data(), 100, 0.001f));
  EXPECT_TRUE(PLIV_is_flat_z(flat.data(), 100, 0.0f));
  std::vector<float> alt = flat;
  for (int n = 0; n < 100; ++n) alt[3 * n + 2] = n % 2 ? 0.003f : 0.0f;
  EXPECT_FALSE(PLIV_is_flat_z(alt.data(), 100, 0.001f));
  EXPECT_TRUE(PLIV_is_flat_z(alt.data(), 100, -1.0f));  // 0.01 > 0.0015
  EXPECT_FALSE(PLIV_is_flat_z(alt.data(), 0, 1.0f));
}

TEST(Flatness, ByPrincipalComponents) {
  // A tilted 100 mm square is flat in its own plane; a cube of points is not.
  const auto tilted = grid(41, 2.5f, true);
  const int n = 41 * 41;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const bool flat1 = PLIV_is_Flat_Surf_Coords_PCA(tilted.data(), n, 0.0f, 0.0f);
  const std::string lines1 = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  const bool flat2 = PLIV_is_Flat_Surf_Coords_PCA(tilted.data(), n, 0.0f, 0.0f);
  const std::string lines2 = testing::internal::GetCapturedStderr();
  std::vector<float> cube;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      for (int k = 0; k < 12; ++k) cube.insert(cube.end(), {i * 8.0f, j * 8.0f, k * 8.0f});
  const bool flat3 = PLIV_is_Flat_Surf_Coords_PCA(cube.data(), 12 * 12 * 12, 0.0f, 0.0f);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(flat1);
  EXPECT_TRUE(flat2);
  EXPECT_EQ(lines1, lines2);
  EXPECT_FALSE(flat3);
}

TEST(RandomDset, SeededUniformAndGaussian) {
  auto column = [](PLIV_DSET *d, int c) {
    float *v = PLIV_DsetCol2Float(d, c, 0);
    std::vector<float> out(v, v + 500);
    free(v);
    return out;
  };
  PLIV_DSET *u1 = PLIV_RandomDset(500, 2, 0, 0, 0.0f);
  PLIV_DSET *u2 = PLIV_RandomDset(500, 2, 123456, 0, 2.0f);
  // Gaussian values follow the process-wide drand48 stream: the seed does
  // not fix them, the stream's own seed does.
  srand48(5);
  PLIV_DSET *g1 = PLIV_RandomDset(500, 2, 99, 1, 0.0f);
  srand48(5);
  PLIV_DSET *g2 = PLIV_RandomDset(500, 2, 99, 1, 0.0f);
  PLIV_DSET *g3 = PLIV_RandomDset(500, 2, 99, 1, 0.0f);
  ASSERT_TRUE(u1 && u2 && g1 && g2);
  const auto a = column(u1, 1), b = column(u2, 1);
  for (int i = 0; i < 500; ++i) {
    EXPECT_GE(a[i], 0.0f);
    EXPECT_LE(a[i], 1.0f);
    EXPECT_FLOAT_EQ(b[i], 2.0f * a[i]);
  }
  const auto g = column(g1, 0);
  EXPECT_EQ(g, column(g2, 0));
  EXPECT_NE(g, column(g3, 0));
  // Each value is the sum of 12 draws, then 6 taken off, in double (the
  // draws are multiples of 2^-48, so that sum is exact; a float sum is not).
  srand48(5);
  int differ = 0;
  for (int i = 0; i < 500; ++i) {
    double s = 0.0;
    for (int k = 0; k < 12; ++k) s += drand48();
    differ += g[i] != static_cast<float>(s - 6.0);
  }
  EXPECT_EQ(differ, 0);
  double mean = 0, var = 0;
  for (float v : g) mean += v / 500.0;
  for (float v : g) var += (v - mean) * (v - mean) / 499.0;
  EXPECT_NEAR(mean, 0.0, 0.2);
  EXPECT_NEAR(var, 1.0, 0.25);
  for (PLIV_DSET *d : {u1, u2, g1, g2, g3}) PLIV_FreeDset(d);
}

}  // namespace
