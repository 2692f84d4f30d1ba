// Coordinate conversions on a volume parent's grid and on a dataset's grid,
// checked against nibabel affines on oblique and non-oblique grids;
// clamping and rounding of voxel indices; reorderings with bad codes;
// orientation strings and codes.
#include "surface/objects/volume_parent_coordinates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/open_dataset.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// A surface with a volume parent of one axis kind repeated: n voxels,
// spacing d, origin o.
struct GridSurface {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  GridSurface(int n, float d, float o) {
    PLIV_VOLPAR *vp = PLIV_Alloc_VolPar();
    vp->nx = vp->ny = vp->nz = n;
    vp->dx = vp->dy = vp->dz = d;
    vp->xorg = vp->yorg = vp->zorg = o;
    // The codes run R, L, P, A, I, S from 0 to 5, so 0, 3, 4 spells RAI.
    vp->xxorient = 0;
    vp->yyorient = 3;
    vp->zzorient = 4;
    // The surface takes the volume parent over, so the destructor frees the surface alone.
    SO->VolPar = vp;
  }
  ~GridSurface() { PLIV_Free_Surface_Object(SO); }
};

TEST(VolumeParentCoordinates, FloatIndexClampsToTheGrid) {
  GridSurface g(100, 2.0f, -80.0f);
  const struct {
    // The index is (mm + 80) / 2, held to 0..99: -81 gives -0.5 and becomes 0, 120 gives 100 and
    // becomes 99, and -79 keeps its fraction as 0.5.
    float mm, index;
  } cases[] = {{-81.0f, 0.0f}, {120.0f, 99.0f}, {0.0f, 40.0f}, {-79.0f, 0.5f}, {118.0f, 99.0f}};
  for (const auto &c : cases) {
    const THD_fvec3 f = PLIV_THD_3dmm_to_3dfind(g.SO, {{c.mm, c.mm, c.mm}});
    for (float v : f.xyz) EXPECT_FLOAT_EQ(v, c.index) << c.mm;
    const THD_fvec3 back = PLIV_THD_3dfind_to_3dmm(g.SO, {{c.index, 0.0f, 1.0f}});
    // The way back starts from the clamped index, so a point outside the grid does not return to
    // where it was: 120 comes back as -80 + 2 * 99 = 118.
    EXPECT_FLOAT_EQ(back.xyz[0], -80.0f + 2.0f * c.index);
    EXPECT_FLOAT_EQ(back.xyz[2], -78.0f);
  }
}

TEST(VolumeParentCoordinates, NearestVoxelRoundingAndClampFlag) {
  GridSurface g(10, 1.0f, 0.0f);
  const struct {
    float steps;
    int index, flag;
  } cases[] = {{2.5f, 2, 0}, {2.6f, 3, 0}, {-1.2f, 0, 0}, {-1.6f, 0, 1}, {10.0f, 9, 1}, {9.4f, 9, 0}};
  for (const auto &c : cases) {
    // A start value that the routine never returns shows that it writes the flag in the unclamped
    // case too.
    int flag = -7;
    const THD_ivec3 i = PLIV_THD_3dmm_to_3dind_warn(g.SO, {{c.steps, 0.0f, 0.0f}}, &flag);
    EXPECT_EQ(i.ijk[0], c.index) << c.steps;
    EXPECT_EQ(flag, c.flag) << c.steps;
    EXPECT_EQ(PLIV_THD_3dmm_to_3dind(g.SO, {{c.steps, 0.0f, 0.0f}}).ijk[0], c.index);
  }
  int flag = 0;
  // Converting NaN to an integer is undefined in C++, so it needs an answer of its own: index 0
  // with the flag raised.
  const THD_ivec3 nan_index = PLIV_THD_3dmm_to_3dind_warn(g.SO, {{NAN, 1.0f, 1.0f}}, &flag);
  EXPECT_EQ(nan_index.ijk[0], 0);
  EXPECT_EQ(flag, 1);

  PLIV_SurfaceObject *bare = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  // A surface without a volume parent also gives index 0. The result alone cannot be told from a
  // real voxel, and only the message marks the failure.
  const THD_ivec3 none = PLIV_THD_3dmm_to_3dind(bare, {{5.0f, 5.0f, 5.0f}});
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL SO or SO->VolPar"), std::string::npos);
  EXPECT_EQ(none.ijk[0], 0);
  PLIV_Free_Surface_Object(bare);
}

TEST(VolumeParentCoordinates, ReorderingToAndFromDicomOrder) {
  THD_fvec3 out{{0, 0, 0}};
  // Half the code, rounded down, is the DICOM axis: 2, 5, 0 send the inputs to y, z and x, so (1,
  // 2, 3) becomes (3, 1, 2). Only the order changes, no sign.
  ASSERT_TRUE(PLIV_THD_3dmm_to_dicomm(2, 5, 0, {{1.0f, 2.0f, 3.0f}}, &out));
  EXPECT_EQ(out.xyz[0], 3.0f);
  EXPECT_EQ(out.xyz[1], 1.0f);
  EXPECT_EQ(out.xyz[2], 2.0f);
  THD_fvec3 back{{0, 0, 0}};
  ASSERT_TRUE(PLIV_THD_dicomm_to_3dmm(2, 5, 0, out, &back));
  EXPECT_EQ(back.xyz[0], 1.0f);
  EXPECT_EQ(back.xyz[1], 2.0f);
  EXPECT_EQ(back.xyz[2], 3.0f);

  // A code above 5 fails the call (the program goes on) and changes nothing.
  for (int axis = 0; axis < 3; ++axis) {
    int codes[3] = {0, 3, 4};
    // One bad axis at a time, so that the message can be matched to the axis at fault.
    codes[axis] = 6;
    THD_fvec3 untouched{{7.0f, 7.0f, 7.0f}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_THD_3dmm_to_dicomm(codes[0], codes[1], codes[2], {{1, 2, 3}}, &untouched));
    EXPECT_FALSE(PLIV_THD_dicomm_to_3dmm(codes[0], codes[1], codes[2], {{1, 2, 3}}, &untouched));
    const std::string err = testing::internal::GetCapturedStderr();
    const char *names[3] = {"PLIV_THD_3dmm_to_dicomm: illegal xxorient code.\n",
                            "PLIV_THD_3dmm_to_dicomm: illegal yyorient code.\n",
                            "PLIV_THD_3dmm_to_dicomm: illegal zzorient code.\n"};
    // Searching backwards from position 0 is a test for a prefix. It covers the message of the
    // first call; the text of the second is not checked.
    EXPECT_EQ(err.rfind(names[axis], 0), 0u) << err;
    EXPECT_EQ(untouched.xyz[0], 7.0f);
  }
  PLIV_VOLPAR *vp = PLIV_Alloc_VolPar();
  vp->nx = vp->ny = vp->nz = 10;
  vp->dx = vp->dy = vp->dz = 1.0f;
  vp->xxorient = 0;
  vp->yyorient = 9;
  vp->zzorient = 4;
  float nodes[6] = {1, 2, 3, 4, 5, 6};
  testing::internal::CaptureStderr();
  // These routines convert the array in place, so the codes have to be checked before the first
  // node is written. The first and last values are compared below to catch a partial conversion.
  EXPECT_FALSE(PLIV_vec_3dfind_to_dicomm(nodes, 2, vp));
  EXPECT_FALSE(PLIV_vec_dicomm_to_3dfind(nodes, 2, vp));
  EXPECT_FALSE(PLIV_vec_3dmm_to_dicomm(nullptr, 2, vp));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Null NodeList || Null VolPar"), std::string::npos);
  EXPECT_EQ(nodes[0], 1.0f);
  EXPECT_EQ(nodes[5], 6.0f);
  PLIV_Free_VolPar(vp);
}

TEST(VolumeParentCoordinates, OrientationStringsAndCodes) {
  // A valid string takes one capital from each of the pairs R/L, A/P and I/S, in any order.
  // Characters after the third are ignored, which is why SPLX passes.
  for (const char *good : {"RAI", "LPI", "ASR", "SPLX"}) EXPECT_TRUE(PLIV_ok_orstring(good)) << good;
  for (const char *bad : {"RRA", "rai", "RA", "", "RAX"}) EXPECT_FALSE(PLIV_ok_orstring(bad)) << bad;
  EXPECT_FALSE(PLIV_ok_orstring(nullptr));

  int c[3] = {-1, -1, -1};
  ASSERT_TRUE(PLIV_orstring_to_orcode("LPI", c));
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[1], 2);
  EXPECT_EQ(c[2], 4);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_orstring_to_orcode("RRA", c));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad orientation string"), std::string::npos);

  char s[6];
  PLIV_orcode_to_orstring(0, 3, 4, s);
  // The buffer gets the three letters followed by their opposites and no terminator, so the string
  // must be built with an explicit length of 6.
  EXPECT_EQ(std::string(s, 6), "RAILPS");
  // The dots show which bytes were left alone: the bad second axis is skipped, while the first
  // still gets its letter and its opposite.
  memset(s, '.', sizeof s);
  testing::internal::CaptureStderr();
  PLIV_orcode_to_orstring(5, 7, 0, s);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("illegal yyorient code"), std::string::npos);
  EXPECT_EQ(s[0], 'S');
  EXPECT_EQ(s[3], 'I');
  EXPECT_EQ(s[1], '.');

  // Opposite directions are neighbours in the code table, 0/1, 2/3 and 4/5, so flipping the lowest
  // bit swaps them.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(PLIV_flip_orient(k), k ^ 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_flip_orient(6), -1);
  testing::internal::GetCapturedStderr();

  float xyz[6] = {10, 20, 30, 1, 2, 3};
  ASSERT_TRUE(PLIV_CoordChange("RAI", "LPI", xyz, 2));
  EXPECT_EQ(xyz[0], -10.0f);
  EXPECT_EQ(xyz[1], -20.0f);
  EXPECT_EQ(xyz[2], 30.0f);
  EXPECT_EQ(xyz[3], -1.0f);
  float same[3] = {10, 20, 30};
  ASSERT_TRUE(PLIV_CoordChange("RAI", "RAI", same, 1));
  EXPECT_EQ(same[0], 10.0f);
  float moved[3] = {10, 20, 30};
  ASSERT_TRUE(PLIV_CoordChange("RAI", "IRA", moved, 1));
  // The output follows the letters of the new code, I, R, A, so it takes z, x, y. The directions
  // agree, so no sign changes.
  EXPECT_EQ(moved[0], 30.0f);
  EXPECT_EQ(moved[1], 10.0f);
  EXPECT_EQ(moved[2], 20.0f);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_CoordChange("RAX", "LPI", moved, 1));
  EXPECT_FALSE(PLIV_CoordChange("RAI", "LP", moved, 1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad in code"), std::string::npos);
  EXPECT_NE(err.find("Bad out code"), std::string::npos);
  // Both refusals happen before the array is touched, so the values of the last good call remain.
  EXPECT_EQ(moved[0], 30.0f);

  const int rai[3] = {0, 3, 4}, lps[3] = {1, 2, 5};
  float o1[3] = {10, 20, 30}, o2[3] = {10, 20, 30};
  PLIV_originmekra_2_originHEAD(rai, o1);
  PLIV_originmekra_2_originHEAD(lps, o2);
  EXPECT_EQ(o1[0], -10.0f);
  EXPECT_EQ(o1[2], -30.0f);
  EXPECT_EQ(o2[1], 20.0f);
  float d[3] = {1, 1, 1.5f};
  PLIV_sizemekra_2_deltaHEAD(lps, d);
  EXPECT_EQ(d[0], -1.0f);
  EXPECT_EQ(d[2], -1.5f);
}

// Writes a NIfTI with the affine (RAS+, row by row) and prints, for each
// voxel index triple of the argument list, the DICOM-order coordinates the
// dataset's grid gives: axis a runs along the DICOM axis nibabel names for
// its column, with that column's length as spacing and the translation as
// origin.  For a grid that is not oblique this is the affine itself.
const char *kGridOracle =
    "import sys, numpy as np, nibabel as nib\n"
    "path = sys.argv[1]; aff = np.array([float(v) for v in sys.argv[2].split()]).reshape(4, 4)\n"
    "pts = np.array([float(v) for v in sys.argv[3].split()]).reshape(-1, 3)\n"
    "nib.save(nib.Nifti1Image(np.zeros((8, 9, 10), np.float32), aff), path)\n"
    "lps = np.diag([-1., -1., 1., 1.]) @ aff\n"
    "codes = nib.aff2axcodes(aff)\n"
    "axis = {'R': 0, 'L': 0, 'A': 1, 'P': 1, 'S': 2, 'I': 2}\n"
    "grows = {'L': 1, 'R': -1, 'P': 1, 'A': -1, 'S': 1, 'I': -1}\n"
    "for p in pts:\n"
    "    card = np.zeros(3)\n"
    "    for a in range(3):\n"
    "        r = axis[codes[a]]\n"
    "        card[r] = lps[r, 3] + p[a] * grows[codes[a]] * np.linalg.norm(aff[:3, a])\n"
    "    true = (lps @ np.append(p, 1.0))[:3]\n"
    "    print(' '.join('%.6f' % v for v in np.concatenate([card, true])))\n";

// Takes the same voxel points through a volume parent and through an open dataset, and compares
// both with the Python result. The caller states whether the affine is oblique, and the function
// confirms that as well.
void check_grid_against_nibabel(const std::string &affine, bool oblique) {
  ornu_test::TempDir tmp;
  const std::string path = tmp.file("grid.nii");
  // The points are the first voxel, the far end of each axis of the 8 x 9 x 10 grid, one with
  // fractions, and the far corner.
  const std::vector<float> ijk = {0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9, 3.5f, 2.25f, 6, 7, 8, 9};
  std::string pts;
  for (float v : ijk) pts += std::to_string(v) + " ";
  const ornu_test::RunResult r = ornu_test::run_python(kGridOracle, {path, affine, pts});
  ASSERT_TRUE(r.ok());
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  // Each point yields six numbers: three from the dataset's grid, then three from the full affine.
  ASSERT_EQ(want.size(), ijk.size() * 2);

  PLIV_VOLPAR *vp = PLIV_VolPar_Attr(path.c_str());
  ASSERT_NE(vp, nullptr);
  // The conversion overwrites its input, so ijk is kept apart for the dataset route and for the
  // return trip.
  std::vector<float> nodes = ijk;
  const int n = static_cast<int>(ijk.size() / 3);
  ASSERT_TRUE(PLIV_vec_3dfind_to_dicomm(nodes.data(), n, vp));
  THD_3DIM_DATASET *dset = THD_open_dataset(path.c_str());
  ASSERT_NE(dset, nullptr);
  bool differs_from_affine = false;
  for (int p = 0; p < n; ++p) {
    float viaset[3];
    ASSERT_TRUE(PLIV_THD_3dfind_to_dicomm(dset, ijk[3 * p], ijk[3 * p + 1], ijk[3 * p + 2], viaset));
    for (int a = 0; a < 3; ++a) {
      const double card = want[6 * p + a], affine_value = want[6 * p + 3 + a];
      EXPECT_NEAR(nodes[3 * p + a], card, 1e-3) << "point " << p << " axis " << a;
      EXPECT_NEAR(viaset[a], card, 1e-3) << "point " << p << " axis " << a;
      if (!oblique) {
        EXPECT_NEAR(card, affine_value, 1e-3);
      }
      // A single coordinate more than 0.1 away from the affine is enough to set this.
      differs_from_affine = differs_from_affine || std::abs(card - affine_value) > 0.1;
    }
    // And back: DICOM to the clamped float index.
    float idx[3];
    ASSERT_TRUE(PLIV_THD_dicomm_to_3dfind(dset, viaset[0], viaset[1], viaset[2], idx));
    // The last index on axis a is 7 + a. None of the points goes beyond it, so the clamp must
    // leave them unchanged, fractions included.
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(idx[a], std::min(ijk[3 * p + a], 7.0f + a), 1e-3);
  }
  // Without this check the oblique case could pass with an affine that was not oblique at all.
  EXPECT_EQ(differs_from_affine, oblique);
  // nodes still holds the DICOM coordinates from the first conversion, so this closes the round
  // trip through the volume parent.
  ASSERT_TRUE(PLIV_vec_dicomm_to_3dfind(nodes.data(), n, vp));
  for (int p = 0; p < n; ++p)
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(nodes[3 * p + a], ijk[3 * p + a], 1e-4);
  PLIV_Free_VolPar(vp);
  THD_free_dataset(dset);
}

// For example, i = 7 lies at x = 60 - 1.5 * 7 = 49.5 in the affine's RAS+ terms, which is -49.5 in
// DICOM order.
TEST(VolumeParentCoordinates, AgreeWithNibabelOnAPlainGrid) {
  // Storage L-R, I-S, A-P (a coronal-like permutation) with a flipped axis.
  check_grid_against_nibabel("-1.5 0 0 60  0 0 -2 70  0 2.5 0 -20  0 0 0 1", false);
}

// At voxel (7, 0, 0) the affine shifts y by 0.4158 * 7, about 2.9, while the grid leaves y
// unchanged. That is well above the 0.1 that counts as a difference.
TEST(VolumeParentCoordinates, AgreeWithNibabelOnAnObliqueGrid) {
  // Rotated 12 degrees about z and 8 about x: the grid is the cardinal one
  // nearest the affine, so points away from the first voxel leave the affine.
  check_grid_against_nibabel("1.9563 -0.4158 0.0 -40  0.4158 1.9465 -0.2783 -50  0.0 0.2754 1.9809 -30  0 0 0 1", true);
}

TEST(VolumeParentCoordinates, VoxelOffsetOfADicomPoint) {
  THD_3DIM_DATASET *d = EDIT_empty_copy(nullptr);
  ASSERT_EQ(EDIT_dset_items(d, EKV_nxyz, THD_ivec3{{64, 64, 30}}, EKV_xyzdel, THD_fvec3{{1, 1, 1}}, EKV_xyzorg,
                            THD_fvec3{{0, 0, 0}}, EKV_xyzorient, THD_ivec3{{0, 3, 4}}, EKV_none),
            0);
  int ijk[3] = {-1, -1, -1};
  // The indices are cut off and not rounded, so 3.7 becomes 3 and 1.9 becomes 1. The offset runs
  // fastest along i: 3 + 64 * (2 + 64) = 4227.
  EXPECT_EQ(PLIV_THD_dicomm_to_1dind(d, 3.7f, 2.2f, 1.9f, ijk), 3 + 64 * (2 + 64 * 1));
  EXPECT_EQ(ijk[0], 3);
  EXPECT_EQ(ijk[1], 2);
  EXPECT_EQ(ijk[2], 1);
  // Points outside are clamped, 500 to 63 and -3 to 0, and the index array may be null when only
  // the offset is wanted.
  EXPECT_EQ(PLIV_THD_dicomm_to_1dind(d, 500.0f, -3.0f, 0.0f, nullptr), 63);
  THD_free_dataset(d);
}

}  // namespace
