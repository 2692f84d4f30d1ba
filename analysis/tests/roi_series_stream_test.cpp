// ROI means of a float32 NIfTI dataset swept as its bricks are read equal,
// bit for bit, those of the loaded dataset: both byte orders, compressed,
// a brick count that is not a multiple of the sweep's block, non-finite
// values kept or set to 0, empty and off-grid lists, with and without
// detrending.  Scaled files, overlapping lists and loaded datasets are left
// to the caller; a file cut short fails with the loader's own message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/roi_series.h"
#include "dataset/dataset.h"
#include "tests/support/oracle.h"

namespace {

const char kWrite[] = R"PY(
import sys, os, numpy as np, nibabel as nib
out = sys.argv[1]
rng = np.random.default_rng(3)
d = (rng.standard_normal((4, 3, 2, 19)) * 50).astype(np.float32)
d[1, 2, 0, 4] = np.nan
d[0, 0, 1, 11] = np.inf
d[3, 1, 1, 18] = -np.inf
for name, order in (("le.nii", "<"), ("be.nii", ">"), ("gz.nii.gz", "<")):
    hdr = nib.Nifti1Header(endianness=order)
    nib.save(nib.Nifti1Image(d.astype(order + "f4"), np.eye(4), header=hdr), os.path.join(out, name))
img = nib.Nifti1Image(d, np.eye(4))
img.header.set_slope_inter(2.0, 0.0)
nib.save(img, os.path.join(out, "scaled.nii"))
nib.save(nib.Nifti1Image(d, np.eye(4)), os.path.join(out, "cut.nii"))
b = open(os.path.join(out, "cut.nii"), "rb").read()
open(os.path.join(out, "cut.nii"), "wb").write(b[:len(b) - 4 * 24 * 5])
)PY";

using Series = std::vector<std::vector<float>>;

// Lists on the 4 x 3 x 2 grid: two disjoint runs, an empty list and one off
// the grid.
std::vector<std::vector<int>> kLists = {{0, 1, 2, 7, 9}, {3, 4, 5, 6, 20, 23}, {}, {8, 24}};

std::vector<THD_roi_vlist> vlists(const std::vector<std::vector<int>> &lists) {
  std::vector<THD_roi_vlist> vl;
  for (const auto &l : lists) vl.push_back({(int)l.size(), l.empty() ? nullptr : const_cast<int *>(l.data())});
  return vl;
}

// Streamed means (status in *st) and, from a fresh open, the loaded ones.
void both(const std::string &file, const std::vector<std::vector<int>> &lists, int polort, int *st, Series &got,
          Series &want) {
  const std::vector<THD_roi_vlist> vl = vlists(lists);
  const int L = (int)lists.size();
  for (Series *s : {&got, &want}) s->assign((size_t)L, std::vector<float>(19, -7.0f));
  std::vector<float *> g, w;
  for (int i = 0; i < L; i++) {
    g.push_back(got[(size_t)i].data());
    w.push_back(want[(size_t)i].data());
  }
  THD_3DIM_DATASET *a = THD_open_dataset(file.c_str());
  ASSERT_NE(a, nullptr) << file;
  *st = THD_roi_mean_series_lists_stream(a, L, vl.data(), polort, g.data());
  EXPECT_EQ(THD_count_databricks(a->dblk), 0) << "the streamed dataset stays unloaded";
  DSET_delete(a);
  THD_3DIM_DATASET *b = THD_open_dataset(file.c_str());
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(THD_load_datablock(b->dblk));
  THD_roi_mean_series_lists(b, L, vl.data(), polort, w.data());
  DSET_delete(b);
}

bool same_bits(const Series &a, const Series &b) {
  for (size_t i = 0; i < a.size(); i++)
    if (std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(float)) != 0) return false;
  return true;
}

class RoiSeriesStream : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ornu_test::TempDir("roi_stream");
    const ornu_test::RunResult r = ornu_test::run_python(kWrite, {dir_->path()});
    ASSERT_TRUE(r.ok()) << r.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string path(const char *name) { return dir_->path() + "/" + name; }
  static ornu_test::TempDir *dir_;
};
ornu_test::TempDir *RoiSeriesStream::dir_ = nullptr;

TEST_F(RoiSeriesStream, SameBitsAsTheLoadedDataset) {
  for (const char *file : {"le.nii", "be.nii", "gz.nii.gz"})
    for (int keep : {1, 0})
      for (int polort : {-1, 1}) {
        SCOPED_TRACE(std::string(file) + " keep " + std::to_string(keep) + " polort " + std::to_string(polort));
        THD_nifti_read_options_scope opts({keep, 0});
        int st = 0;
        Series got, want;
        testing::internal::CaptureStderr();
        both(path(file), kLists, polort, &st, got, want);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(st, 1);
        EXPECT_TRUE(same_bits(got, want));
        // Without the keep option both the sweep and the load warn once.
        const size_t warn = err.find("corrected 3 float errors");
        EXPECT_EQ(warn != std::string::npos, keep == 0) << err;
        if (warn != std::string::npos) {
          EXPECT_NE(err.find("corrected 3 float errors", warn + 1), std::string::npos);
        }
      }
}

TEST_F(RoiSeriesStream, LeftToTheCallerWhenItCannotSweep) {
  int st = 1;
  Series got, want;
  both(path("scaled.nii"), kLists, -1, &st, got, want);  // a sub-brick factor
  EXPECT_EQ(st, 0);
  both(path("le.nii"), {{0, 1, 2}, {2, 3}}, -1, &st, got, want);  // a shared voxel
  EXPECT_EQ(st, 0);
  THD_3DIM_DATASET *d = THD_open_dataset(path("le.nii").c_str());
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(THD_load_datablock(d->dblk));
  const std::vector<THD_roi_vlist> vl = vlists(kLists);
  std::vector<float> s((size_t)kLists.size() * 19);
  std::vector<float *> p;
  for (size_t i = 0; i < kLists.size(); i++) p.push_back(s.data() + i * 19);
  EXPECT_EQ(THD_roi_mean_series_lists_stream(d, (int)kLists.size(), vl.data(), -1, p.data()), 0);  // in memory
  DSET_delete(d);
}

TEST_F(RoiSeriesStream, ShortFileFailsWithTheLoadersMessage) {
  const std::vector<THD_roi_vlist> vl = vlists(kLists);
  std::vector<float> s((size_t)kLists.size() * 19);
  std::vector<float *> p;
  for (size_t i = 0; i < kLists.size(); i++) p.push_back(s.data() + i * 19);
  THD_3DIM_DATASET *a = THD_open_dataset(path("cut.nii").c_str());
  ASSERT_NE(a, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_roi_mean_series_lists_stream(a, (int)kLists.size(), vl.data(), -1, p.data()), -1);
  const std::string streamed = testing::internal::GetCapturedStderr();
  DSET_delete(a);
  THD_3DIM_DATASET *b = THD_open_dataset(path("cut.nii").c_str());
  ASSERT_NE(b, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(THD_load_datablock(b->dblk));
  const std::string loaded = testing::internal::GetCapturedStderr();
  DSET_delete(b);
  EXPECT_NE(streamed.find("shorter than its header says"), std::string::npos) << streamed;
  EXPECT_EQ(streamed, loaded);
}

}  // namespace
