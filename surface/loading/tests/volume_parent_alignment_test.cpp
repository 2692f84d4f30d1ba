// Aligning surfaces to their volume parent and back: the format steps, the
// registration transform (against numpy), its one-time rule and refusals,
// the affine node transform, template-to-MNI and the forward warp.
#include "surface/loading/volume_parent_alignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/pliv_basics.h"
#include "surface/formats/surface_file_types.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"
#include "surface/tests/curvature_test_mesh.h"
#include "tests/support/oracle.h"

namespace {

// A tetrahedron whose first node is (10, 20, 30), of the given file type.
PLIV_SurfaceObject *mesh(int file_type, const std::vector<float> &xyz, const std::vector<int> &tri) {
  // Both buffers are handed to PLIV_NewSO by address and are not freed here. The counts are the
  // vector sizes divided by three, so each vector must hold whole triples.
  float *nodes = static_cast<float *>(malloc(xyz.size() * sizeof(float)));
  memcpy(nodes, xyz.data(), xyz.size() * sizeof(float));
  int *faces = static_cast<int *>(malloc(tri.size() * sizeof(int)));
  memcpy(faces, tri.data(), tri.size() * sizeof(int));
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  // The file type goes in through the options because alignment and delignment later choose their
  // coordinate step by it.
  opt->FileType = file_type;
  PLIV_SurfaceObject *SO =
      PLIV_NewSO(&nodes, static_cast<int>(xyz.size() / 3), &faces, static_cast<int>(tri.size() / 3), opt);
  PLIV_FreeNewSOOpt(opt);
  return SO;
}

// From the first node the edges run 1 along x, 2 along y and 5 along z, so a swapped axis or sign
// shows up and the sphere test does not accept the shape. The triangles are fixed, so a caller's
// own list must hold four nodes, 12 values.
PLIV_SurfaceObject *tetra(int file_type, std::vector<float> xyz = {10, 20, 30, 11, 20, 30, 10, 22, 30, 10, 20, 35}) {
  return mesh(file_type, xyz, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
}

// This is a copy, because the alignment moves NodeList in place and the tests need the values from
// before.
std::vector<float> nodes_of(const PLIV_SurfaceObject *SO) {
  return std::vector<float>(SO->NodeList, SO->NodeList + 3 * SO->N_Node);
}

// A volume parent of the given kind with a 12-value matrix and, when given,
// the two centres.
PLIV_VOLPAR *volpar(int kind, std::vector<double> matvec, std::vector<double> c_old = {},
                    std::vector<double> c_base = {}) {
  // Orientation codes 0, 3 and 4 stand for R-L, A-P and I-S storage, which is already DICOM order.
  // With 1 mm voxels the grid itself brings in no axis swap or scaling unless a test changes it.
  PLIV_VOLPAR *vp = PLIV_Alloc_VolPar();
  vp->nx = vp->ny = vp->nz = 50;
  vp->dx = vp->dy = vp->dz = 1.0f;
  vp->xxorient = 0;
  vp->yyorient = 3;
  vp->zzorient = 4;
  vp->MATVEC_source = kind;
  // An empty vector becomes a null pointer, which is how the refusal tests leave out a matrix or a
  // centre.
  auto copy = [](const std::vector<double> &v) -> double * {
    if (v.empty()) return nullptr;
    double *p = static_cast<double *>(malloc(v.size() * sizeof(double)));
    memcpy(p, v.data(), v.size() * sizeof(double));
    return p;
  };
  vp->MATVEC = copy(matvec);
  vp->CENTER_OLD = copy(c_old);
  vp->CENTER_BASE = copy(c_base);
  return vp;
}

// The values are three rows of four, with the shift last in each row: an identity rotation and a
// shift of (1, 2, 3).
const std::vector<double> kShift123 = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};

// All nodes have z = 0, which makes the surface flat. The call succeeds but skips both the format
// step and the registration. Without that rule the first node (1, 2, 0) would flip to (-1, -2, 0)
// and then shift to (0, 0, 3).
TEST(VolumeParentAlignment, FlatSurfaceIsLeftAlone) {
  PLIV_SurfaceObject *SO = tetra(PLIV_FREE_SURFER, {1, 2, 0, 5, 2, 0, 1, 7, 0, 3, 3, 0});
  SO->VolPar = volpar(2, kShift123, {5, 5, 5}, {5, 5, 5});
  const std::vector<float> before = nodes_of(SO);
  EXPECT_TRUE(PLIV_Align_to_VolPar(SO, nullptr));
  EXPECT_EQ(nodes_of(SO), before);
  EXPECT_EQ(SO->APPLIED_A2Exp_XFORM, 0);
  PLIV_Free_Surface_Object(SO);
}

TEST(VolumeParentAlignment, SphereIsLeftAlone) {
  // An icosphere of radius 10 about (10, 20, 30): the sphere test calls it
  // a sphere.
  curvature_test::Mesh m;
  curvature_test::icosphere(m, 1, 10.0f);
  // The term k % 3 + 1 is 1, 2, 3 for x, y, z, so the centre moves to (10, 20, 30). The sphere
  // must be recognised away from the origin too.
  for (size_t k = 0; k < m.nodes.size(); ++k) m.nodes[k] += static_cast<float>(10 * (k % 3 + 1));
  PLIV_SurfaceObject *SO = mesh(PLIV_FREE_SURFER, m.nodes, m.faces);
  // A new surface holds -1, meaning that the sphere test has not run yet. The alignment runs it
  // and stores 1 or 0, as the checks below show.
  ASSERT_EQ(SO->isSphere, -1);
  SO->VolPar = volpar(2, kShift123, {5, 5, 5}, {5, 5, 5});
  const std::vector<float> before = nodes_of(SO);
  EXPECT_TRUE(PLIV_Align_to_VolPar(SO, nullptr));
  EXPECT_EQ(SO->isSphere, 1);
  EXPECT_EQ(nodes_of(SO), before);
  EXPECT_EQ(SO->APPLIED_A2Exp_XFORM, 0);
  PLIV_Free_Surface_Object(SO);
  // The irregular tetrahedron is no sphere: it is aligned.
  SO = tetra(PLIV_FREE_SURFER);
  SO->VolPar = volpar(2, kShift123, {5, 5, 5}, {5, 5, 5});
  EXPECT_TRUE(PLIV_Align_to_VolPar(SO, nullptr));
  EXPECT_EQ(SO->isSphere, 0);
  // The mark takes the kind number of the transform that was applied, here 2, and stays 0 when
  // none was.
  EXPECT_EQ(SO->APPLIED_A2Exp_XFORM, 2);
  PLIV_Free_Surface_Object(SO);
}

// With no volume parent only the step that belongs to the file type can run. Both FreeSurfer types
// negate x and y, so (10, 20, 30) becomes (-10, -20, 30), while the other rows keep their
// coordinates and the call still succeeds.
TEST(VolumeParentAlignment, FormatStepsWithoutVolumeParent) {
  struct {
    int type;
    float x, y, z;
    const char *warning;
  } cases[] = {
      {PLIV_FREE_SURFER, -10, -20, 30, nullptr},
      {PLIV_FREE_SURFER_PATCH, -10, -20, 30, nullptr},
      {PLIV_GIFTI, 10, 20, 30, nullptr},
      {PLIV_PLY, 10, 20, 30, nullptr},
      {PLIV_MNI_OBJ, 10, 20, 30, "Warning PLIV_Align_to_VolPar: Unknown SO->FileType.\nAssuming"},
      {PLIV_CMAP_SURF, 10, 20, 30, "Unknown SO->FileType"},
      {PLIV_BRAIN_VOYAGER, 10, 20, 30, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(PLIV_SurfaceTypeString(c.type));
    PLIV_SurfaceObject *SO = tetra(c.type);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_Align_to_VolPar(SO, nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SO->NodeList[0], c.x);
    EXPECT_EQ(SO->NodeList[1], c.y);
    EXPECT_EQ(SO->NodeList[2], c.z);
    // A row without a warning text leaves stderr unchecked; it does not claim that the alignment
    // was silent.
    if (c.warning) {
      EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    }
    // Bounds follow the moved nodes.
    EXPECT_EQ(SO->MinDims[0], std::min({SO->NodeList[0], SO->NodeList[3], SO->NodeList[6], SO->NodeList[9]}));
    PLIV_Free_Surface_Object(SO);
  }
}

TEST(VolumeParentAlignment, SureFitCaretVersions) {
  // The shift is the first triple minus the second. Here they are equal, so the shift is zero and
  // nothing may be printed; only the flip of x and y takes place.
  const PLIV_SureFitAC no_shift = {{40, 50, 60}, {40, 50, 60}, 5.2f};
  PLIV_SurfaceObject *SO = tetra(PLIV_SUREFIT);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Align_to_VolPar(SO, &no_shift));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(SO->NodeList[0], -10.0f);
  EXPECT_EQ(SO->NodeList[1], -20.0f);
  EXPECT_EQ(SO->NodeList[2], 30.0f);
  PLIV_Free_Surface_Object(SO);

  // The first values differ by 41 - 40 = 1, which is reported as a shift of [1, 0, 0]. With this
  // later caret version the shift is only a notice, and the alignment still succeeds.
  const PLIV_SureFitAC shifted = {{41, 50, 60}, {40, 50, 60}, 5.5f};
  SO = tetra(PLIV_SUREFIT);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Align_to_VolPar(SO, &shifted));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("++     Notice PLIV_Align_to_VolPar"), std::string::npos);
  EXPECT_NE(err.find("Shift Values: [1.000000, 0.000000, 0.000000]"), std::string::npos) << err;
  EXPECT_EQ(SO->NodeList[0], -10.0f);  // the shift is not applied
  PLIV_Free_Surface_Object(SO);

  // An old caret version means voxel indices, which need the volume's grid.
  const PLIV_SureFitAC old = {{41, 52, 63}, {40, 50, 60}, 4.0f};
  SO = tetra(PLIV_SUREFIT);
  const std::vector<float> before = nodes_of(SO);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Align_to_VolPar(SO, &old));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("needs a volume parent"), std::string::npos);
  // The refusal must come before any node is touched, since the same surface is aligned again
  // below once it has a grid.
  EXPECT_EQ(nodes_of(SO), before);
  // With a grid of origin (-100, 80, -50), spacings (2, -2, 3) stored A-P,
  // R-L, I-S: index + shift, then millimetres, then DICOM order.
  PLIV_VOLPAR *vp = PLIV_Alloc_VolPar();
  // The shift is (1, 2, 3), so the first node (10, 20, 30) becomes index (11, 22, 33). In
  // millimetres that is -100 + 22 = -78, 80 - 44 = 36 and -50 + 99 = 49 along the storage axes.
  // Put in DICOM order, the node is (36, -78, 49).
  vp->nx = vp->ny = vp->nz = 200;
  vp->dx = 2;
  vp->dy = -2;
  vp->dz = 3;
  vp->xorg = -100;
  vp->yorg = 80;
  vp->zorg = -50;
  vp->xxorient = 3;
  vp->yyorient = 0;
  vp->zzorient = 4;
  SO->VolPar = vp;
  EXPECT_TRUE(PLIV_Align_to_VolPar(SO, &old));
  EXPECT_FLOAT_EQ(SO->NodeList[0], 80.0f - 2.0f * (20 + 2));    // R-L from storage axis 2
  EXPECT_FLOAT_EQ(SO->NodeList[1], -100.0f + 2.0f * (10 + 1));  // A-P from storage axis 1
  EXPECT_FLOAT_EQ(SO->NodeList[2], -50.0f + 3.0f * (30 + 3));
  // The volume parent served only as a grid. Turning indices into millimetres is part of the
  // format step and does not count as a registration.
  EXPECT_EQ(SO->APPLIED_A2Exp_XFORM, 0);
  PLIV_Free_Surface_Object(SO);
}

// Both centres are (5, 5, 5) and the rotation is the identity, so subtracting one and adding the
// other cancels and only the shift remains: (10, 20, 30) goes to (11, 22, 33). GIFTI is used
// because its format step moves nothing.
TEST(VolumeParentAlignment, VolregShiftAppliedOnce) {
  PLIV_SurfaceObject *SO = tetra(PLIV_GIFTI);
  SO->VolPar = volpar(2, kShift123, {5, 5, 5}, {5, 5, 5});
  const std::vector<float> before = nodes_of(SO);
  ASSERT_TRUE(PLIV_Align_to_VolPar(SO, nullptr));
  EXPECT_EQ(SO->APPLIED_A2Exp_XFORM, 2);
  std::vector<float> moved = nodes_of(SO);
  for (size_t i = 0; i < moved.size(); ++i) EXPECT_FLOAT_EQ(moved[i], before[i] + static_cast<float>(i % 3 + 1));
  testing::internal::CaptureStderr();
  // The second application is refused both when called directly and through the alignment, which
  // passes the failure on. A repeat that went through would shift the nodes twice.
  EXPECT_FALSE(PLIV_Apply_VolReg_Trans(SO));
  EXPECT_FALSE(PLIV_Align_to_VolPar(SO, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("already applied. Nothing done."), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_Align_to_VolPar: Failed in PLIV_Apply_VolReg_Trans."), std::string::npos);
  EXPECT_EQ(nodes_of(SO), moved);
  PLIV_Free_Surface_Object(SO);
}

TEST(VolumeParentAlignment, RotationAboutCentresAgreesWithNumpy) {
  // A rotation, shift and two centres; numpy computes R (p - old) + t + base.
  const std::vector<double> M = {0.9, -0.3, 0.1, 4.0, 0.31, 0.93, -0.2, -2.5, -0.05, 0.21, 0.97, 1.25};
  // The matrix and both centres are written out again inside the Python text below, so the two
  // copies have to be changed together.
  const std::vector<double> old_c = {12.5, -3.0, 7.0}, base_c = {-1.0, 2.0, 30.0};
  for (int kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    PLIV_SurfaceObject *SO = tetra(PLIV_FREE_SURFER);
    // Kinds 1 and 2 rotate about the centres, while kind 3 uses the matrix alone and gets null
    // centres.
    const bool centred = kind != 3;
    SO->VolPar = centred ? volpar(kind, M, old_c, base_c) : volpar(kind, M);
    std::string pts;
    // The points are taken before the alignment, so numpy has to do the FreeSurfer flip itself.
    // For kind 3 the first node goes from (10, 20, 30) to (-10, -20, 30), and its new x is -9 + 6
    // + 3 + 4 = 4.
    for (float v : nodes_of(SO)) pts += std::to_string(v) + " ";
    ASSERT_TRUE(PLIV_Align_to_VolPar(SO, nullptr));
    EXPECT_EQ(SO->APPLIED_A2Exp_XFORM, kind);
    const ornu_test::RunResult r = ornu_test::run_python(
        "import sys, numpy as np\n"
        "p = np.array([float(v) for v in sys.argv[1].split()]).reshape(-1, 3)\n"
        "p[:, :2] *= -1  # FreeSurfer LPI to DICOM\n"
        "M = np.array([0.9,-0.3,0.1,4.0, 0.31,0.93,-0.2,-2.5, -0.05,0.21,0.97,1.25]).reshape(3, 4)\n"
        "c = sys.argv[2] == '1'\n"
        "old = np.array([12.5,-3.0,7.0]) if c else 0; base = np.array([-1.0,2.0,30.0]) if c else 0\n"
        "q = (p - old) @ M[:, :3].T + M[:, 3] + base\n"
        "print(' '.join('%.6f' % v for v in q.ravel()))\n",
        {pts, centred ? "1" : "0"});
    ASSERT_TRUE(r.ok());
    const std::vector<double> want = ornu_test::parse_numbers(r.out);
    const std::vector<float> got = nodes_of(SO);
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << i;
    PLIV_Free_Surface_Object(SO);
  }
}

// Each row leaves out or spoils one thing that its kind of transform needs, and the message must
// name it. The failure has to come back through PLIV_Align_to_VolPar as well, with its own line
// added.
TEST(VolumeParentAlignment, RefusalsLeaveTheRegistrationUndone) {
  struct {
    const char *what;
    PLIV_VOLPAR *vp;
    const char *message;
  } cases[] = {
      {"volreg without CENTER_OLD", volpar(2, kShift123, {}, {5, 5, 5}),
       "Error PLIV_Apply_VolReg_Trans: SO->VolPar->CENTER_OLD = NULL.\nCannot perform alignment."},
      {"rotation with nothing", volpar(1, {}), "SO->VolPar->VOLREG_MATVEC = NULL."},
      {"tag alignment without matrix", volpar(3, {}), "SO->VolPar->MATVEC = NULL. \nCannot perform alignment."},
      {"unknown kind without matrix", volpar(9, {}), "Warptype 9 unaccounted for."},
      {"header matrix of the wrong length", volpar(3, std::vector<double>(12, 0.0)), "no rotation terms"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PLIV_SurfaceObject *SO = tetra(PLIV_FREE_SURFER);
    // The surface takes over the row's volume parent, so each one is used for a single surface and
    // not freed separately here.
    SO->VolPar = c.vp;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Align_to_VolPar(SO, nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("Failed in PLIV_Apply_VolReg_Trans"), std::string::npos) << err;
    // Only the format step happened.
    EXPECT_EQ(SO->NodeList[0], -10.0f);
    EXPECT_EQ(SO->NodeList[1], -20.0f);
    EXPECT_EQ(SO->NodeList[2], 30.0f);
    // The mark must stay at 0, or the surface would look registered although no transform reached
    // its nodes.
    EXPECT_EQ(SO->APPLIED_A2Exp_XFORM, 0);
    PLIV_Free_Surface_Object(SO);
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Apply_VolReg_Trans(nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad params, SO="), std::string::npos);
}

TEST(VolumeParentAlignment, IgnoringTransformsOnRequest) {
  PLIV_SurfaceObject *SO = tetra(PLIV_GIFTI);
  SO->VolPar = volpar(2, kShift123, {5, 5, 5}, {5, 5, 5});
  const std::vector<float> before = nodes_of(SO);
  // The switch is global and not a property of the surface. It is set back right after the call
  // and before any check, so that later tests apply their transforms again.
  PLIV_set_NoVolReg(1);
  testing::internal::CaptureStderr();
  const bool ok = PLIV_Align_to_VolPar(SO, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  PLIV_set_NoVolReg(0);
  EXPECT_TRUE(ok);
  EXPECT_NE(err.find("Ignoring any Volreg, TagAlign, Rotate, \nWarpDrive, or Allineate transforms present\nin "
                     "Surface Volume."),
            std::string::npos)
      << err;
  // The volume parent is the same as in the shift test, so without the switch the first node would
  // have moved to (11, 22, 33).
  EXPECT_EQ(nodes_of(SO), before);
  EXPECT_EQ(SO->APPLIED_A2Exp_XFORM, 0);
  PLIV_Free_Surface_Object(SO);
}

TEST(VolumeParentAlignment, DelignUndoesTheFormatStep) {
  // FreeSurfer and BrainVoyager round trips.
  for (int type : {PLIV_FREE_SURFER, PLIV_BRAIN_VOYAGER}) {
    SCOPED_TRACE(type);
    PLIV_SurfaceObject *SO = tetra(type);
    // Kind 0 without a matrix leaves no registration to apply, so the round trip covers the format
    // step alone.
    SO->VolPar = volpar(0, {});
    // The x axis gets an uneven grid because BrainVoyager coordinates are treated as voxel
    // indices: index 10 becomes 90 - 2 * 10 = 70 mm. With a unit grid at the origin an index would
    // equal its millimetre value and the step could not be seen.
    SO->VolPar->dx = -2.0f;
    SO->VolPar->xorg = 90.0f;
    SO->VolPar->xxorient = 1;
    const std::vector<float> before = nodes_of(SO);
    ASSERT_TRUE(PLIV_Align_to_VolPar(SO, nullptr));
    // The nodes must really have moved, or the comparison after delignment would pass with both
    // steps doing nothing.
    EXPECT_NE(nodes_of(SO), before);
    if (type == PLIV_BRAIN_VOYAGER) {
      EXPECT_FLOAT_EQ(SO->NodeList[0], 90.0f - 2.0f * 10.0f);
    }
    ASSERT_TRUE(PLIV_Delign_to_VolPar(SO, nullptr));
    const std::vector<float> after = nodes_of(SO);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-5) << i;
    PLIV_Free_Surface_Object(SO);
  }
  // Aligning a BrainVoyager surface without a volume parent succeeds and leaves it as it is, but
  // putting it back without one is an error.
  PLIV_SurfaceObject *SO = tetra(PLIV_BRAIN_VOYAGER);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Delign_to_VolPar(SO, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't delign without a volpar."), std::string::npos);
  PLIV_Free_Surface_Object(SO);

  // GIFTI is aligned without a remark about its type, yet delignment warns that it assumes DICOM.
  // The call still succeeds and the nodes stay put.
  SO = tetra(PLIV_GIFTI);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_Delign_to_VolPar(SO, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Warning PLIV_Delign_to_VolPar: Unknown SO->FileType. Assuming coordinates are in DICOM already.\n"),
            std::string::npos);
  EXPECT_EQ(SO->NodeList[0], 10.0f);
  PLIV_Free_Surface_Object(SO);

  // A shifted SureFit surface can be aligned with just a notice, but delignment refuses it and
  // must leave the nodes as they were.
  const PLIV_SureFitAC shifted = {{41, 50, 60}, {40, 50, 60}, 5.5f};
  SO = tetra(PLIV_SUREFIT);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Delign_to_VolPar(SO, &shifted));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Never encountered this case."), std::string::npos);
  EXPECT_EQ(SO->NodeList[0], 10.0f);
  PLIV_Free_Surface_Object(SO);
}

// Every file type's row: its coordinate convention is undone by the
// alignment and put back by the delignment, and an unstated one is said
// both ways.
TEST(VolumeParentAlignment, EveryFileTypeRoundTripsItsConvention) {
  // The triples are equal because delignment refuses a shift, and the version is a later one so
  // that the nodes are not read as voxel indices.
  const PLIV_SureFitAC unshifted = {{40, 50, 60}, {40, 50, 60}, 5.5f};
  // The loop walks the file type table itself, so a type added there is covered without a change
  // here.
  for (const PLIV_SurfaceFileType &t : PLIV_surface_file_types()) {
    SCOPED_TRACE("type " + std::to_string(t.code));
    PLIV_SurfaceObject *SO = tetra(t.code);
    SO->VolPar = volpar(0, {});
    SO->VolPar->dx = -2.0f;
    SO->VolPar->xorg = 90.0f;
    SO->VolPar->xxorient = 1;
    const std::vector<float> before = nodes_of(SO);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_Align_to_VolPar(SO, &unshifted));
    const std::string align_err = testing::internal::GetCapturedStderr();
    // The equality is checked in both directions: DICOM and unstated types must not move at all,
    // and all other types must move. This needs the uneven x axis set above, or a type stored as
    // voxel indices could seem unmoved.
    EXPECT_EQ(nodes_of(SO) == before, t.coords == PLIV_COORDS_DICOM || t.coords == PLIV_COORDS_UNSTATED);
    EXPECT_EQ(align_err.find("Unknown SO->FileType.\nAssuming") != std::string::npos, t.coords == PLIV_COORDS_UNSTATED)
        << align_err;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_Delign_to_VolPar(SO, &unshifted));
    const std::string delign_err = testing::internal::GetCapturedStderr();
    const std::vector<float> after = nodes_of(SO);
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-5) << i;
    // Delignment warns for more types than alignment does: a type may have a known convention when
    // read and still be flagged as unstated on the way back.
    EXPECT_EQ(delign_err.find("Unknown SO->FileType. Assuming") != std::string::npos,
              t.coords == PLIV_COORDS_UNSTATED || t.coords_unstated_back)
        << delign_err;
    PLIV_Free_Surface_Object(SO);
  }
}

TEST(VolumeParentAlignment, AffineNodeTransform) {
  // The fourth value of each point is padding that the transform must step over. Comparing with
  // memcmp demands bit-for-bit equality, so the identity may not disturb even 1e-7 by rounding,
  // nor touch the 99s.
  float xyz[8] = {0.1f, 0.2f, 0.3f, 99.0f, -1.7f, 2.9f, 1e-7f, 99.0f};  // stride 4
  const float keep[8] = {0.1f, 0.2f, 0.3f, 99.0f, -1.7f, 2.9f, 1e-7f, 99.0f};
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  ASSERT_TRUE(PLIV_Apply_Coord_xform(xyz, 2, 4, identity, 0, nullptr));
  EXPECT_EQ(memcmp(xyz, keep, sizeof xyz), 0);
  EXPECT_FALSE(PLIV_Apply_Coord_xform(nullptr, 2, 3, identity, 0, nullptr));

  // The terms act after rounding to single precision; numpy gives the
  // forward, inverse and centred forms.
  const double M[12] = {0.1, 0.7, -0.2, 1.0 / 3.0, -0.6, 0.15, 0.8, 2.0, 0.75, -0.1, 0.45, -5.0};
  // In the centred form the centre is added before the matrix and taken off after it, the reverse
  // of how the registration uses its old and base centres.
  const double centre[3] = {10, -20, 5};
  // The script rounds the matrix to single precision before computing in double, to follow the
  // rounding of the terms; 1/3 is a value for which that makes a difference.
  const ornu_test::RunResult r = ornu_test::run_python(
      "import numpy as np\n"
      "M = np.array([0.1,0.7,-0.2,1/3, -0.6,0.15,0.8,2.0, 0.75,-0.1,0.45,-5.0]).astype(np.float32)"
      ".astype(np.float64).reshape(3,4)\n"
      "A = np.vstack([M, [0,0,0,1]])\n"
      "p = np.array([[0.1,0.2,0.3],[-1.7,2.9,1e-7]], np.float32).astype(np.float64)\n"
      "c = np.array([10.,-20.,5.])\n"
      "fwd = p @ M[:,:3].T + M[:,3]\n"
      "inv = np.linalg.inv(A)\n"
      "back = p @ inv[:3,:3].T + inv[:3,3]\n"
      "cen = (p + c) @ M[:,:3].T + M[:,3] - c\n"
      "print(' '.join('%.7g' % v for v in np.concatenate([fwd.ravel(), back.ravel(), cen.ravel()])))\n");
  ASSERT_TRUE(r.ok());
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  // Three forms of two points with three coordinates each give 18 values.
  ASSERT_EQ(want.size(), 18u);
  // Form 0 is the plain transform, form 1 sets the inverse flag and form 2 passes the centre.
  // Their expected values start at want[0], want[6] and want[12].
  for (int form = 0; form < 3; ++form) {
    // The transform works in place, so each form starts from fresh points.
    float p[6] = {0.1f, 0.2f, 0.3f, -1.7f, 2.9f, 1e-7f};
    ASSERT_TRUE(PLIV_Apply_Coord_xform(p, 2, 3, M, form == 1, form == 2 ? centre : nullptr));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(p[i], want[6 * form + i], 2e-5) << form << " " << i;
  }
}

TEST(VolumeParentAlignment, TemplateToMni) {
  // The two points differ only in the sign of z, because the scaling differs below and above zero:
  // -10 goes to -11.88916 but 10 goes to 10.8554. Below zero, z also feeds into y, giving 0.5154
  // from y = 0.
  float p[6] = {0, 0, -10, 0, 0, 10};
  ASSERT_TRUE(PLIV_ORNUtlrc_toMNI(p, 2, "RAI"));
  EXPECT_FLOAT_EQ(p[0], 0.0f);
  EXPECT_FLOAT_EQ(p[1], 0.5154f);
  EXPECT_FLOAT_EQ(p[2], -11.88916f);
  EXPECT_FLOAT_EQ(p[5], 10.8554f);
  // With "LPI" the results for x and y have the opposite sign to the input: x = 10 gives -10.101
  // and y = 20 gives -20.5924. Here z = 0 adds nothing to y.
  float l[3] = {10, 20, 0};
  ASSERT_TRUE(PLIV_ORNUtlrc_toMNI(l, 1, "LPI"));
  EXPECT_FLOAT_EQ(l[0], -10.101f);
  EXPECT_FLOAT_EQ(l[1], static_cast<float>(1.02962 * -20.0));
  testing::internal::CaptureStderr();
  // Only the two orientation codes used above are accepted; any other one is refused with a
  // message.
  EXPECT_FALSE(PLIV_ORNUtlrc_toMNI(p, 2, "RAS"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't do. Either RAI or LPI"), std::string::npos);
}

TEST(VolumeParentAlignment, ForwardWarpOfPoints) {
  THD_WARP w{};
  w.type = WARP_AFFINE_TYPE;
  for (int r = 0; r < 3; ++r) w.piece[0].fwd_mat.m[r][r] = 2.0f;
  // The shift is subtracted after the matrix is applied: x becomes 2 * 1 - 1 = 1, while y and z
  // are simply doubled to 4 and 6.
  w.piece[0].fwd_shift[0] = 1.0f;
  float p[3] = {1, 2, 3};
  ASSERT_TRUE(PLIV_ORNU_forward_warp_xyz(&w, p, 1));
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(p[1], 4.0f);
  EXPECT_EQ(p[2], 6.0f);

  // Twelve maps: map k adds k to x; only map 4's box holds its result, and a
  // point that no box holds takes map 11's.
  THD_WARP t{};
  t.type = WARP_TALAIRACH_12_TYPE;
  for (int k = 0; k < 12; ++k) {
    THD_lmap &m = t.piece[k];
    for (int r = 0; r < 3; ++r) m.fwd_mat.m[r][r] = 1.0f;
    // The shift is negative because the warp subtracts it, so map k ends up adding k.
    m.fwd_shift[0] = -static_cast<float>(k);
    for (int a = 0; a < 3; ++a) {
      // Map 4 gets the box from 0 to 50 on all axes; the other boxes lie at 1000 to 1001, far from
      // any result here.
      m.bot[a] = k == 4 ? 0.0f : 1000.0f;
      m.top[a] = k == 4 ? 50.0f : 1001.0f;
    }
  }
  float q[6] = {1, 1, 1, -100, 1, 1};
  ASSERT_TRUE(PLIV_ORNU_forward_warp_xyz(&t, q, 2));
  // Each map's result is tested against that map's own box. For the first point maps 0 to 3 miss
  // and map 4 gives (5, 1, 1), which fits. For the second, map 4 gives x = -96, outside its box,
  // so map 11 decides: -100 + 11 = -89.
  EXPECT_EQ(q[0], 5.0f);
  EXPECT_EQ(q[3], -89.0f);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ORNU_forward_warp_xyz(nullptr, q, 2));
  // The maps are still filled in, so it is the unset type alone that makes the second call fail.
  t.type = WARP_UNSET_TYPE;
  EXPECT_FALSE(PLIV_ORNU_forward_warp_xyz(&t, q, 2));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL warp."), std::string::npos);
  EXPECT_NE(err.find("bad warp->type"), std::string::npos);
}

}  // namespace
