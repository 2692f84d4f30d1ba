// Brain normalisation of a synthetic head, its settings and presets, the
// octant clip levels and the head mask.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/tests/tseries_util.h"

namespace {

using tseries_test::ImPtr;
using tseries_test::MaskPtr;

// Builds an artificial head volume and checks how it is normalised, then tests the clip levels and
// head mask on small volumes with known answers. The species presets, cut string, verbosity and
// warp kernel live outside the image, so a value set in one test is still there in the next. Tests
// that normalise a head therefore select the rat presets first and put the linear kernel back
// afterwards. The standard-space warps also depend on such state, since they follow a
// normalisation run without being handed its result.
const int HX = 48, HY = 56, HZ = 48;

// A head in R-L, A-P, I-S order at 2 mm: a bright ellipsoid brain with a
// gentle brightness gradient inside a dimmer scalp shell, on a faintly
// noisy background.
ImPtr synthetic_head(int kind) {
  ImPtr im(mri_new_3D(HX, HY, HZ, kind));
  im->dx = im->dy = im->dz = 2.0f;
  // The fixed seed gives every call the same noise, so the short and float heads hold the same
  // pattern and results can be compared between runs.
  srand48(5);
  for (int k = 0; k < HZ; ++k)
    for (int j = 0; j < HY; ++j)
      for (int i = 0; i < HX; ++i) {
        const double x = i - 24.0, y = j - 28.0, z = k - 22.0;
        // The semi-axes are 20, 24 and 21 voxels for the shell and 15, 19 and 16 for the brain,
        // both centred on voxel (24, 28, 22).
        const double shell = x * x / 400.0 + y * y / 576.0 + z * z / 441.0;
        const double brain = x * x / 225.0 + y * y / 361.0 + z * z / 256.0;
        double v = 5.0 * drand48();
        if (shell <= 1.0) v = 300.0 + 20.0 * drand48();
        // The order of the assignments matters: brain voxels also satisfy the shell test and must
        // be overwritten last. Along the long row i runs from 9 to 39, so brain values go from 927
        // to just under 1047, well clear of the shell's 300 to 320.
        if (brain <= 1.0) v = 900.0 + 3.0 * i + 30.0 * drand48();
        const int q = i + HX * (j + HY * k);
        // The float head is divided by 7 so that its values are small and fractional, unlike the
        // shorts, which are truncated.
        if (kind == MRI_float)
          mri_float_ptr(im.get())[q] = float(v / 7.0);
        else
          mri_short_ptr(im.get())[q] = int16_t(v);
      }
  return im;
}

// The species has to be chosen before the initialisation, which derives the grid from it. A failed
// ASSERT here leaves only this helper, not the test that called it.
void use_rat_presets() {
  mri_brainormalize_set_species(BRAINORM_RAT);
  ASSERT_EQ(mri_brainormalize_initialize(2.0f, 2.0f, 2.0f), 0);
}

TEST(BrainNormalise, SyntheticHeadLandsOnTheStandardGrid) {
  use_rat_presets();
  ImPtr head = synthetic_head(MRI_short);
  // The second output starts out non-null so that finding it null afterwards proves the call wrote
  // to it.
  MRI_IMAGE *back = nullptr, *second = head.get();
  // Codes 0, 3 and 4 name the R-L, A-P and I-S axis directions in which the synthetic head is
  // stored.
  ImPtr out(mri_brainormalize(head.get(), 0, 3, 4, &back, &second));
  // Ownership is taken before the first ASSERT, so an early return still frees the image.
  ImPtr bk(back);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(out->kind, MRI_byte);
  EXPECT_EQ(out->nx, 41);  // (int)(83/2), (int)(106/2), (int)(87/2)
  EXPECT_EQ(out->ny, 53);
  EXPECT_EQ(out->nz, 43);
  EXPECT_EQ(out->dx, 2.0f);
  EXPECT_EQ(out->xo, -41.5f);
  EXPECT_EQ(out->yo, -44.5f);
  EXPECT_EQ(out->zo, -41.0f);
  // The kernel is a lasting setting that the call changes. It ends as linear here, but as cubic
  // after the run below that passes no output pointers.
  EXPECT_EQ(mri_warp3D_get_kernel(), WARP3D_LINEAR);

  // The brain's centre of mass lies on the target point (0, 10, 10) mm.
  const uint8_t *b = mri_byte_ptr(out.get());
  // Intensity-weighted sums of the voxel indices; dividing by s gives the mean index, and origin
  // plus 2 mm per voxel turns it into a position. A mean x index of 20.75 gives -41.5 + 41.5 = 0
  // mm.
  double s = 0, si = 0, sj = 0, sk = 0;
  int bright = 0;
  for (int k = 0; k < out->nz; ++k)
    for (int j = 0; j < out->ny; ++j)
      for (int i = 0; i < out->nx; ++i) {
        const double v = b[i + out->nx * (j + out->ny * k)];
        s += v;
        si += v * i;
        sj += v * j;
        sk += v * k;
        bright += v > 100;
      }
  ASSERT_GT(s, 0);
  // A loose floor: the input brain ellipsoid holds about 19,000 voxels of the same 2 mm size.
  EXPECT_GT(bright, 2000);
  EXPECT_NEAR(out->xo + 2.0 * si / s, 0.0, 3.0);
  EXPECT_NEAR(out->yo + 2.0 * sj / s, 10.0, 3.0);
  EXPECT_NEAR(out->zo + 2.0 * sk / s, 10.0, 3.0);

  ASSERT_NE(bk, nullptr);
  EXPECT_EQ(bk->kind, MRI_short);
  EXPECT_EQ(bk->nx, HX);
  EXPECT_EQ(bk->nz, HZ);
  EXPECT_EQ(bk->dz, 2.0f);
  // The back-projected brain sits where the input's brain is.
  const int16_t *bv = mri_short_ptr(bk.get());
  // Voxel (24, 28, 22) is the centre of both ellipsoids, while (1, 1, 1) lies outside the shell,
  // where the input has only noise.
  EXPECT_GT(bv[24 + HX * (28 + HY * 22)], 0);
  EXPECT_EQ(bv[1 + HX * (1 + HY * 1)], 0);

  // The same head stored L-R, P-A, S-I (every axis reversed) gives the
  // same result.
  ImPtr flipped(mri_new_3D(HX, HY, HZ, MRI_short));
  flipped->dx = flipped->dy = flipped->dz = 2.0f;
  for (int k = 0; k < HZ; ++k)
    for (int j = 0; j < HY; ++j)
      for (int i = 0; i < HX; ++i)
        mri_short_ptr(flipped.get())[(HX - 1 - i) + HX * ((HY - 1 - j) + HY * (HZ - 1 - k))] =
            mri_short_ptr(head.get())[i + HX * (j + HY * k)];
  // Codes 1, 2 and 5 are the opposite directions of 0, 3 and 4, so they undo the mirroring and the
  // output must match byte for byte.
  ImPtr out2(mri_brainormalize(flipped.get(), 1, 2, 5, nullptr, nullptr));
  ASSERT_NE(out2, nullptr);
  EXPECT_EQ(std::memcmp(mri_byte_ptr(out2.get()), b, out->nvox), 0);
  EXPECT_EQ(mri_warp3D_get_kernel(), WARP3D_CUBIC);
  mri_warp3D_set_kernel(WARP3D_LINEAR);

  // A float head is scaled into shorts first and still normalises.
  ImPtr fhead = synthetic_head(MRI_float);
  ImPtr out3(mri_brainormalize(fhead.get(), 0, 3, 4, nullptr, nullptr));
  EXPECT_NE(out3, nullptr);
  mri_warp3D_set_kernel(WARP3D_LINEAR);
}

TEST(BrainNormalise, StandardPointsInADatasetGrid) {
  use_rat_presets();
  ImPtr head = synthetic_head(MRI_short);
  // The run is needed for the warp it leaves behind, which the forward and inverse calls below
  // use; the image itself is only checked for null.
  ImPtr out(mri_brainormalize(head.get(), 0, 3, 4, nullptr, nullptr));
  mri_warp3D_set_kernel(WARP3D_LINEAR);
  ASSERT_NE(out, nullptr);
  float X, Y, Z;
  brainorm_warp_forward(3.0f, 4.0f, 5.0f, &X, &Y, &Z);
  float a, b, c;
  brainorm_warp_inverse(X, Y, Z, &a, &b, &c);
  EXPECT_NEAR(a, 3.0f, 1e-4f);
  EXPECT_NEAR(c, 5.0f, 1e-4f);
  // A grid stored L-R, P-A, I-S: reversed axes mirror the index.
  tseries_test::DsetPtr ds(tseries_test::make_dataset(HX, HY, HZ, 1, MRI_short));
  THD_ivec3 orient{{1, 2, 4}};
  // DICOM x grows to the left and y to the back, so the L-R and P-A axes have negative steps from
  // positive origins, while I-S climbs from -30 mm.
  THD_fvec3 del{{-2.0f, -2.0f, 2.0f}}, org{{40.0f, 50.0f, -30.0f}};
  EDIT_dset_items(ds.get(), EKV_xyzorient, orient, EKV_xyzdel, del, EKV_xyzorg, org, EKV_none);
  float i, j, k, x, y, z;
  brainorm_std_to_dicom(3.0f, 4.0f, 5.0f, ds.get(), &i, &j, &k, &x, &y, &z);
  // The head was normalised as R-L, but this grid runs L-R, so index X becomes 47 - X; the I-S
  // axis agrees in both and keeps its index.
  EXPECT_FLOAT_EQ(i, HX - 1 - X);
  EXPECT_FLOAT_EQ(j, HY - 1 - Y);
  EXPECT_FLOAT_EQ(k, Z);
  EXPECT_NEAR(z, -30.0f + 2.0f * k, 1e-3f);  // the I-S axis is DICOM z
}

TEST(BrainNormalise, RefusalsAreReported) {
  use_rat_presets();
  struct Case {
    int nx, ny, nz, xcode;
    const char *message;  // null: refused without a message
  };
  // The sizes sit on either side of the limit: 15 is refused in x or in z, and 16 gets past it to
  // the later checks. Codes 6 and -1 fall just outside the valid 0 to 5, and the last row has a
  // valid code but an empty image.
  const Case cases[] = {{15, 64, 64, 0, "Too few slices (< 16) in at least one dimension."},
                        {64, 64, 15, 0, "Too few slices (< 16) in at least one dimension."},
                        {16, 16, 16, 6, "NULL input or bad orientation"},
                        {16, 16, 16, -1, "NULL input or bad orientation"},
                        {16, 16, 16, 0, nullptr}};
  for (const Case &c : cases) {
    ImPtr im(mri_new_3D(c.nx, c.ny, c.nz, MRI_float));  // all zero
    MRI_IMAGE *back = nullptr;
    testing::internal::CaptureStderr();
    MRI_IMAGE *out = mri_brainormalize(im.get(), c.xcode, 3, 4, &back, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(back, nullptr);
    if (c.message != nullptr)
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
  }
  ImPtr head = synthetic_head(MRI_float);
  // One NaN is enough to refuse the head, even in the background corner: index 100 is voxel (4, 2,
  // 0).
  mri_float_ptr(head.get())[100] = NAN;
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_brainormalize(head.get(), 0, 3, 4, nullptr, nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("non-finite"), std::string::npos);
  // Two axes in the x slot: the flip refuses.
  ImPtr ok = synthetic_head(MRI_short);
  EXPECT_EQ(mri_brainormalize(ok.get(), 0, 0, 4, nullptr, nullptr), nullptr);
  mri_warp3D_set_kernel(WARP3D_LINEAR);
}

TEST(BrainNormalise, SpeciesPresetsAndSettings) {
  testing::internal::CaptureStderr();
  mri_brainormalize_set_species(7);
  const std::string err7 = testing::internal::GetCapturedStderr();
  EXPECT_NE(err7.find("** Bad specie 7\nDefaulting to Human."), std::string::npos);
  EXPECT_EQ(mri_brainormalize_species(), BRAINORM_HUMAN);
  mri_brainormalize_set_species(-1);  // prints too, selects human
  EXPECT_EQ(mri_brainormalize_species(), BRAINORM_HUMAN);

  // The three spacings are the input; the remaining numbers are the expected voxel size, grid and
  // species scale.
  struct Case {
    int species;
    float dx, dy, dz;
    float d;
    int nx, ny, nz;
    float scale;
  };
  // The human row asks for 0.5 mm but gets 1 mm. The rat row gets 0.1, the smallest spacing by
  // magnitude, so the sign of -0.1 does not count.
  const Case cases[] = {
      {BRAINORM_HUMAN, 0.5f, 0.5f, 0.5f, 1.0f, 167, 212, 175, 1.0f},
      {BRAINORM_RAT, 0.2f, -0.1f, 0.3f, 0.1f, int(83.0f / 0.1f), int(106.0f / 0.1f), int(87.0f / 0.1f), 2.0f},
      {BRAINORM_MONKEY, 0.5f, 0.5f, 0.5f, 0.5f, 40, 52, 42, 8.0f}};
  for (const Case &c : cases) {
    mri_brainormalize_set_species(c.species);
    ASSERT_EQ(mri_brainormalize_initialize(c.dx, c.dy, c.dz), 0);
    EXPECT_FLOAT_EQ(brainorm_voxel_size(), c.d);
    EXPECT_EQ(brainorm_nx(), c.nx);
    EXPECT_EQ(brainorm_ny(), c.ny);
    EXPECT_EQ(brainorm_nz(), c.nz);
    EXPECT_EQ(brainorm_species_scale(), c.scale);
    EXPECT_EQ(brainorm_target_xcm(), 0.0f);
  }
  // Pins the table's own arithmetic: the int conversion truncates, so a float quotient just below
  // 830 would give 829 and shift the expectation.
  EXPECT_EQ(cases[1].nx, 830);
  // The loop ends on the monkey row, so its presets are the current ones here and in the marmoset
  // check below.
  EXPECT_EQ(brainorm_brain_height(), 21.25f);

  // The marmoset has no presets: an error, and the presets stay.
  mri_brainormalize_set_species(BRAINORM_MARMOSET);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_brainormalize_initialize(1.0f, 1.0f, 1.0f), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error mri_brainormalize_initialize:\nMARMOSET is handled only in Tormelin via XYZ scaling\n"
            "and MONKEY options.\n");
  EXPECT_EQ(brainorm_nx(), 40);
  mri_brainormalize_set_species(BRAINORM_HUMAN);

  // A cut string that is too long is shortened to 31 characters, and a null pointer clears it.
  mri_brainormalize_set_cuts("APRLAPRLAPRLAPRLAPRLAPRLAPRLAPRLAPRLAPRL");
  EXPECT_EQ(std::strlen(mri_brainormalize_cuts()), 31u);
  mri_brainormalize_set_cuts(nullptr);
  EXPECT_STREQ(mri_brainormalize_cuts(), "");
}

TEST(BrainNormalise, BottomCutsAreIgnoredForNonHumans) {
  use_rat_presets();
  mri_brainormalize_set_cuts("AL");
  ImPtr head = synthetic_head(MRI_short);
  testing::internal::CaptureStderr();
  ImPtr out(mri_brainormalize(head.get(), 0, 3, 4, nullptr, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(out, nullptr);
  EXPECT_NE(err.find("Bottom cuts not set for non-humans, option ignored"), std::string::npos);
  // The run also clears the ignored cuts, so they cannot reach a later human run.
  EXPECT_STREQ(mri_brainormalize_cuts(), "");
  mri_warp3D_set_kernel(WARP3D_LINEAR);
}

TEST(BrainNormalise, DebugDatasetsNeverReplaceExistingOnes) {
  use_rat_presets();
  ornu_test::TempDir dir("brainorm");
  ASSERT_TRUE(dir.ok());
  // Occupies the name of the first debug dataset, so the run has to pick another one and leave
  // this text as it is.
  dir.write("sim+orig.HEAD", "not a dataset");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // Debug datasets go to the current directory, so the test moves into the temporary one and must
  // return before its checks.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const char *deconflict = getenv("ORNU_DECONFLICT");
  // Copied into a string because the pointer from getenv may go stale if the environment changes;
  // the marker keeps an unset variable apart from an empty one.
  const std::string before = deconflict != nullptr ? deconflict : "(unset)";
  mri_brainormalize_set_verbosity(2);
  ImPtr head = synthetic_head(MRI_short);
  testing::internal::CaptureStderr();
  ImPtr out(mri_brainormalize(head.get(), 0, 3, 4, nullptr, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  mri_brainormalize_set_verbosity(0);
  ASSERT_EQ(chdir(old), 0);
  mri_warp3D_set_kernel(WARP3D_LINEAR);
  EXPECT_NE(out, nullptr);
  EXPECT_EQ(ornu_test::read_file(dir.file("sim+orig.HEAD")), "not a dataset");
  EXPECT_NE(err.find("Wrote sim_1"), std::string::npos) << err;
  EXPECT_FALSE(ornu_test::read_file(dir.file("sim_1+orig.HEAD")).empty());
  // Nothing held this second name, so it is written without a suffix.
  EXPECT_FALSE(ornu_test::read_file(dir.file("tim+orig.HEAD")).empty());
  const char *after = getenv("ORNU_DECONFLICT");
  EXPECT_EQ(after != nullptr ? std::string(after) : "(unset)", before);
}

TEST(OctantClips, BoxLevelsAndInterpolation) {
  ImPtr im(mri_new_3D(11, 11, 11, MRI_short));
  int16_t *v = mri_short_ptr(im.get());
  for (int q = 0; q < im->nvox; ++q) v[q] = 100;
  // 1000 voxels of 100: the walk stops at 99, the refinement at 0.4*101.
  EXPECT_EQ(partial_cliplevel(im.get(), 0, 9, 0, 9, 0, 9), 40.0f);
  // Bounds outside the image are clamped: -5 to 20 gives the same level as 0 to 10.
  EXPECT_EQ(partial_cliplevel(im.get(), -5, 20, 0, 9, 0, 9), partial_cliplevel(im.get(), 0, 10, 0, 9, 0, 9));
  v[0] = 0;  // 999 positive voxels in the box
  // One positive voxel short of 1000 gives the fallback level 1, as does the empty box 5 to 4
  // below.
  EXPECT_EQ(partial_cliplevel(im.get(), 0, 9, 0, 9, 0, 9), 1.0f);
  EXPECT_EQ(partial_cliplevel(im.get(), 5, 4, 0, 9, 0, 9), 1.0f);
  v[0] = 100;
  const octant_clips oc = get_octant_clips(im.get());
  // The sample points lie a quarter and three quarters along the index range 0 to 10, and xinv is
  // the inverse of their distance, 1 / 5.
  EXPECT_EQ(oc.x0, 2.5f);
  EXPECT_EQ(oc.x1, 7.5f);
  EXPECT_FLOAT_EQ(oc.xinv, 0.2f);
  EXPECT_GT(oc.c000, 0.0f);
  EXPECT_EQ(oc.cmin, oc.cmax);
  EXPECT_FLOAT_EQ(octant_clip_at(oc, 5, 5, 5), oc.c000);

  ImPtr zero(mri_new_3D(11, 11, 11, MRI_short));
  // A level of -1 marks an image from which no clip levels could be found.
  EXPECT_EQ(get_octant_clips(zero.get()).c000, -1.0f);
  ImPtr f(mri_new_3D(11, 11, 11, MRI_float));
  EXPECT_EQ(partial_cliplevel(f.get(), 0, 10, 0, 10, 0, 10), 1.0f);
}

TEST(HeadMask, KeepsTheHeadAndDropsSmallSpecks) {
  const int n = 30;
  ImPtr im(mri_new_3D(n, n, n, MRI_short));
  int16_t *v = mri_short_ptr(im.get());
  int ball = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // The ball of radius 8 covers indices 6 to 22 and the speck 26 to 29, so they never touch.
        // The ball's roughly 2,100 voxels exceed 2% of the 27,000, which is 540; the speck's 64 do
        // not.
        const int r2 = (i - 14) * (i - 14) + (j - 14) * (j - 14) + (k - 14) * (k - 14);
        if (r2 <= 64) {
          v[i + n * (j + n * k)] = 500;
          ++ball;
        } else if (i >= 26 && j >= 26 && k >= 26) {
          v[i + n * (j + n * k)] = 500;  // a speck of 64 voxels, below 2% of the volume
        }
      }
  MaskPtr mask(mri_short2mask(im.get()));
  ASSERT_NE(mask, nullptr);
  // An exact count shows that the mask neither grows nor trims the ball and that no speck voxel
  // remains.
  EXPECT_EQ(THD_mask_voxel_count(n * n * n, mask.get()), ball);
  EXPECT_EQ(mask.get()[14 + n * (14 + n * 14)], 1);
  EXPECT_EQ(mask.get()[28 + n * (28 + n * 28)], 0);
  ImPtr zero(mri_new_3D(n, n, n, MRI_short));
  EXPECT_EQ(mri_short2mask(zero.get()), nullptr);
  ImPtr f(mri_new_3D(n, n, n, MRI_float));
  EXPECT_EQ(mri_short2mask(f.get()), nullptr);
}

}  // namespace
