/*
 * Checks the text reports on tracts, bundles and networks, the binary tract records and the
 * tracking set-up record. Small helpers build inputs with predictable values, so that each
 * expected number can be worked out by hand. Reports come back as malloc'ed strings that pass
 * through one helper, while the binary file is read back by a Python script rather than by the
 * project's own code.
 */
#include "surface/tracts/tract_reports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "surface/tracts/binary_tract_records.h"
#include "surface/tracts/tracking_setup.h"
#include "tests/support/oracle.h"

namespace {

// Takes over a malloc'ed report and frees it once copied, so calls can be nested in an expectation
// without leaking. A null report reads as an empty string.
std::string take(char *s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

// The search resumes one character after each hit, so overlapping matches would count separately.
int count(const std::string &s, const std::string &what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// The point and tract vectors die on return, which works only because AppCreateBundle copies both
// the records and their points.
VANDREL_BUNDLE *bundle_of(int ntracts, int npoints) {
  std::vector<float> pts(size_t(3 * npoints), 1.0f);
  std::vector<VANDREL_TRACT> tt(size_t(ntracts), VANDREL_TRACT{3, 3 * npoints, pts.data()});
  return AppCreateBundle(nullptr, ntracts, tt.data());
}

// Voxel i holds base + i, so a value read back tells both the dataset and the voxel it came from.
// The values are malloc'ed because the dataset takes them over as its brick.
THD_3DIM_DATASET *volume(int nx, int ny, int nz, float base) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 n{{nx, ny, nz}};
  EXPECT_EQ(EDIT_dset_items(ds, EKV_nxyz, n, EKV_nvals, 1, EKV_datum_all, MRI_float, EKV_none), 0);
  auto *v = static_cast<float *>(std::malloc(sizeof(float) * size_t(nx * ny * nz)));
  for (int i = 0; i < nx * ny * nz; ++i) v[i] = base + float(i);
  EDIT_substitute_brick(ds, 0, MRI_float, v);
  return ds;
}

}  // namespace

TEST(TractReports, PointLimitsAndRestLines) {
  std::vector<float> pts(21);
  for (int i = 0; i < 21; ++i) pts[size_t(i)] = float(i);
  // N_coords counts floats, not points: 21 is 7 points and 12 is 4.
  VANDREL_TRACT t7 = {4, 21, pts.data()}, t4 = {5, 12, pts.data()};
  std::string s = take(PLIV_Vandrel_Tract_Info(&t7, 0));
  EXPECT_EQ(s.rfind("  track id 4, Npts=7\n", 0), 0u);
  // Point j starts at float 3j, so point 1 reads 3, 4, 5. Detail 0 stops after five points,
  // leaving 7 - 5 = 2.
  EXPECT_NE(s.find("      1 3.000000 4.000000 5.000000\n"), std::string::npos);
  EXPECT_NE(s.find("      ... 2 points remain in tract.\n"), std::string::npos);
  s = take(PLIV_Vandrel_Tract_Info(&t7, -1));
  // A negative detail shows the whole tract: one heading line and 7 points make 8 newlines.
  EXPECT_EQ(count(s, "\n"), 8);
  EXPECT_EQ(s.find("remain"), std::string::npos);
  s = take(PLIV_Vandrel_Tract_Info(&t7, 6));
  EXPECT_NE(s.find("... 1 point remains in tract.\n"), std::string::npos);
  EXPECT_EQ(count(take(PLIV_Vandrel_Tract_Info(&t4, 0)), "\n"), 5);
  EXPECT_EQ(take(PLIV_Vandrel_Tract_Info(nullptr, 0)), "NULL tract pointer");
}

TEST(TractReports, BundlesAndNetworks) {
  VANDREL_BUNDLE *b = bundle_of(12, 7);
  std::string s = take(PLIV_Vandrel_Bundle_Info(b, 0));
  EXPECT_EQ(s.rfind("Bundle has 12 tracts\n", 0), 0u);
  EXPECT_EQ(count(s, "Bun.Trc"), 5);
  EXPECT_NE(s.find("   ... 7 tracts remain in bundle.\n"), std::string::npos);
  EXPECT_EQ(count(take(PLIV_Vandrel_Bundle_Info(b, 20)), "Bun.Trc"), 12);

  // The call empties b and hands the bundle to the network, so Free_Network below is the one
  // release for all three bundles.
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, 0, -1, nullptr, nullptr);
  for (int k = 0; k < 2; ++k) {
    VANDREL_BUNDLE *o = bundle_of(2, 3);
    AppAddBundleToNetwork(net, &o, k + 1, -1, nullptr, nullptr);
  }
  s = take(PLIV_Vandrel_Network_Info(net, 2, 5));
  // Tracts: 12 + 2 + 2 = 16. Points: 12 * 7 + 2 * (2 * 3) = 96.
  EXPECT_EQ(s.rfind("  Network has 3 bundles, 16 tracts, 96 points\n", 0), 0u);
  EXPECT_EQ(count(s, "   Net.Bun. "), 2);
  EXPECT_NE(s.find("\n... 1 bundle remains in network.\n"), std::string::npos);
  // Adding a bundle resets both totals to -1, so these values show that the report filled the
  // caches again.
  EXPECT_EQ(net->N_tracts_cache, 16);
  EXPECT_EQ(net->N_points_cache, 96);
  Free_Network(net);
  EXPECT_EQ(take(PLIV_Vandrel_Network_Info(nullptr, 2, 5)), "NULL network pointer");
}

TEST(TractReports, BinaryTractRecords) {
  ornu_test::TempDir dir;
  THD_3DIM_DATASET *params[4] = {volume(10, 20, 30, 0), volume(10, 20, 30, 100), volume(10, 20, 30, 200),
                                 volume(10, 20, 30, 300)};
  // ind[i][j][k] = i + 10 j + 200 k, the dataset's own voxel order.
  std::vector<int> flat(10 * 20 * 30);
  // The pointer tables refer into flat, so all three vectors must outlive the writer calls.
  std::vector<int *> rows(10 * 20);
  std::vector<int **> planes(10);
  for (int i = 0; i < 10; ++i) {
    planes[size_t(i)] = rows.data() + 20 * i;
    for (int j = 0; j < 20; ++j) {
      rows[size_t(20 * i + j)] = flat.data() + 30 * (20 * i + j);
      for (int k = 0; k < 30; ++k) flat[size_t(30 * (20 * i + j) + k)] = i + 10 * j + 200 * k;
    }
  }
  float p0[3] = {1, 1, 1}, p1[3] = {4, 5, 6};
  int v0[3] = {0, 0, 0}, v1[3] = {2, 3, 1};
  float *pts[2] = {p0, p1};
  int *vox[2] = {v0, v1};
  const int keep[3] = {1, 0, 1}, dim[3] = {10, 20, 30};
  const float del[3] = {2, 2, 2};
  const std::string path = dir.file("tracts.bin");
  for (int single : {0, 1}) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(SimpleWriteDetNetTr(single, f, planes.data(), params, 2, pts, vox, 2, keep, dim, del), 1);
    std::fclose(f);
    // Read back with numpy, independently of the writer's layout code.
    auto r = ornu_test::run_python(
        "import sys, numpy as np\n"
        "b=open(sys.argv[1],'rb').read(); print(len(b))\n"
        "n=int(np.frombuffer(b[:4],'<i4')[0]); print(n)\n"
        "print(' '.join('%g'%x for x in np.frombuffer(b[4:],'<f4')))\n",
        {path});
    ASSERT_TRUE(r.ok());
    const std::vector<double> v = ornu_test::parse_numbers(r.out);
    const int m = single ? 4 : 6;
    // A 4-byte count is followed by m 4-byte floats per point: three coordinates and either one or
    // three dataset values. That is 36 bytes when single is 1 and 52 when it is 0.
    ASSERT_EQ(v[0], 4 + 2 * m * 4);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 1);
    EXPECT_EQ(v[3], 39);  // mirrored: 20 * 2 - 1
    EXPECT_EQ(v[4], 1);
    // The second point sits in voxel (2, 3, 1), index 232, so dataset 2 must give 432 there.
    const double ijk = 2 + 10 * 3 + 200 * 1;
    if (single) {
      EXPECT_EQ(v[5], 200);  // voxel 0 of dataset 2
      EXPECT_EQ(v[2 + m + 3], 200 + ijk);
    } else {
      EXPECT_EQ(v[5], 100);  // datasets 1, 2, 3 at voxel 0
      EXPECT_EQ(v[7], 300);
      EXPECT_EQ(v[2 + m + 4], 200 + ijk);
    }
  }
  // Index 10 is one past the last valid i of a 10-voxel axis, so the writer must refuse it and
  // return 0.
  int out[3] = {10, 0, 0};
  int *bad[1] = {out};
  FILE *f = std::fopen(path.c_str(), "wb");
  testing::internal::CaptureStderr();
  EXPECT_EQ(SimpleWriteDetNetTr(0, f, planes.data(), params, 0, pts, bad, 1, keep, dim, del), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("outside the grid"), std::string::npos);
  std::fclose(f);
  for (auto *p : params) THD_free_dataset(p);
}

TEST(TractReports, TrackingSetup) {
  VIMBO_TRACT_SETUP *s = New_Vimbo_Tract_Setup(nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->grid_dset, nullptr);
  s->grid_dset = volume(2, 2, 2, 0);
  EXPECT_EQ(New_Vimbo_Tract_Setup(s), s);
  // The same record comes back emptied, so the release below meets a null dataset and still
  // returns 1. The record itself is then released with free.
  EXPECT_EQ(s->grid_dset, nullptr);
  EXPECT_EQ(Free_Vimbo_Tract_Setup(s), 1);
  EXPECT_EQ(Free_Vimbo_Tract_Setup(nullptr), 0);
  std::free(s);
}
