// Clip levels, mask morphology and filling, and the automatic mask on
// synthetic volumes.
//
// Clip level and automatic mask of float volumes holding infinities or
// NaNs: such voxels are left out of the histogram scale and of the octant
// centre instead of collapsing the scale (and indexing outside the histogram).
#include "dataset/volume/automask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "dataset/analysis.h"
#include "dataset/editing/edit_items.h"
#include "dataset/tests/tseries_util.h"
#include "dataset/volume/clip_level.h"
#include "image/mri_image.h"
#include "image/mri_max.h"

using namespace tseries_test;

namespace {

// A bright ellipsoid (value ~1000) in dim noise (~0..50), optionally hollow
// with a dark cavity of radius fraction `cavity`.
ImPtr ellipsoid(int nx, int ny, int nz, float cavity, std::vector<uint8_t> *truth) {
  ImPtr im(mri_new_3D(nx, ny, nz, MRI_float));
  float *f = mri_float_ptr(im.get());
  // The fixed seed gives the same volume in each run. Noise is drawn for each voxel, bright or
  // not, so changing the cavity leaves the noise as it was.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> noise(0.0f, 50.0f);
  const float cx = (nx - 1) / 2.0f, cy = (ny - 1) / 2.0f, cz = (nz - 1) / 2.0f;
  const float ax = nx * 0.35f, ay = ny * 0.3f, az = nz * 0.32f;
  if (truth) truth->assign((size_t)nx * ny * nz, 0);
  int64_t p = 0;
  for (int k = 0; k < nz; k++)
    for (int j = 0; j < ny; j++)
      for (int i = 0; i < nx; i++, p++) {
        const float r2 =
            (i - cx) * (i - cx) / (ax * ax) + (j - cy) * (j - cy) / (ay * ay) + (k - cz) * (k - cz) / (az * az);
        // truth marks the whole ellipsoid, cavity included, while only the part outside the cavity
        // is brightened; a mask matches truth there only if it fills the cavity. With cavity 0 the
        // whole shape is bright.
        const bool in = r2 <= 1.0f;
        f[p] = noise(rng);
        if (in && r2 >= cavity * cavity) f[p] += 1000.0f;
        if (truth) (*truth)[p] = in;
      }
  return im;
}

struct SettingsReset {
  // The destructor puts the default settings back at the end of each test that declares one, also
  // when an ASSERT leaves the test early, so that one test's settings do not reach the next.
  ~SettingsReset() { THD_automask_settings_record() = THD_automask_settings{}; }
};

}  // namespace

TEST(TseriesClip, CountsAndFractions) {
  ImPtr b(mri_new_3D(20, 20, 1, MRI_byte));
  uint8_t *bp = mri_byte_ptr(b.get());
  // 222 positive voxels are still too few for a level and give 0; the one added below makes 223,
  // which is enough.
  for (int i = 0; i < 222; i++) bp[i] = (uint8_t)(10 + i % 100);
  EXPECT_EQ(THD_cliplevel(b.get(), 0.5f), 0.0f);
  bp[222] = 50;
  const float c = THD_cliplevel(b.get(), 0.5f);
  EXPECT_GT(c, 0.0f);
  for (float f : {1.0f, 0.99f, 0.0f, -0.2f}) EXPECT_EQ(THD_cliplevel(b.get(), f), c) << f;
  // Every positive voxel in the top bin: the refinement never counts it.
  for (int i = 0; i < 400; i++) bp[i] = 255;
  EXPECT_EQ(THD_cliplevel(b.get(), 0.5f), 0.0f);

  ImPtr f(mri_new_3D(20, 20, 1, MRI_float));
  float *fp = mri_float_ptr(f.get());
  for (int i = 0; i < 400; i++) fp[i] = -1.0f - i;
  EXPECT_EQ(THD_cliplevel(f.get(), 0.5f), 0.0f);
  for (int i = 0; i < 400; i++) fp[i] = (float)(i % 37) + (i > 200 ? 500.0f : 0.0f);
  const float c1 = THD_cliplevel(f.get(), 0.5f);
  // Multiplying by 8 changes only the exponent of a float, so the level has to scale with the
  // data, within the tolerance.
  for (int i = 0; i < 400; i++) fp[i] *= 8.0f;
  EXPECT_NEAR(THD_cliplevel(f.get(), 0.5f), 8.0f * c1, 8.0f * c1 * 1e-3f);
  EXPECT_LE(mri_topclip(f.get()), (float)mri_max(f.get()));
  // The box from 100 to 200 lies beyond the 20 x 20 image and holds no voxel.
  EXPECT_EQ(THD_cliplevel_partial(f.get(), 0.5f, 100, 200, 100, 200, 0, 0), 0.0f);
  EXPECT_EQ(THD_cliplevel(nullptr, 0.5f), 0.0f);
}

TEST(TseriesClip, GradualIsBlendOfOctants) {
  ImPtr im = ellipsoid(24, 24, 20, 0.0f, nullptr);
  ImPtr g(THD_cliplevel_gradual(im.get(), 0.5f));
  ASSERT_TRUE(g);
  const float c = THD_cliplevel(im.get(), 0.5f);
  const float *gp = mri_float_ptr(g.get());
  for (int64_t i = 0; i < g->nvox; i++) {
    // The blended level may not fall below about a third of the global one; the factor 0.999
    // leaves room for rounding.
    EXPECT_GE(gp[i], 0.333f * c * 0.999f);
    // No voxel exceeds 1050, the sum of the bright value and the strongest noise, so 1100 bounds
    // any level taken from the data.
    EXPECT_LT(gp[i], 1100.0f);
  }
}

TEST(TseriesMorph, ClusterErodeDilate) {
  SettingsReset reset;
  const int nx = 30, ny = 14, nz = 14;
  std::vector<uint8_t> m((size_t)nx * ny * nz, 0);
  auto at = [&](int i, int j, int k) -> uint8_t & { return m[i + nx * (j + ny * k)]; };
  // Two 10x10x10 cubes joined by a one-voxel bridge.
  for (int k = 2; k < 12; k++)
    for (int j = 2; j < 12; j++) {
      for (int i = 2; i < 12; i++) at(i, j, k) = 1;
      for (int i = 18; i < 28; i++) at(i, j, k) = 1;
    }
  for (int i = 12; i < 18; i++) at(i, 7, 7) = 1;
  std::vector<uint8_t> e = m;
  THD_mask_erodemany(nx, ny, nz, e.data(), 1);
  // The mask starts with 2006 voxels. Erosion followed by regrowth loses the 6 of the bridge and
  // the 8 corners of each cube, 2006 - 6 - 16 = 1984.
  EXPECT_EQ(THD_count_mask_voxels((int)e.size(), e.data()), 2000 - 16);
  for (int i = 12; i < 18; i++) EXPECT_EQ(e[i + nx * (7 + ny * 7)], 0);
  // The bridge is gone, so clustering keeps one cube: the first found.
  THD_mask_clust(nx, ny, nz, e.data());
  EXPECT_EQ(THD_count_mask_voxels((int)e.size(), e.data()), 1000 - 8);
  EXPECT_EQ(e[3 + nx * (3 + ny * 3)], 1);

  // Whole-grid mask: NN=1 erosion removes the shell; re-dilation restores all
  // but the 12 edges of the box.
  const int n = 6, nv = n * n * n;
  std::vector<uint8_t> full(nv, 1);
  THD_mask_erode(n, n, n, full.data(), 0, 1);
  EXPECT_EQ(THD_count_mask_voxels(nv, full.data()), 4 * 4 * 4);
  std::vector<uint8_t> full2(nv, 1);
  THD_mask_erode(n, n, n, full2.data(), 1, 1);
  // Regrowth through faces restores the 16 inner voxels of each of the six faces, so 64 + 96 = 160
  // remain. The edges, 4 voxels each without their ends, and the 8 corners have no kept face
  // neighbour.
  EXPECT_EQ(THD_count_mask_voxels(nv, full2.data()), nv - (12 * 4 + 8));

  // Dilation with 0 acts as 1: every face neighbour of one voxel.
  std::vector<uint8_t> d(nv, 0);
  d[2 + n * (2 + n * 2)] = 1;
  EXPECT_EQ(THD_mask_dilate_nn(n, n, n, d.data(), 0, 1), 6);
  std::vector<uint8_t> d2(nv, 0);
  d2[2 + n * (2 + n * 2)] = 1;
  // 259 wraps to 3 in 8 bits, which takes in face, edge and corner neighbours: 27 - 1 = 26.
  EXPECT_EQ(THD_mask_dilate_nn(n, n, n, d2.data(), 1, (uint8_t)259), 26);

  // Peel depth of a solid 5x5x5 cube.
  const int g = 9;
  std::vector<uint8_t> cube(g * g * g, 0);
  for (int k = 2; k < 7; k++)
    for (int j = 2; j < 7; j++)
      for (int i = 2; i < 7; i++) cube[i + g * (j + g * k)] = 1;
  short *depth = THD_mask_peel_depth(g, g, g, cube.data(), 1, nullptr, 1);
  ASSERT_NE(depth, nullptr);
  // The cube spans 2 to 6 on each axis, so depth grows by one per layer from 1 at its corner
  // (2,2,2) to 3 at its centre (4,4,4).
  EXPECT_EQ(depth[2 + g * (2 + g * 2)], 1);
  EXPECT_EQ(depth[3 + g * (3 + g * 3)], 2);
  EXPECT_EQ(depth[4 + g * (4 + g * 4)], 3);
  EXPECT_EQ(THD_count_mask_voxels(g * g * g, cube.data()), 125);  // kept
  free(depth);

  // Line-end trimming, pass along i.
  std::vector<uint8_t> line(12, 0);
  line[3] = 1;
  for (int i = 5; i <= 9; i++) line[i] = 1;
  THD_mask_trim_line_ends(12, 1, 1, line.data(), 2);
  EXPECT_EQ(line[3], 0);
}

TEST(TseriesFill, GapsAndHoles) {
  // A one-voxel slit closes with width 1; a diagonal-only neighbour does not.
  const int n = 7, nv = n * n * n;
  std::vector<uint8_t> m(nv, 0);
  auto id = [&](int i, int j, int k) { return i + n * (j + n * k); };
  // The gap at i = 3 has a set voxel on both sides along one axis, so exactly one voxel is added.
  m[id(2, 3, 3)] = m[id(4, 3, 3)] = 1;
  m[id(2, 1, 1)] = m[id(3, 2, 2)] = 0;
  EXPECT_EQ(THD_mask_fillin_once(n, n, n, m.data(), 1), 1);
  EXPECT_EQ(m[id(3, 3, 3)], 1);
  std::vector<uint8_t> diag(nv, 0);
  // Here (3,3,3) lies between the two only on a diagonal, and no line along i, j or k meets both.
  diag[id(2, 2, 3)] = diag[id(4, 4, 3)] = 1;
  EXPECT_EQ(THD_mask_fillin_once(n, n, n, diag.data(), 1), 0);
  EXPECT_EQ(THD_mask_fillin_once(n, n, n, nullptr, 1), 0);

  // Hollow box: the cavity is filled and set values keep their value.
  std::vector<uint8_t> box(nv, 0);
  for (int k = 1; k < 6; k++)
    for (int j = 1; j < 6; j++)
      for (int i = 1; i < 6; i++)
        if (i == 1 || i == 5 || j == 1 || j == 5 || k == 1 || k == 5) box[id(i, j, k)] = 7;
  std::vector<uint8_t> open = box;
  // The 5 x 5 x 5 shell encloses 3 x 3 x 3 = 27 zeros. They become 1, so the shell's own value of
  // 7 shows that set voxels are not rewritten.
  EXPECT_EQ(THD_mask_fill_holes(n, n, n, box.data(), nullptr, 0), 27);
  EXPECT_EQ(box[id(3, 3, 3)], 1);
  EXPECT_EQ(box[id(1, 1, 1)], 7);
  open[id(3, 3, 5)] = 0;  // a door to the outside
  EXPECT_EQ(THD_mask_fill_holes(n, n, n, open.data(), nullptr, 0), 0);
  std::vector<uint8_t> empty(nv, 0);
  EXPECT_EQ(THD_mask_fill_holes(n, n, n, empty.data(), nullptr, 0), 0);

  // A tube along k, open at both ends, fills slice by slice with dirs {1,1,0}.
  std::vector<uint8_t> tube(nv, 0);
  for (int k = 0; k < n; k++)
    for (int j = 1; j < 6; j++)
      for (int i = 1; i < 6; i++)
        if (i == 1 || i == 5 || j == 1 || j == 5) tube[id(i, j, k)] = 1;
  std::vector<uint8_t> tube3 = tube;
  const int dirs[3] = {1, 1, 0};
  // Each of the 7 slices has a closed ring around 3 x 3 zeros, giving 63. With the third direction
  // off, the open ends do not matter; the null default below searches all three and finds the way
  // out.
  EXPECT_EQ(THD_mask_fill_holes(n, n, n, tube.data(), dirs, 0), 9 * n);
  EXPECT_EQ(THD_mask_fill_holes(n, n, n, tube3.data(), nullptr, 0), 0);
  // a size below 1 is refused with the search's message
  for (int bad : {0, -2}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(THD_mask_fill_holes(n, bad, n, tube3.data(), nullptr, 0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("FCS: invalid inputs"), std::string::npos) << bad;
  }
}

TEST(TseriesAutomask, EllipsoidInNoiseWithCavity) {
  SettingsReset reset;
  std::vector<uint8_t> truth;
  ImPtr im = ellipsoid(40, 36, 32, 0.3f, &truth);
  MaskPtr m(mri_automask_image(im.get()));
  ASSERT_TRUE(m);
  int agree = 0, nt = 0;
  for (size_t p = 0; p < truth.size(); p++) {
    agree += (m.get()[p] != 0) == (truth[p] != 0);
    nt += truth[p];
  }
  // At most 459 of the 46080 voxels, about 1 percent, may differ.
  EXPECT_GT(agree, (int)(truth.size() - truth.size() / 100));
  // The dark cavity at the centre ends up inside the mask.
  EXPECT_EQ(m.get()[20 + 40 * (18 + 36 * 16)], 1);
  EXPECT_EQ(m.get()[19 + 40 * (17 + 36 * 15)], 1);
  // The corners stay outside.
  EXPECT_EQ(m.get()[0], 0);
  EXPECT_EQ(THD_automask_settings_record().one_pass, 0);

  // The same volume as a short image gives the same mask.
  ImPtr s(mri_new_3D(40, 36, 32, MRI_short));
  // The cast drops the fraction of each value, so a few voxels near the level may change sides;
  // fewer than 20 are allowed.
  for (int64_t p = 0; p < s->nvox; p++) mri_short_ptr(s.get())[p] = (int16_t)mri_float_ptr(im.get())[p];
  MaskPtr ms(mri_automask_image(s.get()));
  int diff = 0;
  for (size_t p = 0; p < truth.size(); p++) diff += (m.get()[p] != 0) != (ms.get()[p] != 0);
  EXPECT_LT(diff, 20);
}

TEST(TseriesAutomask, DegenerateVolumesAndSettings) {
  SettingsReset reset;
  ImPtr neg(mri_new_3D(8, 8, 8, MRI_float));
  for (int64_t p = 0; p < neg->nvox; p++) mri_float_ptr(neg.get())[p] = -5.0f;
  // One pass is asked for here and must read 0 again after the call, so the setting holds for a
  // single mask.
  THD_automask_set_one_pass(1);
  MaskPtr m(mri_automask_image(neg.get()));
  ASSERT_TRUE(m);
  EXPECT_EQ(THD_count_mask_voxels(512, m.get()), 0);
  EXPECT_EQ(THD_automask_settings_record().one_pass, 0);

  ImPtr zero(mri_new_3D(8, 8, 8, MRI_float));
  MaskPtr mz(mri_automask_image(zero.get()));
  // A volume left at zero, unlike the negative one, gives a full mask of 8 x 8 x 8 = 512.
  EXPECT_EQ(THD_count_mask_voxels(512, mz.get()), 512);

  // A fraction out of range, 0.95, or NaN falls back to 0.5 and not to the previous value, which
  // is 0.1 when NaN is tried.
  THD_automask_set_clip_fraction(0.95f);
  EXPECT_EQ(THD_automask_settings_record().clip_fraction, 0.5f);
  THD_automask_set_clip_fraction(0.1f);
  EXPECT_EQ(THD_automask_settings_record().clip_fraction, 0.1f);
  THD_automask_set_clip_fraction(NAN);
  EXPECT_EQ(THD_automask_settings_record().clip_fraction, 0.5f);
  // Values out of range are replaced, 0 peels by 1 and 5 neighbours by 17; the second call shows
  // that 3 and 26 are kept.
  THD_automask_set_peel_params(0, 5);
  EXPECT_EQ(THD_automask_settings_record().peels, 1);
  EXPECT_EQ(THD_automask_settings_record().nbhrs, 17);
  THD_automask_set_peel_params(3, 26);
  EXPECT_EQ(THD_automask_settings_record().peels, 3);
  EXPECT_EQ(THD_automask_settings_record().nbhrs, 26);

  EXPECT_EQ(mri_automask_image(nullptr), nullptr);
  ImPtr small(mri_new(15, 64, MRI_float));
  EXPECT_EQ(mri_automask_image(small.get()), nullptr);  // 2-D below 16x16
}

TEST(TseriesAutomask, DatasetAndClust2D) {
  SettingsReset reset;
  std::vector<uint8_t> truth;
  ImPtr im = ellipsoid(24, 24, 20, 0.0f, &truth);
  DsetPtr ds(make_dataset(24, 24, 20, 2, MRI_float));
  for (int iv = 0; iv < 2; iv++)
    for (int64_t p = 0; p < im->nvox; p++)
      mri_float_ptr(DSET_BRICK(ds.get(), iv))[p] = (iv ? -1.0f : 1.0f) * mri_float_ptr(im.get())[p];
  MaskPtr m(THD_automask(ds.get()));
  MaskPtr mi(mri_automask_image(im.get()));
  ASSERT_TRUE(m && mi);
  for (size_t p = 0; p < truth.size(); p++) ASSERT_EQ(m.get()[p], mi.get()[p]) << p;

  // Clusters of 100, 60 and 40 pixels: fraction 0.5 keeps 100 and 60.
  const int nx = 40, ny = 10;
  std::vector<uint8_t> c(nx * ny, 0);
  for (int j = 0; j < 10; j++) {
    for (int i = 0; i < 10; i++) c[i + nx * j] = 1;
    for (int i = 12; i < 18; i++) c[i + nx * j] = 1;
    for (int i = 20; i < 24; i++) c[i + nx * j] = 1;
  }
  THD_mask_clust2D(nx, ny, c.data(), 0.5f);
  EXPECT_EQ(THD_count_mask_voxels(nx * ny, c.data()), 160);

  // Slice-wise erosion clears the rim of each k plane only.
  std::vector<uint8_t> f(10 * 10 * 3, 1);
  THD_mask_erode2D(10, 10, 3, f.data(), 0, 2, 1);
  // Each 10 x 10 plane keeps 8 x 8 = 64. A 3-D erosion would also have cleared the first and last
  // plane.
  EXPECT_EQ(THD_count_mask_voxels(300, f.data()), 3 * 64);
}

TEST(TseriesBbox, IsolatedVoxelAndBrickStats) {
  SettingsReset reset;
  ImPtr im(mri_new_3D(10, 10, 10, MRI_float));
  mri_float_ptr(im.get())[3 + 10 * (4 + 10 * 5)] = 7.0f;
  int b[6];
  MRI_autobbox(im.get(), &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  // With the clean-up on, the isolated voxel is dropped, and an empty box is reported with its
  // minimum at the size, 10, and its maximum at -1.
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(b[1], -1);
  MRI_autobbox_set_cleanup(0);
  MRI_autobbox(im.get(), &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
  const int want[6] = {3, 3, 4, 4, 5, 5};
  for (int q = 0; q < 6; q++) EXPECT_EQ(b[q], want[q]);

  DsetPtr ds(make_dataset(2, 1, 1, 2, MRI_float));
  mri_float_ptr(DSET_BRICK(ds.get(), 0))[0] = -1.0f;
  mri_float_ptr(DSET_BRICK(ds.get(), 1))[0] = 3.0f;
  ImPtr ap(THD_avepos_brick(ds.get()));
  // For -1 and 3, negatives count as 0 in the first mean, (0 + 3) / 2 = 1.5, and lose their sign
  // in the second, (1 + 3) / 2 = 2.
  EXPECT_FLOAT_EQ(mri_float_ptr(ap.get())[0], 1.5f);
  ImPtr aa(THD_aveabs_brick(ds.get()));
  EXPECT_FLOAT_EQ(mri_float_ptr(aa.get())[0], 2.0f);
  ImPtr mx(THD_maxabs_brick(ds.get()));
  EXPECT_FLOAT_EQ(mri_float_ptr(mx.get())[0], 3.0f);
  MRI_IMARR *mm = THD_medmad_bricks(ds.get());
  ASSERT_NE(mm, nullptr);
  // The median of -1 and 3 is 1, and both lie 2 away from it.
  EXPECT_FLOAT_EQ(mri_float_ptr(mm->imarr[0])[0], 1.0f);
  EXPECT_FLOAT_EQ(mri_float_ptr(mm->imarr[1])[0], 2.0f);
  mri_imarr_destroy(mm);

  DsetPtr one(make_dataset(2, 1, 1, 1, MRI_short));
  mri_short_ptr(DSET_BRICK(one.get(), 0))[0] = -4;
  // The factor of 2 turns the stored -4 into -8, so the rms is 8 and the median -8. The spread
  // measures need more than one value and return null here.
  EDIT_dset_items(one.get(), EKV_brick_fac_one + 0, 2.0, EKV_none);
  EXPECT_EQ(THD_mad_brick(one.get()), nullptr);
  EXPECT_EQ(THD_meansigma_bricks(one.get()), nullptr);
  ImPtr rm(THD_rms_brick(one.get()));
  EXPECT_FLOAT_EQ(mri_float_ptr(rm.get())[0], 8.0f);
  ImPtr md(THD_median_brick(one.get()));
  EXPECT_FLOAT_EQ(mri_float_ptr(md.get())[0], -8.0f);
}

TEST(TseriesBbox, DatasetBoxOfAnObject) {
  SettingsReset reset;
  DsetPtr ds(make_dataset(20, 20, 20, 1, MRI_float));
  float *f = mri_float_ptr(DSET_BRICK(ds.get(), 0));
  for (int k = 5; k < 15; k++)
    for (int j = 3; j < 12; j++)
      for (int i = 0; i < 10; i++) f[i + 20 * (j + 20 * k)] = 100.0f;
  // The starting -7 is no possible bound, so each output is seen to be written. With a null prefix
  // only the box is wanted and no dataset comes back.
  int b[6] = {-7, -7, -7, -7, -7, -7};
  EXPECT_EQ(THD_autobbox(ds.get(), &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], nullptr), nullptr);
  const int want[6] = {0, 9, 3, 11, 5, 14};
  for (int q = 0; q < 6; q++) EXPECT_EQ(b[q], want[q]) << q;
  // With the pad limit and padding that reaches every face there is nothing to cut.
  THD_autobbox_set_padding(20);
  THD_autobbox_set_pad_limit(1);
  EXPECT_EQ(THD_autobbox(ds.get(), &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], "cut"), nullptr);
  EXPECT_EQ(THD_autobbox(nullptr, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], nullptr), nullptr);
}

namespace automask_non_finite {

namespace {

MRI_IMAGE *bright_cube(int n) {
  MRI_IMAGE *im = mri_new_3D(n, n, n, MRI_float);
  float *f = mri_float_ptr(im);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(1.0f, 40.0f);
  for (int k = 0, p = 0; k < n; k++)
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++, p++) {
        // For n = 16 the cube covers 5 to 11 on each axis, 343 voxels. Noise starts at 1, so the
        // rest are positive too.
        const bool in = i > n / 4 && i < 3 * n / 4 && j > n / 4 && j < 3 * n / 4 && k > n / 4 && k < 3 * n / 4;
        f[p] = noise(rng) + (in ? 900.0f : 0.0f);
      }
  return im;
}

TEST(AutomaskNonFinite, InfiniteVoxelsAreLeftOutOfTheClipLevel) {
  const int n = 16;
  MRI_IMAGE *ref = bright_cube(n);
  MRI_IMAGE *inf = bright_cube(n);
  const float big = std::numeric_limits<float>::infinity();
  mri_float_ptr(ref)[5] = 0.0f;  // a zero voxel is not positive, so it is not binned either
  mri_float_ptr(inf)[5] = big;
  mri_float_ptr(ref)[7] = 0.0f;
  mri_float_ptr(inf)[7] = std::numeric_limits<float>::quiet_NaN();
  // The two images differ only in voxels 5 and 7, so leaving out infinity and NaN has to give
  // exactly the same level.
  const float expect = THD_cliplevel(ref, 0.5f);
  EXPECT_GT(expect, 40.0f);
  const float got = THD_cliplevel(inf, 0.5f);
  EXPECT_TRUE(std::isfinite(got));
  EXPECT_EQ(got, expect);

  uint8_t *ma = mri_automask_image(ref);
  uint8_t *mb = mri_automask_image(inf);
  ASSERT_NE(ma, nullptr);
  ASSERT_NE(mb, nullptr);
  int na = 0, nb = 0;
  for (int i = 0; i < n * n * n; i++) na += ma[i] != 0, nb += mb[i] != 0;
  EXPECT_GT(na, 0);
  EXPECT_NEAR(nb, na, 2);
  free(ma);
  free(mb);
  mri_free(ref);
  mri_free(inf);
}

TEST(AutomaskNonFinite, OnlyInfinitePositiveValuesGiveNoLevel) {
  MRI_IMAGE *im = mri_new_3D(8, 8, 8, MRI_float);
  float *f = mri_float_ptr(im);
  // 171 voxels are infinite and the rest are -1, which leaves no finite positive value to bin.
  for (int i = 0; i < 512; i++) f[i] = (i % 3 == 0) ? std::numeric_limits<float>::infinity() : -1.0f;
  EXPECT_EQ(THD_cliplevel(im, 0.5f), 0.0f);
  mri_free(im);
}

}  // namespace

namespace {

// Odd grid shapes (a line, a plane on its side, two voxels thick, a single
// voxel pair, a single plane) with bright voxels: the automatic mask must run to the end on each.
TEST(AutomaskNonFinite, OddGridShapesDoNotFail) {
  const int shapes[][3] = {{1, 1, 2},   {20, 20, 1}, {1, 1, 300}, {1, 20, 20}, {20, 1, 20}, {2, 2, 2},
                           {2, 30, 30}, {30, 30, 2}, {3, 3, 3},   {40, 3, 40}, {5, 5, 400}};
  for (const auto &s : shapes) {
    MRI_IMAGE *im = mri_new_3D(s[0], s[1], s[2], MRI_float);
    float *f = mri_float_ptr(im);
    const int64_t n = im->nvox;
    for (int64_t i = 0; i < n; i++) f[i] = (i % 7 == 0) ? 0.0f : ((i * 3 % 5 < 3) ? 1000.0f : 5.0f);
    uint8_t *m = mri_automask_image(im);
    EXPECT_NE(m, nullptr) << s[0] << "x" << s[1] << "x" << s[2];
    free(m);
    mri_free(im);
  }
}

}  // namespace

}  // namespace automask_non_finite

TEST(MaskMeasures, OverlapEitherAndIndexVariance) {
  const uint8_t a[6] = {1, 1, 0, 0, 1, 0}, b[6] = {0, 1, 1, 0, 1, 0};
  // Both are set at 1 and 4; either is set at 0, 1, 2 and 4.
  EXPECT_EQ(THD_mask_overlap_count(6, a, b), 2);
  EXPECT_EQ(THD_mask_overlap_count(6, a, nullptr), 0);
  EXPECT_EQ(THD_mask_overlap_count(0, a, b), 0);
  EXPECT_EQ(THD_mask_either_count(6, a, b), 4);
  EXPECT_EQ(THD_mask_either_count(6, nullptr, b), THD_mask_voxel_count(6, b));
  EXPECT_EQ(THD_mask_either_count(6, nullptr, nullptr), 0);
  // two voxels at i = 0 and i = 2 of one row: variance 1 along x only
  const uint8_t row[3 * 2 * 2] = {1, 0, 1};
  float vx = -1, vy = -1, vz = -1;
  THD_mask_index_variance(3, 2, 2, row, &vx, &vy, &vz);
  // The mean index is 1 and both deviations are 1; dividing by the 2 voxels gives 1, where
  // dividing by one less would give 2.
  EXPECT_FLOAT_EQ(vx, 1.0f);
  EXPECT_FLOAT_EQ(vy, 0.0f);
  EXPECT_FLOAT_EQ(vz, 0.0f);
  const uint8_t one[3 * 2 * 2] = {0, 0, 0, 0, 0, 1};
  THD_mask_index_variance(3, 2, 2, one, &vx, &vy, &vz);
  EXPECT_EQ(vx + vy + vz, 0.0f);
}

TEST(TseriesAutomask, ClipFractionSearchListsTenFractions) {
  SettingsReset reset;
  std::vector<uint8_t> truth;
  ImPtr im = ellipsoid(24, 22, 20, 0.0f, &truth);
  int nt = 0;
  for (uint8_t t : truth) nt += t;
  testing::internal::CaptureStderr();
  THD_cliplevel_search(im.get());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("THD_cliplevel_search:"), std::string::npos) << err;
  size_t at = 0;
  for (const char *g : {"0.10", "0.15", "0.20", "0.25", "0.30", "0.35", "0.40", "0.45", "0.50", "0.55"}) {
    // Each search starts where the last one matched, so the fractions have to be listed in rising
    // order.
    at = err.find(std::string("  clfrac=") + g + " nmask=", at);
    ASSERT_NE(at, std::string::npos) << g << "\n" << err;
    // every fraction finds the bright ellipsoid, not the noise around it
    const int n = std::atoi(err.c_str() + err.find("nmask=", at) + 6);
    EXPECT_NEAR(n, nt, nt / 10) << g;
  }
  EXPECT_EQ(THD_automask_settings_record().one_pass, 0);
}
