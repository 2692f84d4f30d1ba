// Seeded distances in a mask (against a scipy graph search) and watershed
// basins of planted blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/tests/tseries_util.h"

namespace {

using tseries_test::ImPtr;

struct FreeShorts {
  void operator()(int16_t *p) const { free(p); }
};
using DistPtr = std::unique_ptr<int16_t, FreeShorts>;

std::string join(const std::vector<uint8_t> &v) {
  std::ostringstream s;
  for (size_t n = 0; n < v.size(); ++n) s << (n ? "," : "") << int(v[n]);
  return s.str();
}

TEST(SeededDistance, AgreesWithScipyGraphSearch) {
  const int nx = 9, ny = 7, nz = 6, n = nx * ny * nz;
  std::vector<uint8_t> mask(n), seeds(n, 0);
  srand48(11);
  for (int q = 0; q < n; ++q) mask[q] = drand48() < 0.62;
  mask[0] = 1;  // an isolated corner voxel that no seed reaches
  mask[1] = mask[nx] = mask[nx * ny] = 0;
  seeds[3 + nx * (2 + ny * 1)] = 1;  // in or out of the mask: a seed all the same
  seeds[7 + nx * (5 + ny * 4)] = 1;
  const std::vector<uint8_t> mask0 = mask;
  DistPtr d(mask_seed_distance(nx, ny, nz, mask.data(), seeds.data()));
  ASSERT_NE(d, nullptr);

  // Shortest unweighted paths over the face-neighbour graph of the mask and
  // seed voxels, from a source joined to every seed.
  const std::string code =
      "import numpy as np\nfrom scipy.sparse import lil_matrix\nfrom scipy.sparse.csgraph import shortest_path\n"
      "nx,ny,nz=" + std::to_string(nx) + "," + std::to_string(ny) + "," + std::to_string(nz) + "\n"
      "m=np.array([" + join(mask0) + "],dtype=bool)\ns=np.array([" + join(seeds) + "],dtype=bool)\n"
      "n=nx*ny*nz\nok=m|s\nG=lil_matrix((n+1,n+1))\n"
      "for v in range(n):\n"
      "  if not ok[v]: continue\n"
      "  i,j,k=v%nx,(v//nx)%ny,v//(nx*ny)\n"
      "  if s[v]: G[n,v]=1\n"
      "  for di,dj,dk in ((1,0,0),(0,1,0),(0,0,1)):\n"
      "    a,b,c=i+di,j+dj,k+dk\n"
      "    if a<nx and b<ny and c<nz:\n"
      "      w=a+nx*(b+ny*c)\n"
      "      if ok[w]: G[v,w]=1;G[w,v]=1\n"
      "D=shortest_path(G.tocsr(),unweighted=True,indices=n)\n"
      "out=np.where(s,1,np.where(m,np.where(np.isinf(D[:n]),-1,D[:n]),0))\n"
      "print(' '.join(str(int(x)) for x in out))\n";
  const std::vector<double> ref = ornu_test::parse_numbers(tseries_test::run_python(code));
  ASSERT_EQ(ref.size(), size_t(n));
  int unreached = 0;
  for (int q = 0; q < n; ++q) {
    EXPECT_EQ(d.get()[q], int(ref[q])) << q;
    EXPECT_EQ(mask[q], ref[q] > 0 ? 1 : 0) << q;
    unreached += ref[q] < 0;
  }
  EXPECT_GT(unreached, 0);  // the fixture has pieces no seed reaches
}

TEST(SeededDistance, LinesNoSeedAndBadSizes) {
  std::vector<uint8_t> line(9, 1), seeds(9, 0);
  seeds[0] = seeds[8] = 1;
  DistPtr d(mask_seed_distance(9, 1, 1, line.data(), seeds.data()));
  ASSERT_NE(d, nullptr);
  const int16_t want[9] = {1, 2, 3, 4, 5, 4, 3, 2, 1};
  for (int q = 0; q < 9; ++q) EXPECT_EQ(d.get()[q], want[q]);

  std::vector<uint8_t> mask(9, 1), none(9, 0);
  EXPECT_EQ(mask_seed_distance(9, 1, 1, mask.data(), none.data()), nullptr);
  EXPECT_EQ(mask, std::vector<uint8_t>(9, 1));
  EXPECT_EQ(mask_seed_distance(9, 1, 1, nullptr, none.data()), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mask_seed_distance(0, 1, 1, mask.data(), seeds.data()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("bad grid"), std::string::npos);
}

// Two Gaussian blobs of peaks 1000 and 800 on a floor of 1, touching at a
// saddle: face-connected, with the peaks in different basins.
ImPtr two_blobs() {
  const int nx = 30, ny = 16, nz = 16;
  ImPtr im(mri_new_3D(nx, ny, nz, MRI_short));
  int16_t *v = mri_short_ptr(im.get());
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const double r1 = (i - 8) * (i - 8) + (j - 8) * (j - 8) + (k - 8) * (k - 8);
        const double r2 = (i - 21) * (i - 21) + (j - 8) * (j - 8) + (k - 8) * (k - 8);
        v[i + nx * (j + ny * k)] =
            int16_t(1 + std::lround(1000 * std::exp(-r1 / 18.0) + 800 * std::exp(-r2 / 18.0)));
      }
  im->dx = 2.0f;
  im->zo = -7.0f;
  return im;
}

TEST(Watershed, TwoPlantedBlobsGiveTwoLabels) {
  ImPtr im = two_blobs();
  const int p1 = 8 + 30 * (8 + 16 * 8), p2 = 21 + 30 * (8 + 16 * 8);
  ImPtr lab(watershedize(im.get(), 0.0f));
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(lab->kind, MRI_short);
  EXPECT_EQ(lab->nx, 30);
  EXPECT_EQ(lab->dx, 2.0f);
  EXPECT_EQ(lab->zo, -7.0f);
  const int16_t *l = mri_short_ptr(lab.get());
  std::set<int> labels(l, l + lab->nvox);
  EXPECT_EQ(labels, (std::set<int>{1, 2}));
  EXPECT_EQ(l[p1], 1);  // the larger basin around the brighter blob
  EXPECT_EQ(l[p2], 2);

  // A preflood of the whole height merges the lower peak into the higher.
  ImPtr one(watershedize(im.get(), 1.0f));
  ASSERT_NE(one, nullptr);
  const int16_t *o = mri_short_ptr(one.get());
  EXPECT_EQ(std::set<int>(o, o + one->nvox), std::set<int>{1});
}

TEST(Watershed, RefusesFewVoxelsAndOtherKinds) {
  ImPtr im(mri_new_3D(10, 10, 10, MRI_short));
  int16_t *v = mri_short_ptr(im.get());
  for (int q = 0; q < 999; ++q) v[q] = 5;
  EXPECT_EQ(watershedize(im.get(), 0.0f), nullptr);
  v[999] = 5;
  ImPtr lab(watershedize(im.get(), 0.0f));
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(mri_short_ptr(lab.get())[500], 1);
  ImPtr f(mri_new_3D(10, 10, 10, MRI_float));
  EXPECT_EQ(watershedize(f.get(), 0.0f), nullptr);
  EXPECT_EQ(watershedize(nullptr, 0.0f), nullptr);
}

}  // namespace
