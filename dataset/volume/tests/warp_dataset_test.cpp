// Dataset warps: grids, scale factors, padding, prefixes and refusals, and
// the masked dataset copy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/tests/tseries_util.h"

namespace {

using tseries_test::DsetPtr;
using tseries_test::make_dataset;

// Serves as both point maps, so a warp through it changes nothing but the sampling grid.
void identity_point(float x, float y, float z, float *a, float *b, float *c) {
  *a = x;
  *b = y;
  *c = z;
}

// A float (or short) dataset on a 1 mm R-L, A-P, I-S grid whose voxel
// (i, j, k) holds 1 + i + 10 j + 100 k.
THD_3DIM_DATASET *coded(int nx, int ny, int nz, int kind = MRI_float) {
  // Values are unique while nx and ny are at most 10, so reading a wrong voxel shows up as a wrong
  // number: voxel (3, 2, 2) holds 1 + 3 + 20 + 200 = 224. Larger grids repeat values, as (10, 0,
  // 0) and (0, 1, 0) both hold 11.
  THD_3DIM_DATASET *ds = make_dataset(nx, ny, nz, 1, kind);
  THD_fvec3 d{{1.0f, 1.0f, 1.0f}}, o{{0.0f, 0.0f, 0.0f}};
  THD_ivec3 orient{{0, 3, 4}};
  EDIT_dset_items(ds, EKV_xyzdel, d, EKV_xyzorg, o, EKV_xyzorient, orient, EKV_none);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        // The first index runs fastest, then the second, then the third; the tests below index
        // their outputs in the same order.
        const int q = i + nx * (j + ny * k);
        if (kind == MRI_float)
          static_cast<float *>(DSET_ARRAY(ds, 0))[q] = 1.0f + i + 10.0f * j + 100.0f * k;
        else
          static_cast<int16_t *>(DSET_ARRAY(ds, 0))[q] = int16_t(1 + i + 10 * j + 100 * k);
      }
  return ds;
}

// The kernel code is a setting that outlasts the test which makes it. The destructor puts back
// linear, not the code found on entry, and it runs even when an ASSERT leaves the test early.
// Nearest-neighbour sampling lets a test compare whole values exactly.
struct KernelScope {
  explicit KernelScope(int code) { mri_warp3D_set_kernel(code); }
  ~KernelScope() { mri_warp3D_set_kernel(WARP3D_LINEAR); }
};

// Equal grids and identity maps make output voxel q read input voxel q, so all 6 * 5 * 4 = 120
// values must come back unchanged.
TEST(WarpDataset, IdentityOnTheSameGridKeepsValues) {
  KernelScope nn(WARP3D_NEAREST);
  DsetPtr in(coded(6, 5, 4));
  // The values are copied first because the warp releases the input's data, which leaves nothing
  // to compare with afterwards.
  const std::vector<float> before(static_cast<float *>(DSET_ARRAY(in.get(), 0)),
                                  static_cast<float *>(DSET_ARRAY(in.get(), 0)) + 120);
  DsetPtr out(THD_warp3D(in.get(), identity_point, identity_point, nullptr, "same", 0, 0));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(DSET_NX(out.get()), 6);
  EXPECT_EQ(DSET_NZ(out.get()), 4);
  EXPECT_EQ(DSET_NVALS(out.get()), 1);
  const float *o = static_cast<float *>(DSET_ARRAY(out.get(), 0));
  for (int q = 0; q < 120; ++q) EXPECT_EQ(o[q], before[q]) << q;
  EXPECT_EQ(DSET_ARRAY(in.get(), 0), nullptr);  // the input's data were released
  EXPECT_STREQ(DSET_PREFIX(out.get()), "same");
}

// The matrix takes output points to input points, so output voxel (1, 2, 3) reads input (1 + 2, 2,
// 3 - 1) = (3, 2, 2). A positive offset therefore moves the picture towards lower indices.
TEST(WarpDataset, MatrixShiftMovesTheData) {
  KernelScope nn(WARP3D_NEAREST);
  DsetPtr in(coded(8, 6, 5));
  THD_affine_map m{};
  m.mm.m[0][0] = m.mm.m[1][1] = m.mm.m[2][2] = 1.0f;
  m.vv.xyz[0] = 2.0f;  // output x reads input x + 2 mm
  m.vv.xyz[2] = -1.0f;
  DsetPtr out(THD_warp3D_by_matrix(in.get(), m, nullptr, "shift", 0, 0));
  ASSERT_NE(out, nullptr);
  const float *o = static_cast<float *>(DSET_ARRAY(out.get(), 0));
  // Along the R-L axis the index grows with x; along I-S with z.
  EXPECT_EQ(o[1 + 8 * (2 + 6 * 3)], 1.0f + 3 + 20 + 200);
  EXPECT_EQ(o[7 + 8 * (2 + 6 * 3)], 0.0f);  // beyond the grid
  // Output plane 0 reads input plane -1, which is outside the grid, and gets 0.
  EXPECT_EQ(o[1 + 8 * (2 + 6 * 0)], 0.0f);

  m.mm.m[2][0] = 1.0f;  // rows 0 and 2 now equal: singular
  m.mm.m[2][2] = 0.0f;
  testing::internal::CaptureStderr();
  // The first warp has already released this input's data, but the matrix is tested before the
  // dataset is touched, so the message is still the one about the matrix.
  EXPECT_EQ(THD_warp3D_by_matrix(in.get(), m, nullptr, "bad", 0, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("singular"), std::string::npos);
}

// The 20 voxels of 1 mm span -0.5 to 19.5, and the new grid is laid over that box of outer faces,
// not over the voxel centres.
TEST(WarpDataset, VoxelSizeGridEnclosesTheInput) {
  DsetPtr in(coded(20, 20, 20));
  float d = 2.0f;
  DsetPtr out(THD_warp3D(in.get(), identity_point, identity_point, &d, "vox", 0, 9));  // 9 acts as 1
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(DSET_NX(out.get()), 10);  // (int)(20/2 + 0.999)
  EXPECT_EQ(DSET_NY(out.get()), 10);
  EXPECT_EQ(out->daxes->xxdel, 2.0f);
  EXPECT_FLOAT_EQ(out->daxes->xxorg, 0.5f);  // centred: 9.5 - 4.5*2
  float tiny = 1e-6f;                        // a grid far beyond what an image may hold
  // The warp above released the first input's data, so a fresh one is used. At this size each axis
  // asks for about 20 million voxels, which still fits an int, so it is the limit on the product
  // that refuses.
  DsetPtr in3(coded(20, 20, 20));
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_warp3D(in3.get(), identity_point, identity_point, &tiny, "vox", 0, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("too large"), std::string::npos);
  // Invalid sizes keep the input's grid.
  for (float bad : {0.0f, -1.0f, float(NAN)}) {
    // None of the three sizes is greater than 0 once the NaN has been zeroed, so no cubic grid is
    // built.
    DsetPtr in2(coded(6, 5, 4));
    DsetPtr same(THD_warp3D(in2.get(), identity_point, identity_point, &bad, "x", 0, 1));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(DSET_NX(same.get()), 6);
  }
}

TEST(WarpDataset, PermutedAxesAndTemplateGrids) {
  KernelScope nn(WARP3D_NEAREST);
  // Input axes A-P, R-L, I-S: onto an R-L, A-P, I-S grid the first two
  // index axes trade places.
  DsetPtr in(coded(6, 5, 4));
  // The input's first index now runs along A-P and its second along R-L, so output voxel (i, j, k)
  // reads input (j, i, k). Output (4, 5, 3), for example, holds 1 + 5 + 40 + 300 = 346.
  THD_ivec3 orient{{3, 0, 4}};
  EDIT_dset_items(in.get(), EKV_xyzorient, orient, EKV_none);
  float d = 1.0f;
  // The box measures 5 by 6 by 4 mm, and centring puts the first 1 mm voxel back at coordinate 0,
  // so the samples fall exactly on input voxels.
  DsetPtr out(THD_warp3D(in.get(), identity_point, identity_point, &d, "perm", 0, WARP3D_GRID_VOXEL));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(DSET_NX(out.get()), 5);
  ASSERT_EQ(DSET_NY(out.get()), 6);
  ASSERT_EQ(DSET_NZ(out.get()), 4);
  const float *o = static_cast<float *>(DSET_ARRAY(out.get(), 0));
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 5; ++i) ASSERT_EQ(o[i + 5 * (j + 6 * k)], 1.0f + j + 10 * i + 100 * k);

  // A non-finite voxel size is set to 0 where the caller keeps it, and dropped: the input's grid stays.
  float bad = std::nanf("");
  DsetPtr in3(coded(6, 5, 4));
  DsetPtr same(THD_warp3D(in3.get(), identity_point, identity_point, &bad, "same", 0, WARP3D_GRID_VOXEL));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(bad, 0.0f);
  EXPECT_EQ(DSET_NX(same.get()), 6);
  EXPECT_EQ(DSET_NY(same.get()), 5);

  // A template of 2 mm voxels: output voxel (i, j, k) reads input (2i, 2j, 2k).
  DsetPtr tmpl(coded(3, 3, 2));
  THD_fvec3 del{{2.0f, 2.0f, 2.0f}};
  // Only the spacing changes. The origin stays at 0, so output index 2 lies at 4 mm, which is
  // input index 4. The template lends its grid alone; the values come from in2.
  EDIT_dset_items(tmpl.get(), EKV_xyzdel, del, EKV_none);
  DsetPtr in2(coded(6, 6, 4));
  DsetPtr on(THD_warp3D(in2.get(), identity_point, identity_point, tmpl.get(), "tmpl", 0, WARP3D_GRID_TEMPLATE));
  ASSERT_NE(on, nullptr);
  ASSERT_EQ(DSET_NX(on.get()), 3);
  ASSERT_EQ(DSET_NZ(on.get()), 2);
  const float *t = static_cast<float *>(DSET_ARRAY(on.get(), 0));
  EXPECT_EQ(t[2 + 3 * (1 + 3 * 1)], 1.0f + 4 + 20 + 200);
}

TEST(WarpDataset, PaddingPrefixAndScaleFactors) {
  DsetPtr in(coded(6, 5, 4, MRI_short));
  // A factor other than 1 sends the shorts through float: they are scaled before sampling and
  // turned back into shorts with a factor afterwards.
  EDIT_dset_items(in.get(), EKV_brick_fac_one + 0, 0.5, EKV_none);
  DsetPtr out(THD_warp3D(in.get(), identity_point, identity_point, nullptr, "has blank", 2, 0));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(DSET_NX(out.get()), 10);
  EXPECT_EQ(DSET_NY(out.get()), 9);
  EXPECT_EQ(DSET_NZ(out.get()), 8);
  EXPECT_STREQ(DSET_PREFIX(out.get()), "warped");
  EXPECT_EQ(DSET_BRICK_TYPE(out.get(), 0), MRI_short);
  const float fac = DSET_BRICK_FACTOR(out.get(), 0);
  EXPECT_GE(fac, 0.5f);
  // The warp may choose a new factor, so the product of short and factor is compared, here with
  // 161. Rounding to a whole short can miss by half a step, hence the tolerance of 0.5 * fac.
  const int16_t *o = static_cast<int16_t *>(DSET_ARRAY(out.get(), 0));
  // Input voxel (1, 2, 3) now sits at (3, 4, 5): 0.5 * (1 + 1 + 20 + 300).
  EXPECT_NEAR(o[3 + 10 * (4 + 9 * 5)] * fac, 0.5 * 322, 0.5 * fac + 1e-3);
}

TEST(WarpDataset, Refusals) {
  DsetPtr one(coded(1, 1, 1));
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_warp3D(one.get(), identity_point, identity_point, nullptr, "p", 0, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("THD_warp3D has nxin=1 nyin=1 nzin=1!"), std::string::npos);
  DsetPtr in(coded(6, 5, 4));
  float d = 2.0f;
  testing::internal::CaptureStderr();
  // The inverse map is required for any grid, the forward one only when a voxel-size grid needs
  // its box. These refusals come before padding and loading, so the input keeps its data for the
  // NaN case below.
  EXPECT_EQ(THD_warp3D(in.get(), identity_point, nullptr, nullptr, "p", 0, 0), nullptr);
  EXPECT_EQ(THD_warp3D(in.get(), nullptr, identity_point, &d, "p", 0, 1), nullptr);
  EXPECT_EQ(THD_warp3D(nullptr, identity_point, identity_point, nullptr, "p", 0, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("THD_warp3D has bad inputs!"), std::string::npos);
  // A sub-brick with a NaN cannot be warped: the call fails cleanly.
  static_cast<float *>(DSET_ARRAY(in.get(), 0))[3] = NAN;
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_warp3D(in.get(), identity_point, identity_point, nullptr, "p", 0, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("THD_warp3D fails at ival=0"), std::string::npos);
}

// The two heights send the maps through both of their branches. For z = -30 the point goes to
// about (10.10, -19.05, -36.86) and returns to about (10, -20, -30); the rounded constants make
// the match close, not exact.
TEST(WarpDataset, TemplateConversionMapsInvertEachOther) {
  for (float z : {-30.0f, 25.0f}) {
    float x1, y1, z1, x2, y2, z2;
    talairach_to_mni_point(10.0f, -20.0f, z, &x1, &y1, &z1);
    mni_to_talairach_point(x1, y1, z1, &x2, &y2, &z2);
    EXPECT_NEAR(x2, 10.0f, 0.05f);
    EXPECT_NEAR(y2, -20.0f, 0.6f);
    EXPECT_NEAR(z2, z, 0.6f);
  }
}

TEST(WarpDataset, TemplateWarpsUseTheTemplatePointMaps) {
  using Warp = THD_3DIM_DATASET *(*)(THD_3DIM_DATASET *, void *, const char *, int, int);
  using Point = void (*)(float, float, float, float *, float *, float *);
  const struct {
    Warp warp;
    Point forward, inverse;
  } cases[] = {{THD_warp3D_talairach_to_mni, talairach_to_mni_point, mni_to_talairach_point},
               {THD_warp3D_mni_to_talairach, mni_to_talairach_point, talairach_to_mni_point}};
  for (const auto &c : cases) {
    // Two equal inputs are needed, since each warp releases the data of its own.
    DsetPtr a(coded(6, 5, 4)), b(coded(6, 5, 4));
    DsetPtr got(c.warp(a.get(), nullptr, "template", 0, 0));
    DsetPtr want(THD_warp3D(b.get(), c.forward, c.inverse, nullptr, "points", 0, 0));
    ASSERT_NE(got, nullptr);
    ASSERT_NE(want, nullptr);
    ASSERT_EQ(DSET_NVOX(got.get()), DSET_NVOX(want.get()));
    const float *g = static_cast<float *>(DSET_ARRAY(got.get(), 0)),
                *w = static_cast<float *>(DSET_ARRAY(want.get(), 0));
    // Equality alone would also hold if neither warp moved anything. The input value is rebuilt
    // from q: q = 100 gives i = 4, j = 1, k = 3 and so 1 + 4 + 10 + 300 = 315.
    bool moved = false;
    for (int q = 0; q < DSET_NVOX(got.get()); ++q) {
      EXPECT_EQ(g[q], w[q]) << q;
      moved = moved || g[q] != 1.0f + q % 6 + 10.0f * (q / 6 % 5) + 100.0f * (q / 30);
    }
    EXPECT_TRUE(moved) << "the template map changes the data";
  }
}

TEST(MaskedCopy, KeepsMaskedValuesAndFactor) {
  DsetPtr in(coded(6, 5, 4, MRI_short));
  EDIT_dset_items(in.get(), EKV_brick_fac_one + 0, 0.5, EKV_none);
  std::vector<uint8_t> mask(120, 0);
  // Voxel 7 is (1, 1, 0) and stores 12, voxel 100 is (4, 1, 3) and stores 315; the other 118 must
  // come out as 0.
  mask[7] = mask[100] = 1;
  DsetPtr out(THD_masked_copy_dataset(in.get(), mask.data(), "masked"));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(DSET_BRICK_FACTOR(out.get(), 0), 0.5f);
  const int16_t *o = static_cast<int16_t *>(DSET_ARRAY(out.get(), 0));
  // Unlike a warp, the masked copy leaves the input's data in memory, so they can be read after
  // the call.
  const int16_t *v = static_cast<int16_t *>(DSET_ARRAY(in.get(), 0));
  for (int q = 0; q < 120; ++q) EXPECT_EQ(o[q], mask[q] ? v[q] : 0) << q;
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_masked_copy_dataset(in.get(), nullptr, "m"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing dataset or mask"), std::string::npos);
  // a null prefix is passed on: the editor refuses it and the copy keeps the
  // empty copy's names, with the masked values and each sub-brick's kind
  testing::internal::CaptureStderr();
  DsetPtr unnamed(THD_masked_copy_dataset(in.get(), mask.data(), nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(unnamed, nullptr);
  EXPECT_NE(err.find("illegal new prefix"), std::string::npos) << err;
  EXPECT_STRNE(DSET_PREFIX(unnamed.get()), "masked");
  EXPECT_EQ(DSET_BRICK_TYPE(unnamed.get(), 0), MRI_short);
  EXPECT_EQ(static_cast<int16_t *>(DSET_ARRAY(unnamed.get(), 0))[7], v[7]);
}

}  // namespace
