// Volumes from node values: the grid built from sizes and orientation, the
// placement by indices and by millimetres (checked with numpy on the NIfTI
// file that nibabel reads), value conversions, masks and the refusals.
#include "surface/geometry/volume_from_node_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/write.h"
#include "tests/support/oracle.h"

namespace {

// Builds the options the tests below start from, with sizes, datum, orientation code and output
// place set and the rest left at the defaults of PLIV_New_FormOrnuDset_Opt. The strings are strdup
// copies because the options outlive the arguments, and one test releases orcode with free() to
// swap it.
PLIV_FormOrnuDset_Opt *grid_opt(int nx, int ny, int nz, int datum, const char *orcode, const std::string &dir) {
  PLIV_FormOrnuDset_Opt *o = PLIV_New_FormOrnuDset_Opt();
  o->dimen[0] = nx, o->dimen[1] = ny, o->dimen[2] = nz;
  o->datum = datum;
  o->orcode = strdup(orcode);
  o->prefix = strdup("vol");
  o->prefix_path = strdup(dir.c_str());
  return o;
}

// Reads voxel (i, j, k) of sub-brick 0, with i running fastest. T must match the datum the grid
// was made with, as the cast is unchecked: float for 3, short for 1, unsigned char for 0. The
// indices are not range-checked either.
template <typename T>
T at(THD_3DIM_DATASET *d, int i, int j, int k) {
  return static_cast<T *>(DSET_BRICK_ARRAY(d, 0))[(k * DSET_NY(d) + j) * DSET_NX(d) + i];
}

TEST(VolumeFromNodeValues, IndexEntriesFillTheGridNibabelReads) {
  ornu_test::TempDir tmp;
  PLIV_FormOrnuDset_Opt *o = grid_opt(4, 5, 6, 3, "RAI", tmp.path());
  // A fill that no entry carries, so an untouched voxel can be told from a written one.
  o->fval = -1.0f;
  // Triples with halves and out-of-range entries; the last entry of a voxel wins.
  const std::vector<float> ijk = {0, 0, 0, 3, 4, 5, 2.5f, 1, 1, -0.4f, 2, 3, -0.6f, 0, 0, 1, 5, 0, 1, 1, 6, 3, 4, 5};
  // One value per triple. Entries 4 to 6 fall outside on i, j and k in turn, so 50, 60 and 70 must
  // appear nowhere; entry 7 hits the voxel of entry 1, so 25 replaces 20.
  const std::vector<float> vals = {10, 20, 30, 40, 50, 60, 70, 25};
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *d = PLIV_FormOrnudset(ijk.data(), vals.data(), 8, o);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(o->header_exists, 0);
  EXPECT_NE(err.find("entry 4: i index=-1 is invalid, ignoring"), std::string::npos) << err;
  EXPECT_NE(err.find("entry 5: j index=5 is invalid, ignoring"), std::string::npos) << err;
  EXPECT_NE(err.find("entry 6: k index=6 is invalid\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Overwrite voxel 3 4 5\n"), std::string::npos) << err;
  ASSERT_TRUE(THD_write_3dim_dataset(nullptr, "vol.nii", d, true));
  THD_free_dataset(d);
  const std::string py =
      "import sys, numpy as np, nibabel as nb\n"
      "img = nb.load(sys.argv[1]); a = np.asanyarray(img.dataobj)\n"
      "e = np.full((4,5,6), -1.0, np.float32)\n"
      "e[0,0,0]=10; e[2,1,1]=30; e[0,2,3]=40; e[3,4,5]=25\n"  // 2.5 rounds to 2, -0.4 to 0
      "print(a.shape, a.dtype, bool(np.array_equal(a, e)))\n";
  // The array is compared whole, so a stray write or a swapped axis fails as surely as a wrong
  // value.
  const auto r = ornu_test::run_python(py, {tmp.path() + "/vol.nii"});
  EXPECT_EQ(r.out, "(4, 5, 6) float32 True\n") << r.err;
  PLIV_Free_FormOrnuDset_Opt(o);
}

// Entry values and the fill convert differently. Entries are rounded and clamped: 40000 becomes
// 32767 and -40000 becomes -32767 as short, 300 becomes 255 and -3 becomes 0 as byte. The fill is
// not clamped to those limits: -40000 ends as -32768 in a short, and 300 wraps to 300 - 256 = 44
// in a byte.
TEST(VolumeFromNodeValues, ConversionsOfShortAndByte) {
  ornu_test::TempDir tmp;
  struct Case {
    int datum;
    float fval;
    std::vector<float> vals;
    std::vector<double> want;  // voxels 0..n-1, then the fill at the last voxel
  } cases[] = {{1, -40000, {40000, -40000, 2.5f, 3.5f}, {32767, -32767, 2, 4, -32768}},
               {0, 300, {300, -3, 7.5f, 1}, {255, 0, 8, 1, 44}}};
  for (const Case &c : cases) {
    PLIV_FormOrnuDset_Opt *o = grid_opt(5, 2, 1, c.datum, "RAI", tmp.path());
    o->fval = c.fval;
    std::vector<float> ijk;
    for (size_t e = 0; e < c.vals.size(); ++e) ijk.insert(ijk.end(), {static_cast<float>(e), 0, 0});
    THD_3DIM_DATASET *d = PLIV_FormOrnudset(ijk.data(), c.vals.data(), static_cast<int>(c.vals.size()), o);
    ASSERT_NE(d, nullptr);
    for (size_t e = 0; e < c.want.size(); ++e) {
      // want holds one element more than vals; that last one is looked up at (4, 1, 0), the far
      // corner of the 5 x 2 x 1 grid, which no entry reaches because entry e goes to (e, 0, 0).
      const int i = e < c.vals.size() ? static_cast<int>(e) : 4, j = e < c.vals.size() ? 0 : 1;
      const double got = c.datum == 1 ? at<short>(d, i, j, 0) : at<unsigned char>(d, i, j, 0);
      EXPECT_EQ(got, c.want[e]) << "datum " << c.datum << " entry " << e;
    }
    THD_free_dataset(d);
    PLIV_Free_FormOrnuDset_Opt(o);
  }
}

TEST(VolumeFromNodeValues, GridFromOrientationCode) {
  ornu_test::TempDir tmp;
  PLIV_FormOrnuDset_Opt *o = grid_opt(4, 4, 4, 1, "LPI", tmp.path());
  o->full_list = 1;
  std::vector<unsigned char> mask(64, 0);
  // Index 5 is voxel (1, 1, 0), as (0 * 4 + 1) * 4 + 1 = 5, and 63 is the last voxel (3, 3, 3).
  mask[5] = mask[63] = 1;
  o->mmask = static_cast<unsigned char *>(malloc(64));
  memcpy(o->mmask, mask.data(), 64);
  o->dval = 9;
  testing::internal::CaptureStderr();
  // With full_list set there are no coordinates; the count is the whole grid, 4 * 4 * 4 = 64, and
  // with no values given the masked voxels take dval.
  THD_3DIM_DATASET *d = PLIV_FormOrnudset(nullptr, nullptr, 64, o);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(d, nullptr);
  EXPECT_NE(err.find("2 voxels found in mask"), std::string::npos);
  EXPECT_FLOAT_EQ(d->daxes->xxdel, -1);
  EXPECT_FLOAT_EQ(d->daxes->yydel, -1);
  EXPECT_FLOAT_EQ(d->daxes->zzdel, 1);
  // Four 1 mm voxels span -2 to 1 on an axis running upwards and 2 to -1 on one running downwards,
  // so the origin's sign follows the step's.
  EXPECT_FLOAT_EQ(d->daxes->xxorg, 2);
  EXPECT_FLOAT_EQ(d->daxes->yyorg, 2);
  EXPECT_FLOAT_EQ(d->daxes->zzorg, -2);
  int nine = 0;
  for (int v = 0; v < 64; ++v) nine += static_cast<short *>(DSET_BRICK_ARRAY(d, 0))[v] == 9;
  EXPECT_EQ(nine, 2);
  EXPECT_EQ(at<short>(d, 1, 1, 0), 9);
  THD_free_dataset(d);
  PLIV_Free_FormOrnuDset_Opt(o);
}

TEST(VolumeFromNodeValues, MillimetreEntriesOnATemplate) {
  ornu_test::TempDir tmp;
  PLIV_FormOrnuDset_Opt *g = grid_opt(4, 4, 4, 3, "RAI", tmp.path());
  // The template only supplies a grid: no entries and an all-zero mask, with the options completed
  // in a lambda called on the spot.
  THD_3DIM_DATASET *tmpl = PLIV_FormOrnudset(nullptr, nullptr, 0, [&] {
    g->full_list = 0;
    g->mmask = static_cast<unsigned char *>(calloc(64, 1));
    return g;
  }());
  ASSERT_NE(tmpl, nullptr);
  PLIV_FormOrnuDset_Opt *o = PLIV_New_FormOrnuDset_Opt();
  o->mset = tmpl;
  o->index_coords = 0;
  o->reorder_coords = 0;
  o->datum = 3;
  o->prefix = strdup("mm");
  o->prefix_path = strdup(tmp.path().c_str());
  // Centres run -2 .. 1 on each axis (DICOM order for RAI): half a voxel
  // beyond the last centre lands in the edge voxel, 0.51 beyond is skipped.
  const float xyz[] = {1.5f, -2, -2, 1.51f, 0, 0, -1, 0, 1};
  const float vals[] = {1, 2, 3};
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *d = PLIV_FormOrnudset(xyz, vals, 3, o);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(d, nullptr);
  EXPECT_NE(err.find("line 1: x coord=1.51 is outside"), std::string::npos) << err;
  EXPECT_FLOAT_EQ(at<float>(d, 3, 0, 0), 1);
  EXPECT_FLOAT_EQ(at<float>(d, 1, 2, 3), 3);
  float sum = 0;
  for (int v = 0; v < 64; ++v) sum += static_cast<float *>(DSET_BRICK_ARRAY(d, 0))[v];
  // 1 + 3: the skipped entry's 2 was not put in some other voxel, and the rest stayed 0.
  EXPECT_FLOAT_EQ(sum, 4);
  THD_free_dataset(d);
  // The template is detached before the options are freed, since it has its own free below.
  o->mset = nullptr;
  PLIV_Free_FormOrnuDset_Opt(o);
  THD_free_dataset(tmpl);
  PLIV_Free_FormOrnuDset_Opt(g);
}

TEST(VolumeFromNodeValues, RefusalsAndWarnings) {
  ornu_test::TempDir tmp;
  const float one[3] = {0, 0, 0};
  struct Case {
    int nx;
    const char *orcode;
    bool full, mm;
    // Each case breaks one rule: a size of 1 along i with no master, no orientation code, a full
    // list given together with coordinates, and millimetres without a master grid.
    const char *msg;
  } cases[] = {{1, "RAI", false, false, "Must use exactly one of Opt->master or Opt->dimen options"},
               {4, nullptr, false, false, "Huh?"},
               {4, "RAI", true, false, "Opt->full_list && NodeList"},
               {4, "RAI", false, true, "Can't use mm coords without master."}};
  for (const Case &c : cases) {
    PLIV_FormOrnuDset_Opt *o = grid_opt(c.nx, 10, 10, 1, "RAI", tmp.path());
    free(o->orcode);
    o->orcode = c.orcode ? strdup(c.orcode) : nullptr;
    o->full_list = c.full;
    o->index_coords = c.mm ? 0 : 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_FormOrnudset(one, nullptr, 1, o), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.msg), std::string::npos) << c.msg;
    PLIV_Free_FormOrnuDset_Opt(o);
  }
  PLIV_FormOrnuDset_Opt *o = grid_opt(2, 2, 2, 1, "RAI", tmp.path());
  // The two differ but share the integer part 1, which is enough for the warning. It does not stop
  // the call: the dataset is still made, and the listed voxel holds dval rounded to 2.
  o->dval = 1.7f, o->fval = 1.2f;
  testing::internal::CaptureStderr();
  THD_3DIM_DATASET *d = PLIV_FormOrnudset(one, nullptr, 1, o);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("dval and fval are the same!"), std::string::npos);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(at<short>(d, 0, 0, 0), 2);
  THD_free_dataset(d);
  PLIV_Free_FormOrnuDset_Opt(o);
}

}  // namespace
