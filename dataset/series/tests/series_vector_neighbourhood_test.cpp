// Neighbourhood-set correlation of a voxel-vector image: small sets (fewer
// than six vectors each) correlate the mean vectors, checked against numpy
// on random vectors for balls in voxels and in millimetres, with holes in
// the voxel list; the guards; the progress line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dataset/series/series_vectors.h"
#include "tests/support/oracle.h"

namespace {

// Rows for the listed voxels of an nx*ny*nz grid, random vectors of length n.
THD_vectim *random_vectim(int nx, int ny, int nz, float dx, const std::vector<int> &voxels, int n, unsigned seed) {
  auto *mv = static_cast<THD_vectim *>(std::calloc(1, sizeof(THD_vectim)));
  mv->count = static_cast<int>(voxels.size());
  mv->length = n;
  mv->voxels = static_cast<int *>(std::malloc(sizeof(int) * voxels.size()));
  mv->values = static_cast<float *>(std::malloc(sizeof(float) * voxels.size() * n));
  mv->nx = nx;
  mv->ny = ny;
  mv->nz = nz;
  mv->dx = dx;
  mv->dy = mv->dz = 1.0f;
  mv->dt = 1.0f;
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, 1.0f);
  for (size_t r = 0; r < voxels.size(); ++r) mv->voxels[r] = voxels[r];
  for (size_t q = 0; q < voxels.size() * n; ++q) mv->values[q] = g(rng);
  return mv;
}

// argv: values file, nx ny nz dx dy dz, ball radius (mm, or voxels when
// unit spacing), seed voxel, voxel list; prints one correlation per row.
const char *kOracle = R"(
import sys, numpy as np
vals = np.loadtxt(sys.argv[1], ndmin=2)
nx, ny, nz = map(int, sys.argv[2:5]); dx, dy, dz, rad = map(float, sys.argv[5:9]); seed = int(sys.argv[9])
vox = [int(v) for v in sys.argv[10].split(",")]
row = {v: r for r, v in enumerate(vox)}
def ijk(v): return v % nx, (v % (nx * ny)) // nx, v // (nx * ny)
def mean_set(v):
    i, j, k = ijk(v)
    s = [vals[row[w]] for w in vox
         if (lambda a, b, c: ((a - i) * dx) ** 2 + ((b - j) * dy) ** 2 + ((c - k) * dz) ** 2 <= rad * rad)(*ijk(w))]
    assert 1 <= len(s) < 6
    return np.mean(s, axis=0)
ms = mean_set(seed)
print(" ".join("1" if v == seed else "%.9g" % np.corrcoef(ms, mean_set(v))[0, 1] for v in vox))
)";

TEST(SeriesVectorNeighbourhood, SmallSetsCorrelateMeanVectorsAsNumpy) {
  ornu_test::TempDir dir;
  const struct {
    const char *what;
    int nx, ny;
    float dx, srad;
    std::vector<int> voxels;
    int seed;
    float oracle_radius;  // the ball in the oracle's units
    float ox, oy, oz;     // the oracle's spacings
  } cases[] = {
      {"line, one voxel", 12, 1, 1.0f, -1.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 5, 1.01f, 1, 1, 1},
      {"line, two voxels", 12, 1, 1.0f, -2.5f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 2.5f, 1, 1, 1},
      // 2 mm spacing, radius 5 mm: two voxels each way; radius 0: one.
      {"line, millimetres", 12, 1, 2.0f, 5.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, 5.005f, 2, 1, 1},
      {"line, at least one spacing", 12, 1, 2.0f, 0.0f, {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, 3, 2.002f, 2, 1, 1},
      {"plane with holes",
       6,
       5,
       1.0f,
       -1.0f,
       {0, 1, 2, 4, 6, 7, 8, 9, 13, 14, 15, 20, 21, 22, 27, 28, 29},
       14,
       1.01f,
       1,
       1,
       1},
  };
  const int n = 20;
  unsigned rng_seed = 11;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    THD_vectim *mv = random_vectim(c.nx, c.ny, 1, c.dx, c.voxels, n, rng_seed++);
    std::string text, list;
    for (int r = 0; r < mv->count; ++r) {
      for (int t = 0; t < n; ++t) {
        char b[32];
        std::snprintf(b, sizeof b, "%.9g ", mv->values[r * n + t]);
        text += b;
      }
      text += "\n";
      if (r) list += ",";
      list += std::to_string(mv->voxels[r]);
    }
    const std::string vals = dir.write("vals.txt", text);
    std::vector<float> out(mv->count, -7.0f);
    THD_vectim_pearsonBC(mv, out.data(), c.srad, c.seed, 0);
    const auto res = ornu_test::run_python(
        kOracle, {vals, std::to_string(c.nx), std::to_string(c.ny), "1", std::to_string(c.ox), std::to_string(c.oy),
                  std::to_string(c.oz), std::to_string(c.oracle_radius), std::to_string(c.seed), list});
    const std::vector<double> want = ornu_test::parse_numbers(res.out);
    ASSERT_EQ(want.size(), out.size()) << res.err;
    for (size_t r = 0; r < out.size(); ++r) EXPECT_NEAR(out[r], want[r], 2e-5) << "row " << r;
    EXPECT_EQ(out[THD_vectim_find_voxel(c.seed, mv)], 1.0f);
    // The same with principal vectors: sets this small still use the means.
    std::vector<float> pv(mv->count);
    THD_vectim_pearsonBC(mv, pv.data(), c.srad, c.seed, 1);
    EXPECT_EQ(pv, out);
    THD_vectim_free(mv);
  }
}

TEST(SeriesVectorNeighbourhood, GuardsAndProgress) {
  std::vector<int> voxels(2000);
  for (int v = 0; v < 2000; ++v) voxels[v] = v;
  THD_vectim *mv = random_vectim(2000, 1, 1, 1.0f, voxels, 8, 5);
  std::vector<float> out(2000, -7.0f);
  // A seed outside the record, or no voxel list: nothing is written.
  testing::internal::CaptureStderr();
  THD_vectim_pearsonBC(mv, out.data(), -1.0f, 2000, 0);
  int *keep = mv->voxels;
  mv->voxels = nullptr;
  THD_vectim_pearsonBC(mv, out.data(), -1.0f, 5, 0);
  mv->voxels = keep;
  THD_vectim_pearsonBC(mv, nullptr, -1.0f, 5, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (float o : out) EXPECT_EQ(o, -7.0f);

  // One digit before rows 39, 79, ... 1999 (not the seed's), a '.' after
  // each 9, the count going on from one call to the next.
  testing::internal::CaptureStderr();
  THD_vectim_pearsonBC(mv, out.data(), -1.0f, 0, 0);
  THD_vectim_pearsonBC(mv, out.data(), -1.0f, 39, 0);
  const std::string tens = "0123456789.0123456789.0123456789.0123456789.";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " + Voxel loop [nmask=2000]: " + tens + "0123456789.\n" +
                                                        " + Voxel loop [nmask=2000]: " + tens + "012345678\n");
  EXPECT_EQ(out[39], 1.0f);
  for (float o : out) EXPECT_TRUE(o >= -1.0f && o <= 1.0f);
  THD_vectim_free(mv);
}

}  // namespace
