// The volume-parent record: transform choice from header attributes,
// anatomy flag, handedness, DICOM-order sizes, reading from a file written
// by nibabel, the description text and release with its surface.
#include "surface/objects/volume_parent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/attributes.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/object_upcalls.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// A 2x2x2 dataset record with the given orientation codes and sizes.
THD_3DIM_DATASET *grid_dset(THD_ivec3 orient = {{0, 3, 4}}, THD_ivec3 n = {{4, 5, 6}}) {
  // A failed edit is recorded by EXPECT_EQ but does not stop the helper, so the record is returned
  // either way. The caller releases it with THD_free_dataset.
  THD_3DIM_DATASET *d = EDIT_empty_copy(nullptr);
  EXPECT_EQ(EDIT_dset_items(d, EKV_nxyz, n, EKV_xyzorient, orient, EKV_none), 0);
  return d;
}

// The attribute length is the vector's own size, so a test can store a wrong number of floats on
// purpose, as the nine-element matrix below does.
void set_floats(THD_3DIM_DATASET *d, const char *name, std::vector<float> v) {
  THD_set_float_atr(d->dblk, name, static_cast<int>(v.size()), v.data());
}

// Consecutive values make a shifted or swapped element visible: seq(3, 100) gives 100, 101, 102.
std::vector<float> seq(int n, float start) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = start + static_cast<float>(i);
  return v;
}

// One header set-up with the outcome it must give. The message pointer must not be null, because
// its first character is read to tell the silent cases from the others.
struct TransformCase {
  const char *what;
  std::vector<const char *> attrs;  // attribute names set on the header
  int kind;
  bool centres;
  const char *message;  // text expected on standard error, or "" for none
};

TEST(VolumeParent, TransformChoiceFromHeaderAttributes) {
  // The two cases with competing matrices fix the precedence: rotation (1) wins over volreg (2),
  // and allineate (5) wins over volreg as well, so neither the lowest nor the highest kind simply
  // wins.
  const std::vector<TransformCase> cases = {
      {"rotation and volreg",
       {"ROTATE_MATVEC_000000", "ROTATE_CENTER_OLD", "ROTATE_CENTER_BASE", "VOLREG_MATVEC_000000", "VOLREG_CENTER_OLD",
        "VOLREG_CENTER_BASE"},
       1,
       true,
       "More than one (2) plausible transforms found.\nAbiding by"},
      {"volreg only", {"VOLREG_MATVEC_000000", "VOLREG_CENTER_OLD", "VOLREG_CENTER_BASE"}, 2, true, ""},
      {"tag alignment ignores volreg centres", {"TAGALIGN_MATVEC", "VOLREG_CENTER_OLD"}, 3, false, ""},
      {"warp drive", {"WARPDRIVE_MATVEC_INV_000000"}, 4, false, ""},
      {"allineate over volreg",
       {"VOLREG_MATVEC_000000", "ALLINEATE_MATVEC_S2B_000000"},
       5,
       false,
       "More than one (2) plausible transforms found."},
      {"none", {}, 0, false, ""},
  };
  for (const TransformCase &c : cases) {
    SCOPED_TRACE(c.what);
    THD_3DIM_DATASET *d = grid_dset();
    for (const char *a : c.attrs) {
      // The name decides the length as well as the base: a centre gets 3 floats, a matrix 12.
      const bool centre = std::string(a).find("CENTER") != std::string::npos;
      // Rotation centres start at 100, volreg centres at 200, matrices at 1.
      const float base = centre ? (std::string(a).rfind("ROTATE", 0) == 0 ? 100.0f : 200.0f) : 1.0f;
      set_floats(d, a, seq(centre ? 3 : 12, base));
    }
    // Capture spans just the call under test and ends before the first ASSERT, which would
    // otherwise leave the test with standard error still redirected.
    testing::internal::CaptureStderr();
    PLIV_VOLPAR *vp = PLIV_VolParFromDset(d);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->MATVEC_source, c.kind);
    if (c.kind == 0) {
      EXPECT_EQ(vp->MATVEC, nullptr);
    } else {
      ASSERT_NE(vp->MATVEC, nullptr);
      // Every matrix holds 1 to 12, small whole numbers that float and double represent exactly,
      // so exact comparison works. MATVEC_source above is what tells which attribute was chosen.
      for (int i = 0; i < 12; ++i) EXPECT_EQ(vp->MATVEC[i], 1.0 + i);
    }
    if (c.centres) {
      ASSERT_NE(vp->CENTER_OLD, nullptr);
      ASSERT_NE(vp->CENTER_BASE, nullptr);
      // The base shows which pair of centres was copied. In the first case both pairs are on the
      // header, and CENTER_OLD[2] must be 102 (rotation), not 202 (volreg).
      const double base = c.kind == 1 ? 100.0 : 200.0;
      EXPECT_EQ(vp->CENTER_OLD[2], base + 2);
      EXPECT_EQ(vp->CENTER_BASE[0], base);
    } else {
      EXPECT_EQ(vp->CENTER_OLD, nullptr);
      EXPECT_EQ(vp->CENTER_BASE, nullptr);
    }
    // An empty message is a check in itself: nothing at all may be written to standard error.
    if (c.message[0] == '\0') {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // The table's text stops at "Abiding by"; the name that follows it is checked here against the
    // name function.
    if (c.kind == 1) {
      EXPECT_NE(err.find(std::string("Abiding by ") + PLIV_WarpTypeName(1)), std::string::npos) << err;
    }
    PLIV_Free_VolPar(vp);
    THD_free_dataset(d);
  }
}

TEST(VolumeParent, MatrixOfWrongLengthIsZerosAndReported) {
  THD_3DIM_DATASET *d = grid_dset();
  // Nine floats where twelve are needed. The record still comes back with kind 3 and a non-null
  // matrix, so a reader of MATVEC finds twelve zeros and none of the stored values.
  set_floats(d, "TAGALIGN_MATVEC", seq(9, 1.0f));
  testing::internal::CaptureStderr();
  PLIV_VOLPAR *vp = PLIV_VolParFromDset(d);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(vp, nullptr);
  EXPECT_EQ(vp->MATVEC_source, 3);
  ASSERT_NE(vp->MATVEC, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(vp->MATVEC[i], 0.0);
  EXPECT_NE(err.find("Error PLIV_VolParFromDset: MATVEC does not have 12 elements."), std::string::npos);
  PLIV_Free_VolPar(vp);
  THD_free_dataset(d);
}

TEST(VolumeParent, AnatomyHandednessAndDefaults) {
  PLIV_VOLPAR *fresh = PLIV_Alloc_VolPar();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->isanat, 1);
  EXPECT_EQ(fresh->Hand, 1);
  EXPECT_EQ(fresh->MATVEC_source, 0);
  EXPECT_TRUE(PLIV_Free_VolPar(fresh));
  // Releasing a null record counts as success.
  EXPECT_TRUE(PLIV_Free_VolPar(nullptr));

  // Codes 0 and 1 run opposite ways along one axis, as do 2 and 3, and 4 and 5. Starting from {0,
  // 3, 4}, one reversal gives -1 and two give 1 again. {4, 0, 2} is a cyclic reordering, which
  // keeps the hand, plus one reversal (2 for 3), hence -1.
  struct {
    THD_ivec3 orient;
    int hand;
  } hands[] = {{{{0, 3, 4}}, 1}, {{{1, 3, 4}}, -1}, {{{1, 2, 4}}, 1}, {{{4, 0, 2}}, -1}, {{{0, 3, 5}}, -1}};
  for (const auto &h : hands) {
    THD_3DIM_DATASET *d = grid_dset(h.orient);
    EXPECT_EQ(PLIV_THD_handedness(d), h.hand) << h.orient.ijk[0] << h.orient.ijk[1] << h.orient.ijk[2];
    PLIV_VOLPAR *vp = PLIV_VolParFromDset(d);
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->Hand, h.hand);
    EXPECT_EQ(vp->isanat, 1);
    PLIV_Free_VolPar(vp);
    THD_free_dataset(d);
  }
  // Without a dataset the answer is the same 1 that a new record starts with.
  EXPECT_EQ(PLIV_THD_handedness(nullptr), 1);

  THD_3DIM_DATASET *f = grid_dset();
  // These two items alone turn isanat from 1 to 0; the grid is the same default one as before.
  ASSERT_EQ(EDIT_dset_items(f, EKV_type, 1, EKV_func_type, 0, EKV_none), 0);
  PLIV_VOLPAR *vp = PLIV_VolParFromDset(f);
  ASSERT_NE(vp, nullptr);
  EXPECT_EQ(vp->isanat, 0);
  PLIV_Free_VolPar(vp);
  THD_free_dataset(f);

  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_VolParFromDset(nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error PLIV_VolParFromDset:\nNULL dset\n");
}

TEST(VolumeParent, SizesInDicomOrder) {
  // Code 4 puts the 10 samples on the I-S axis, code 0 the 20 on R-L and code 2 the 30 on A-P, so
  // the sizes come back as 20, 30, 10.
  THD_3DIM_DATASET *d = grid_dset({{4, 0, 2}}, {{10, 20, 30}});
  int rl = 0, ap = 0, is = 0;
  PLIV_VolDims(d, &rl, &ap, &is);
  EXPECT_EQ(rl, 20);
  EXPECT_EQ(ap, 30);
  EXPECT_EQ(is, 10);
  THD_free_dataset(d);
  testing::internal::CaptureStderr();
  // The variables still hold 20, 30 and 10 here, so the -1 values prove that the null path writes
  // all three outputs.
  PLIV_VolDims(nullptr, &rl, &ap, &is);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rl, -1);
  EXPECT_EQ(ap, -1);
  EXPECT_EQ(is, -1);
  EXPECT_NE(err.find("--     Error PLIV_VolDims"), std::string::npos);
  EXPECT_NE(err.find("NULL dset"), std::string::npos);
}

TEST(VolumeParent, ReadFromNiftiWrittenByNibabel) {
  ornu_test::TempDir tmp;
  const std::string path = tmp.path() + "/anat.nii";
  // Storage order L-R, P-A, I-S (nibabel's RAS+ diagonal), 2 x 3 x 4 mm.
  const ornu_test::RunResult r = ornu_test::run_python(
      "import sys, numpy as np, nibabel as nib\n"
      "aff = np.array([[2.,0,0,-30],[0,3.,0,-40],[0,0,4.,-50],[0,0,0,1]])\n"
      "nib.save(nib.Nifti1Image(np.zeros((5,6,7), np.int16), aff), sys.argv[1])\n",
      {path});
  // Stops here if the script fails, since the checks below depend on the file it writes.
  ASSERT_TRUE(r.ok());
  PLIV_VOLPAR *vp = PLIV_VolPar_Attr(path.c_str());
  ASSERT_NE(vp, nullptr);
  EXPECT_EQ(vp->nx, 5);
  EXPECT_EQ(vp->ny, 6);
  EXPECT_EQ(vp->nz, 7);
  EXPECT_EQ(vp->xxorient, 1);
  EXPECT_EQ(vp->yyorient, 2);
  EXPECT_EQ(vp->zzorient, 4);
  // DICOM order puts R and A at negative values: x and y flip sign.
  EXPECT_FLOAT_EQ(vp->dx, -2.0f);
  EXPECT_FLOAT_EQ(vp->dy, -3.0f);
  EXPECT_FLOAT_EQ(vp->dz, 4.0f);
  // The offsets follow the same flip: -30 and -40 in the file become 30 and 40, while -50 on the
  // third axis is kept.
  EXPECT_FLOAT_EQ(vp->xorg, 30.0f);
  EXPECT_FLOAT_EQ(vp->yorg, 40.0f);
  EXPECT_FLOAT_EQ(vp->zorg, -50.0f);
  // Codes 1 and 2 are two reversals relative to {0, 3, 4}, so the hand stays 1.
  EXPECT_EQ(vp->Hand, 1);
  EXPECT_EQ(vp->MATVEC_source, 0);
  ASSERT_NE(vp->headname, nullptr);
  EXPECT_NE(std::string(vp->headname).find("anat.nii"), std::string::npos);
  ASSERT_NE(vp->vol_idcode_str, nullptr);
  EXPECT_GT(std::string(vp->vol_idcode_str).size(), 0u);
  // Just the volume's identifier is filled by reading; this one stays null, which the description
  // reports as "IDcode is NULL".
  EXPECT_EQ(vp->idcode_str, nullptr);

  // The caller owns the text and releases it with free, done here as soon as it is copied into a
  // string.
  char *info = PLIV_VolPar_Info(vp);
  ASSERT_NE(info, nullptr);
  const std::string text(info);
  free(info);
  EXPECT_EQ(text.rfind("\nVP contents:\n", 0), 0u);
  for (const char *line : {"IDcode is NULL\n", "Right Hand Coordinate System.\n", "Orientation: 1 2 4\n", "N: 5 6 7\n",
                           "VP->MATVEC = NULL\n", "VP->CENTER_BASE = NULL\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  // Freed with its surface through the installed releaser.
  ASSERT_NE(PLIV_object_upcalls().release.volpar, nullptr);
  // The surface takes over vp, so the test must not call PLIV_Free_VolPar on it afterwards.
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->VolPar = vp;
  EXPECT_TRUE(PLIV_Free_Surface_Object(SO));

  testing::internal::CaptureStderr();
  const std::string missing = tmp.path() + "/none.nii";
  EXPECT_EQ(PLIV_VolPar_Attr(missing.c_str()), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_VolPar_Attr: Could not read " + missing), std::string::npos) << err;
  // This report comes without the "--     " lead that the PLIV_VolDims report carries.
  EXPECT_EQ(err.find("--     Error"), std::string::npos) << err;
}

}  // namespace
