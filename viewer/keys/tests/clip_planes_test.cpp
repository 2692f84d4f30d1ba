// Clipping planes: the first entry of the mode, tilt, scroll and flip of
// the selected plane against numpy's rotation of the starting normal, the
// "SetClip" table in the common fields, and the plane file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/keys/clip_plane_file.h"
#include "viewer/keys/clip_plane_geometry.h"
#include "viewer/keys/clip_plane_squares.h"
#include "viewer/keys/tests/key_fixture.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"

namespace keys_test {
namespace {

class ClipPlanes : public Keys {
 protected:
  void enter() {
    int active = -1;
    testing::internal::CaptureStderr();
    ASSERT_EQ(PLIV_ClipPlane_Mode(sv, &active), 1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(active, 0);
  }
  // The focus surface gets a controller and a colour plane named name over
  // a dataset of four node values, returned in *D.
  PLIV_OVERLAYS *focus_plane(const char *name, PLIV_DSET **D) {
    so->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("surf-1", SO_type));
    const float values[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    *D = PLIV_CreateDsetPointer("clip.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 4);
    EXPECT_TRUE(PLIV_AddDsetNelCol(*D, "v", PLIV_NODE_FLOAT, values, nullptr, 1));
    return PLIV_CreateOverlayPointer(name, *D, "surf-1", nullptr);
  }
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
};

TEST_F(ClipPlanes, FirstEntryMakesSixPlanesWithPlaneOneAtTheBottom) {
  enter();
  ASSERT_EQ(PLIVg_CF->ClipPlaneCount, 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(std::string(PLIVg_CF->ClipPlaneName[k]), std::to_string(k + 1));
  // The fixture's surface spans z from -22 to 32: plane 1 is z = 22 below
  // it... as d = -zmin with normal (0, 0, 1).
  EXPECT_EQ(PLIVg_CF->ClipPlaneEq[0][2], 1.0);
  EXPECT_EQ(PLIVg_CF->ClipPlaneEq[0][3], 22.0);
  EXPECT_FLOAT_EQ(s.scroll_inc, 54.0f / 40);
  EXPECT_EQ(s.planeActive[0], 1);
  EXPECT_EQ(PLIV_ClipPlane_Activate(), 1);
  // Leaving keeps the planes and hides the squares.
  int active = 0;
  PLIV_ClipPlane_Mode(sv, &active);
  EXPECT_EQ(s.clippingPlaneMode, 0);
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(s.squareShow[k], 0);
}

// The square and activation traces come at tracing level 2 and above only.
TEST_F(ClipPlanes, TracingLevelTwoTracesTheSquaresAndTheActivation) {
  PLIVg_CF->ClipPlaneVerbose = 1;
  for (int level : {1, 2}) {
    PLIVg_CF->ClipPlaneVerbosity = level;
    int active = -1;
    testing::internal::CaptureStderr();
    PLIV_ClipPlane_Mode(sv, &active);
    PLIV_ClipPlane_Activate();
    const std::string err = testing::internal::GetCapturedStderr();
    PLIV_ClipPlane_Mode(sv, &active);
    for (const char *trace : {"### Activate clipping planes\n", "### Darken inactive clipping plane squares\n",
                              "### Lighten active clip plane square\n"})
      EXPECT_EQ(err.find(trace) != std::string::npos, level == 2) << level << ": " << trace;
  }
}

TEST_F(ClipPlanes, TiltScrollAndFlipAgreeWithNumpy) {
  enter();
  // Operations on the selected plane: (kind, plane, dx, dy, offset).
  const char *ops =
      "select 0 0 0 0\n"
      "tilt -1 10 0 0\n"
      "tilt -1 0 25 0\n"
      "tilt -1 0 0 3.5\n"
      "tilt -1 -5 5 -1.25\n"
      "flip -1 0 0 0\n"
      "tilt -1 0 7 0\n"
      "select 2 0 0 0\n"
      "tilt -1 30 -40 2\n"
      "tilt -1 0 0 -0.5\n"
      "flip -1 0 0 0\n"
      "flip -1 0 0 0\n"
      "select 4 0 0 0\n"
      "toggle 4 0 0 0\n"
      "tilt -1 12 0 5\n";
  std::istringstream in(ops);
  std::string kind;
  int plane;
  float dx, dy, off;
  while (in >> kind >> plane >> dx >> dy >> off) {
    if (kind == "select") PLIV_ClipPlane_Tilt(0, plane, 0, 0, 0, 0, 0);
    if (kind == "toggle") PLIV_ClipPlane_Tilt(0, plane, 1, 0, 0, 0, 0);
    if (kind == "flip") PLIV_ClipPlane_Tilt(1, -1, 0, 0, 0, 0, 0);
    if (kind == "tilt") PLIV_ClipPlane_Tilt(0, -1, 0, 0, dx, dy, off);
  }
  // numpy: the normal of a plane is the unit z axis turned by x about the
  // x axis and then by y about the y axis; its first component takes the
  // sign the plane's last one makes it keep, d moves by the offsets, and a
  // flip negates the plane and recovers whole-degree angles from it.
  const char *py = R"(
import sys, numpy as np
f = np.float32
ops = [l.split() for l in sys.argv[1].strip().split('\n')]
x = [f(v) for v in (0, 90, 0, 180, 270, 180)]; y = [f(v) for v in (0, 0, 90, 0, 0, 270)]
a = [f(0)]*6; b = [f(0), f(-1), f(0), f(0), f(0), f(0)]; c = [f(1)]*6
a[2] = f(1)
d = [f(22)] + [f(9.9e9)]*5
on = [1]*6; sel = 0
def retilt(dx, dy, off):
    if not on[sel]: return
    x[sel] += f(dx); y[sel] += f(dy); d[sel] += f(off)
    n = turned(x[sel], y[sel])
    t = f(n[0])
    a[sel] = -t if float(a[sel]) * float(t) < 0.1 else t
    b[sel], c[sel] = f(n[1]), f(n[2])
def turned(xd, yd):
    xr, yr = np.float32(xd) * f(0.017453292), np.float32(yd) * f(0.017453292)
    rx = np.array([[1, 0, 0], [0, np.cos(xr), -np.sin(xr)], [0, np.sin(xr), np.cos(xr)]], dtype=np.float64)
    ry = np.array([[np.cos(yr), 0, np.sin(yr)], [0, 1, 0], [-np.sin(yr), 0, np.cos(yr)]], dtype=np.float64)
    return ry @ rx @ np.array([0.0, 0.0, 1.0])
# Entering the mode selects (and so re-derives) the six planes in turn.
for p in range(6):
    sel = p
    retilt(0, 0, 0)
for kind, p, dx, dy, off in ops:
    p = int(p)
    if kind == 'select':
        sel = min(p, 5)
        retilt(0, 0, 0)
    if kind == 'toggle':
        on[p] = 1 - on[p]
        retilt(0, 0, 0)
    if kind == 'flip':
        bo = b[sel]
        a[sel], b[sel], c[sel], d[sel] = -a[sel], -b[sel], -c[sel], -d[sel]
        x[sel] = f(int(np.degrees(np.arcsin(np.clip(float(bo), -1, 1))) + 0.5))
        cx = np.cos(float(x[sel] * f(0.017453292)))
        y[sel] = f(int(np.degrees(np.arccos(np.clip(float(c[sel]) / cx, -1, 1))) + 0.5))
    if kind == 'tilt': retilt(float(dx), float(dy), float(off))
for k in range(6):
    print(*[float(v) for v in (a[k], b[k], c[k], d[k], on[k], x[k], y[k])])
)";
  const auto r = ornu_test::run_python(py, {ops});
  ASSERT_TRUE(r.ok()) << r.out;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 42u) << r.out;
  for (int k = 0; k < 6; ++k) {
    const double *w = &want[7 * k];
    EXPECT_NEAR(s.planeA[k], w[0], 2e-6) << "plane " << k;
    EXPECT_NEAR(s.planeB[k], w[1], 2e-6) << "plane " << k;
    EXPECT_NEAR(s.planeC[k], w[2], 2e-6) << "plane " << k;
    EXPECT_NEAR(s.planeD[k], w[3], 1e-4 * (1 + std::fabs(w[3]))) << "plane " << k;
    EXPECT_EQ(s.planeActive[k], static_cast<int>(w[4])) << "plane " << k;
    EXPECT_NEAR(s.xRotation[k], w[5], 1e-4) << "plane " << k;
    EXPECT_NEAR(s.yRotation[k], w[6], 1e-4) << "plane " << k;
  }
  // What the engine holds: the planes handed on, with 1e8 for plane 5,
  // switched off, in place of its offset.
  for (int k : {0, 2}) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(PLIVg_CF->ClipPlaneEq[k][i], want[7 * k + i], 1e-4) << k;
    EXPECT_NEAR(PLIVg_CF->ClipPlaneEq[k][3], want[7 * k + 3], 1e-4) << k;
  }
  EXPECT_EQ(PLIVg_CF->ClipPlaneEq[4][3], 1e8);
}

TEST_F(ClipPlanes, SelectingPastTheCountAddsAPlaneAndNeverASeventh) {
  PLIVg_CF->ClipPlaneCount = 0;
  std::snprintf(PLIVg_CF->ClipPlaneName[0], 9, "1");
  PLIV_ClipPlane_Tilt(0, 3, 0, 0, 0, 0, 0);
  EXPECT_EQ(s.selectedPlane, 0);
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 1);
  PLIVg_CF->ClipPlaneCount = 6;
  PLIV_ClipPlane_Tilt(0, 9, 0, 0, 0, 0, 0);
  EXPECT_EQ(s.selectedPlane, 5);
  // A text naming a seventh plane is refused by the engine.
  testing::internal::CaptureStderr();
  char seventh[] = "seven: 0,0,1,2";
  PLIV_SetObjectClip(seventh, sv);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No room"), std::string::npos);
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 6);
}

// The caller's text is changed in place: once the label is taken it holds
// only what followed the ':' (a refused text stays as it was).
TEST_F(ClipPlanes, TextPlanesAreAddedReplacedAndDeleted) {
  struct Case {
    const char *text;
    int count;
    double eq0[4];
    int bells;
    const char *after;
  };
  const Case cases[] = {
      {"top: 0 0 -1 10", 1, {0, 0, -1, 10}, 0, " 0 0 -1 10"},
      {"top: 1, 20", 1, {0, 0, 1, 20}, 0, " 1  20"},  // two numbers are c and d
      {"top: 1 2 3", 1, {0, 0, 1, 20}, 1, " 1 2 3"},  // three ring the bell
      {"side: 1,0,0,4", 2, {0, 0, 1, 20}, 1, " 1 0 0 4"},
      {"top:", 1, {1, 0, 0, 4}, 1, ""},  // no numbers delete the plane
  };
  PLIVg_CF->ClipPlaneCount = 0;
  for (const Case &c : cases) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.text);
    PLIV_SetScreenClip(text, sv, 1);
    ASSERT_EQ(PLIVg_CF->ClipPlaneCount, c.count) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(PLIVg_CF->ClipPlaneEq[0][i], c.eq0[i]) << c.text;
    EXPECT_EQ(g_bells, c.bells) << c.text;
    EXPECT_STREQ(text, c.after) << c.text;
  }
  char no_label[] = "nolabel 1 2 3 4";
  char long_label[] = "labeltoolong: 1 2 3 4";
  testing::internal::CaptureStderr();
  PLIV_SetScreenClip(no_label, sv, 1);
  PLIV_SetScreenClip(long_label, sv, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Must provide plane label!"), std::string::npos);
  EXPECT_NE(err.find("Plane label too long!"), std::string::npos);
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 1);
  EXPECT_STREQ(no_label, "nolabel 1 2 3 4");
  EXPECT_STREQ(long_label, "labeltoolong: 1 2 3 4");
}

TEST_F(ClipPlanes, ThePlaneFileRoundTrips) {
  ornu_test::TempDir dir("keys_planes");
  ASSERT_TRUE(dir.ok());
  enter();
  PLIV_ClipPlane_Tilt(0, 1, 0, 0, 0, 0, 0);
  PLIV_ClipPlane_Tilt(0, -1, 0, 0, 15, -20, 0);  // plane 2 is still far away
  PLIV_ClipPlane_Tilt(0, 0, 0, 0, 0, 0, 0);
  PLIV_ClipPlane_Tilt(0, -1, 0, 0, 10, 5, 2.5f);
  PLIV_ClipPlane_Tilt(0, 3, 1, 0, 0, 0, 0);  // plane 4 off
  s.tilt_inc = 2;
  const std::string name = dir.file("planes.zarl.vvs");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_ClipPlane_WriteFile(name.c_str(), false));
  // An existing file is not replaced without being asked to.
  EXPECT_FALSE(PLIV_ClipPlane_WriteFile(name.c_str(), false));
  testing::internal::GetCapturedStderr();
  const std::string text = ornu_test::read_file(name);
  EXPECT_EQ(text,
            "# <Viewer_Visual_Setting\n"
            "# sel_plane_num  = \"0\"\n"
            "# tilt_inc  = \"2.000000\"\n"
            "# scroll_inc  = \"1.350000\"\n"
            "# x_axis_rotations  = \"10.000000,105.000000,0.000000,180.000000,270.000000,180.000000\"\n"
            "# y_axis_rotations  = \"5.000000,-20.000000,90.000000,0.000000,0.000000,270.000000\"\n"
            "# normal_offsets  = \"24.500000,9900000256.000000,9900000256.000000,9900000256.000000,"
            "9900000256.000000,9900000256.000000\"\n"
            "# plane_1_act   = \"1\"\n"
            "# plane_2_act   = \"1\"\n"
            "# plane_3_act   = \"1\"\n"
            "# plane_4_act   = \"0\"\n"
            "# plane_5_act   = \"1\"\n"
            "# plane_6_act   = \"1\"\n"
            "# />\n");
  float before[6][4];
  for (int k = 0; k < 6; ++k) {
    before[k][0] = s.planeA[k], before[k][1] = s.planeB[k], before[k][2] = s.planeC[k], before[k][3] = s.planeD[k];
  }
  // A fresh start reads it back.
  PLIV_ClipPlane_ResetState();
  PLIVg_CF->ClipPlaneCount = 0;
  enter();
  int active = -1;
  ASSERT_TRUE(PLIV_ClipPlane_Read(name.c_str(), &active));
  EXPECT_EQ(active, 0);
  EXPECT_EQ(s.tilt_inc, 2.0f);
  for (int k : {0, 1}) {
    EXPECT_NEAR(s.planeA[k], before[k][0], 1e-5) << k;
    EXPECT_NEAR(s.planeB[k], before[k][1], 1e-5) << k;
    EXPECT_NEAR(s.planeC[k], before[k][2], 1e-5) << k;
    EXPECT_NEAR(s.planeD[k], before[k][3], 1e-3) << k;
  }
  EXPECT_EQ(s.previousPlaneActive[3], 0);
  // Names the reader refuses.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ClipPlane_Read(nullptr, &active));
  EXPECT_FALSE(PLIV_ClipPlane_Read(dir.file("planes.txt").c_str(), &active));
  EXPECT_FALSE(PLIV_ClipPlane_Read(dir.file("missing.zarl.vvs").c_str(), &active));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Clipping plane file not supplied."), std::string::npos);
  EXPECT_NE(err.find("Invalid clipping plane file name."), std::string::npos);
}

// Only a regular file is read as a plane file: a FIFO (which would hold
// the viewer until written to) or a directory is refused without waiting.
TEST_F(ClipPlanes, OnlyARegularFileIsReadAsAPlaneFile) {
  ornu_test::TempDir dir("keys_planes");
  ASSERT_TRUE(dir.ok());
  enter();
  const std::string plain = dir.file("plain.zarl.vvs");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_ClipPlane_WriteFile(plain.c_str(), false));
  testing::internal::GetCapturedStderr();
  const std::string text = ornu_test::read_file(plain);
  const std::string fifo = dir.file("fifo.zarl.vvs"), folder = dir.file("folder.zarl.vvs");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  // The FIFO holds a whole plane file, so that a reader that takes it
  // returns at once rather than waiting.
  const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  int active = -1;
  for (const std::string &name : {fifo, folder}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_ClipPlane_Read(name.c_str(), &active)) << name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(name + " is not a plane file"), std::string::npos) << err;
  }
  close(fd);
  ASSERT_TRUE(PLIV_ClipPlane_Read(plain.c_str(), &active));
}

// The plane-equation helpers: angles from a normal, angles and offsets
// relative to the starting planes, an equation applied to a plane, and an
// equation read from an attribute.
TEST_F(ClipPlanes, EquationHelpers) {
  const struct {
    float eq[4];
    float x, y;
  } normals[] = {
      {{0, 0, 1, 0}, 0, 0},
      {{0, 0, -1, 0}, 180, 0},
      {{0, 1, 0, 0}, 90, 0},
      {{1, 0, 0, 0}, 0, 90},
      {{1, 1, 0, 0}, 45, 45},
      {{0, 0.5f, 0.5f, 0}, 45, 0},
      {{0, 1, -2, 0}, 206.56505f, 180},
  };
  for (const auto &n : normals) {
    float angles[2] = {-1, -1};
    PLIV_ClipPlane_AnglesFromEquation(n.eq, angles);
    EXPECT_NEAR(angles[0], n.x, 1e-4) << n.eq[0] << " " << n.eq[1] << " " << n.eq[2];
    EXPECT_NEAR(angles[1], n.y, 1e-4) << n.eq[0] << " " << n.eq[1] << " " << n.eq[2];
  }
  float dx = 0, dy = 0;
  PLIV_ClipPlane_RelativeAngles(5, 190, 275, &dx, &dy);  // plane 6 starts at 180, 270
  EXPECT_EQ(dx, 10.0f);
  EXPECT_EQ(dy, 5.0f);

  enter();
  EXPECT_FLOAT_EQ(PLIV_ClipPlane_OffsetDelta(0, 30), 8.0f);  // plane 1 holds d = 22
  // Plane 1 moved to d = 30; plane 2 turned to the normal (0, 0, 1).
  const float moved[4] = {0, 0, 1, 30};
  ASSERT_TRUE(PLIV_ClipPlane_ApplyEquation(0, moved));
  EXPECT_FLOAT_EQ(s.planeD[0], 30.0f);
  EXPECT_EQ(s.xRotation[0], 0.0f);
  const float turned[4] = {0, 0, 1, static_cast<float>(PLIVg_CF->ClipPlaneEq[1][3])};
  ASSERT_TRUE(PLIV_ClipPlane_ApplyEquation(1, turned));
  EXPECT_NEAR(s.xRotation[1], 0.0f, 1e-5);
  EXPECT_NEAR(s.yRotation[1], 0.0f, 1e-5);
  EXPECT_NEAR(s.planeC[1], 1.0f, 1e-5);
  EXPECT_FALSE(PLIV_ClipPlane_ApplyEquation(6, moved));

  NI_element *nel = NI_new_data_element("Viewer_Visual_Setting", 0);
  NI_set_attribute(nel, "plane_eq", "1+0.5+0+-20");
  float eq[4] = {};
  EXPECT_EQ(PLIV_ClipPlane_GetEquation(nel, "plane_eq", eq), 4);
  EXPECT_EQ(eq[0], 1.0f);
  EXPECT_EQ(eq[1], 0.5f);
  EXPECT_EQ(eq[2], 0.0f);
  EXPECT_EQ(eq[3], -20.0f);
  EXPECT_EQ(PLIV_ClipPlane_GetEquation(nel, "other", eq), -1);
  NI_free_element(nel);
}

// Entering the mode with no viewer given hands the squares to the first
// viewer, which may have no window record: the planes are still made.
TEST_F(ClipPlanes, EntryWithViewersWithoutWindowRecords) {
  std::vector<decltype(PLIVg_SVv[0].X)> kept;
  for (int i = 0; i < PLIVg_N_SVv; ++i) {
    kept.push_back(PLIVg_SVv[i].X);
    PLIVg_SVv[i].X = nullptr;
  }
  int active = -1;
  testing::internal::CaptureStderr();
  const int result = PLIV_ClipPlane_Mode(nullptr, &active);
  testing::internal::GetCapturedStderr();
  for (int i = 0; i < PLIVg_N_SVv; ++i) PLIVg_SVv[i].X = kept[static_cast<size_t>(i)];
  EXPECT_EQ(result, 1);
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 6);
}

TEST(ClipPlaneFile, DefaultNamesPrintTheDateWithoutLeadingZeros) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 9;
  when.tm_min = 7;
  EXPECT_EQ(PLIV_ClipPlane_DefaultNameAt("/some/dir", when), "/some/dir/clippingPlane202635-97.zarl.vvs");
  const std::string name = PLIV_ClipPlane_DefaultName("/some/dir");
  EXPECT_EQ(name.substr(0, 23), "/some/dir/clippingPlane");
  EXPECT_EQ(name.substr(name.size() - 9), ".zarl.vvs");
}

TEST_F(ClipPlanes, ShortListsLeaveTheMissingPlanesAlone) {
  ornu_test::TempDir dir("keys_planes");
  enter();
  const float d4 = s.planeD[4];
  const std::string name = dir.write("short.zarl.vvs",
                                     "# <Viewer_Visual_Setting\n"
                                     "# x_axis_rotations  = \"0,90\"\n"
                                     "# normal_offsets  = \"30\"\n"
                                     "# plane_1_act   = \"1\"\n"
                                     "# plane_5_act   = \"1\"\n"
                                     "# />\n");
  int active = 0;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_ClipPlane_Read(name.c_str(), &active));
  testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(s.planeD[0], 30.0f);
  EXPECT_EQ(s.planeD[4], d4);
  EXPECT_EQ(s.xRotation[4], 270.0f);
  EXPECT_TRUE(std::isfinite(s.planeA[4]) && std::isfinite(s.planeC[4]));
}

// A plane's activation is the saved number plus 0.5 truncated and wrapped
// to a signed byte; a number past the int range leaves it as it was.  The
// selected plane is taken the same way, when it is one of the six.
TEST_F(ClipPlanes, SavedNumbersAreTruncatedAndActivationsWrapped) {
  ornu_test::TempDir dir("keys_planes");
  enter();
  const struct {
    const char *act, *sel;
    signed char active_after;
    int selected_after;
  } cases[] = {
      {"256", "-1", 0, 0},  {"257", "2.6", 1, 3}, {"-1.6", "7", -1, 9},
      {"3e9", "3e9", 9, 9}, {"127.4", "5.4", 127, 5}, {"2147483648", "2147483648", 9, 9},  // 2^31: past the int
  };
  for (const auto &c : cases) {
    s.previousPlaneActive[2] = 9;
    const std::string name = dir.write("act.zarl.vvs", std::string("# <Viewer_Visual_Setting\n# sel_plane_num  = \"") +
                                                           c.sel + "\"\n# plane_3_act   = \"" + c.act + "\"\n# />\n");
    int active = 9;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_ClipPlane_Read(name.c_str(), &active)) << c.act;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.previousPlaneActive[2], c.active_after) << c.act;
    EXPECT_EQ(active, c.selected_after) << c.sel;
  }
  // A file holding no element is reported through perror.
  const std::string empty = dir.write("empty.zarl.vvs", "no element here\n");
  int active = 9;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ClipPlane_Read(empty.c_str(), &active));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Failed to read nel.: ", 0), 0u) << err;
  EXPECT_EQ(active, 9);
}

// A plane file holding a value that is not a finite number is refused
// whole: the planes and the steps stay as they were.
TEST_F(ClipPlanes, NonFiniteValuesAreRefused) {
  ornu_test::TempDir dir("keys_planes");
  enter();
  const struct {
    const char *line, *attr;
  } cases[] = {
      {"# normal_offsets  = \"nan\"\n", "normal_offsets"},
      {"# x_axis_rotations  = \"0,1e309\"\n", "x_axis_rotations"},
      {"# tilt_inc  = \"1e309\"\n", "tilt_inc"},
      {"# scroll_inc  = \"-1e309\"\n", "scroll_inc"},
  };
  for (const auto &c : cases) {
    const float a0 = s.planeA[0], d0 = s.planeD[0], tilt = s.tilt_inc, scroll = s.scroll_inc;
    const std::string name = dir.write("bad.zarl.vvs", std::string("# <Viewer_Visual_Setting\n") + c.line +
                                                           "# plane_1_act   = \"1\"\n# />\n");
    int active = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_ClipPlane_Read(name.c_str(), &active)) << c.line;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string(c.attr) + " holds a value that is not a finite number"), std::string::npos) << err;
    EXPECT_NE(err.find(name), std::string::npos) << err;
    EXPECT_EQ(s.planeA[0], a0) << c.line;
    EXPECT_EQ(s.planeD[0], d0) << c.line;
    EXPECT_EQ(s.tilt_inc, tilt) << c.line;
    EXPECT_EQ(s.scroll_inc, scroll) << c.line;
  }
}

TEST_F(ClipPlanes, SquaresAreRegisteredSurfacesMadeOnceAndColouredByPlane) {
  const int before = PLIVg_N_DOv;
  enter();
  auto index_of = [](const char *id) { return PLIV_whichDO(id, PLIVg_DOv, PLIVg_N_DOv); };
  // Six squares, registered; the square lit last, plane 1's, is the focus.
  ASSERT_EQ(PLIVg_N_DOv, before + 6);
  EXPECT_EQ(sv->Focus_DO_ID, index_of("ClipSquare1"));
  // Square 1 was made last, while plane 6 was selected: it lies one unit in
  // front of that plane.
  const float *e = s.selectedPlaneEquation;
  ASSERT_EQ(s.selectedPlane, 5);
  for (int n = 0; n < 4; ++n) {
    const float *c = s.clipSquares[0]->NodeList + 3 * n;
    EXPECT_NEAR(e[0] * c[0] + e[1] * c[1] + e[2] * c[2], 1 - e[3], 1e-5f * std::fabs(e[3])) << n;
  }
  for (int k = 0; k < 6; ++k) {
    PLIV_SurfaceObject *sq = s.clipSquares[k];
    ASSERT_NE(sq, nullptr) << k;
    EXPECT_EQ(std::string(sq->idcode_str), "ClipSquare" + std::to_string(k + 1));
    EXPECT_EQ(PLIV_whichDO(sq->idcode_str, PLIVg_DOv, PLIVg_N_DOv), before + 5 - k);  // made from plane 6 down
    EXPECT_EQ(sq->N_Node, 4);
    EXPECT_EQ(sq->N_FaceSet, 3);
    EXPECT_EQ(std::string(sq->LocalDomainParent), "SAME");
    ASSERT_EQ(sq->N_Overlays, 1);
    // Without a colour plane on the focus object the square's plane has a
    // new plane's settings, shown, with its own colours on its four nodes.
    const PLIV_OVERLAYS *o = sq->Overlays[0];
    EXPECT_EQ(o->dset_link, nullptr);
    EXPECT_STREQ(o->cmapname, "explicit");
    EXPECT_EQ(o->ShowMode, 1);
    EXPECT_EQ(o->GlobalOpacity, 1.0f);
    EXPECT_EQ(o->isBackGrnd, 1);
    ASSERT_EQ(o->N_NodeDef, 4);
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(o->NodeDef[n], n);
      EXPECT_EQ(o->LocalOpacity[n], 0.583694f);
    }
  }
  // A second call for a made square changes nothing.
  PLIV_SurfaceObject *first = s.clipSquares[0];
  EXPECT_EQ(makeClipIdentificationPlane(0, sv->X->GLXAREA, sv), 1);
  EXPECT_EQ(s.clipSquares[0], first);
  EXPECT_EQ(PLIVg_N_DOv, before + 6);
  // Plane 2 dimmed, then lit: exactly green on its four nodes, in the
  // state and in the square's colour plane.
  PLIV_ClipPlane_DarkenSquare(1);
  EXPECT_FLOAT_EQ(s.squareColours[1][1], 0.4f);
  EXPECT_FLOAT_EQ(s.squareColours[1][0], 0.1f);
  EXPECT_EQ(sv->Focus_DO_ID, index_of("ClipSquare2"));
  PLIV_ClipPlane_Lighten(1);
  EXPECT_EQ(sv->Focus_DO_ID, index_of("ClipSquare2"));
  const PLIV_OVERLAYS *o = s.clipSquares[1]->Overlays[0];
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->N_NodeDef, 4);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(s.squareColours[1][3 * n], 0.0f);
    EXPECT_EQ(s.squareColours[1][3 * n + 1], 1.0f);
    EXPECT_EQ(s.squareColours[1][3 * n + 2], 0.0f);
    EXPECT_EQ(o->ColVec[3 * n], 0.0f);
    EXPECT_EQ(o->ColVec[3 * n + 1], 1.0f);
    EXPECT_EQ(o->ColVec[3 * n + 2], 0.0f);
  }
  // Moving the selected plane moves its square's nodes.
  s.selectedPlaneEquation[3] = 5;
  EXPECT_EQ(PLIV_ClipPlane_UpdateSquare(0), 0);
  const float *c = s.clipSquares[0]->NodeList;
  for (int n = 0; n < 4; ++n)
    EXPECT_NEAR(e[0] * c[3 * n] + e[1] * c[3 * n + 1] + e[2] * c[3 * n + 2], 1 - e[3], 1e-3f) << n;
  // The axis object: once, shown, without colour plane.
  const int focus = sv->Focus_DO_ID;
  EXPECT_EQ(PLIV_ClipPlane_Axis(sv), 1);
  ASSERT_NE(s.clipAxisObject, nullptr);
  EXPECT_EQ(std::string(s.clipAxisObject->idcode_str), "axisObject");
  EXPECT_EQ(s.clipAxisObject->N_Overlays, 0);
  EXPECT_EQ(s.clipAxisObject->ShowMeshAxis, 0);
  EXPECT_EQ(sv->Focus_DO_ID, focus);
  EXPECT_EQ(PLIV_ClipPlane_Axis(sv), 1);
  EXPECT_EQ(PLIVg_N_DOv, before + 7);
  // Leaving hides every square.
  int active = 0;
  PLIV_ClipPlane_Mode(sv, &active);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(s.clipSquares[k]->Show, 0) << k;
}

// Lighting or dimming a square gives the current colour plane of the
// viewer's focus object the grey map, the square's controller shows that
// plane and the square becomes the focus; right after the mode was entered
// only the lighting switches the map.
TEST_F(ClipPlanes, LightingOrDimmingASquareGivesTheFocusPlaneTheGreyMap) {
  PLIV_DSET *D = nullptr;
  PLIV_OVERLAYS *plane = focus_plane("clip.dset", &D);
  ASSERT_NE(plane, nullptr);
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(so);
  ASSERT_NE(c, nullptr);
  c->curColPlane = plane;
  PLIV_COLOR_MAP *other = PLIV_FindNamedColMap("byr64");
  ASSERT_NE(other, nullptr);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_SwitchColPlaneCmap(so, other));
  (void)testing::internal::GetCapturedStderr();
  ASSERT_STREQ(plane->cmapname, "byr64");
  enter();
  EXPECT_STREQ(plane->cmapname, "ngray20");
  EXPECT_EQ(sv->Focus_DO_ID, PLIV_whichDO("ClipSquare1", PLIVg_DOv, PLIVg_N_DOv));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(PLIV_ADO_CurColPlane(s.clipSquares[k]), plane) << k;
  struct Case {
    const char *what;
    void (*act)(int);
    int just_entered;
    const char *map;
  } cases[] = {
      {"dim", PLIV_ClipPlane_DarkenSquare, 0, "ngray20"},
      {"dim just after entry", PLIV_ClipPlane_DarkenSquare, 1, "byr64"},
      {"light", PLIV_ClipPlane_Lighten, 0, "ngray20"},
      {"light just after entry", PLIV_ClipPlane_Lighten, 1, "ngray20"},
  };
  for (const Case &k : cases) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_SwitchColPlaneCmap(so, other));
    s.justEnteredClippingPlaneMode = k.just_entered;
    k.act(2);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_STREQ(plane->cmapname, k.map) << k.what;
    // The square lit or dimmed is the focus; its controller shows the plane.
    EXPECT_EQ(sv->Focus_DO_ID, PLIV_whichDO("ClipSquare3", PLIVg_DOv, PLIVg_N_DOv)) << k.what;
  }
  s.justEnteredClippingPlaneMode = 0;
  for (int k = 0; k < 6; ++k)
    if (PLIV_X_SurfCont *sc = PLIV_ADO_Cont(s.clipSquares[k])) sc->curColPlane = nullptr;
  c->curColPlane = nullptr;
  PLIV_FreeOverlayPointer(plane);
  PLIV_FreeDset(D);
}

// An axis object whose build fails (the focus plane cannot take the grey
// map) is not kept as the axis; the next call finds the registered object
// and makes no second one.
TEST_F(ClipPlanes, AFailedAxisBuildIsNotStoredAndNotMadeTwice) {
  PLIV_DSET *D = nullptr;
  PLIV_OVERLAYS *plane = focus_plane("clip.dset", &D);
  ASSERT_NE(plane, nullptr);
  enter();
  const int before = PLIVg_N_DOv;
  // The focus object's plane has lost its dataset: colouring it fails.
  sv->Focus_DO_ID = PLIV_whichDO("surf-1", PLIVg_DOv, PLIVg_N_DOv);
  ASSERT_GE(sv->Focus_DO_ID, 0);
  PLIV_ADO_Cont(so)->curColPlane = plane;
  plane->dset_link = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ClipPlane_Axis(sv), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed in PLIV_SwitchColPlaneCmap"), std::string::npos) << err;
  EXPECT_EQ(s.clipAxisObject, nullptr);
  EXPECT_EQ(PLIVg_N_DOv, before + 1);
  PLIV_ADO_Cont(so)->curColPlane = nullptr;
  plane->dset_link = D;
  EXPECT_EQ(PLIV_ClipPlane_Axis(sv), 1);
  ASSERT_NE(s.clipAxisObject, nullptr);
  EXPECT_EQ(std::string(s.clipAxisObject->idcode_str), "axisObject");
  EXPECT_EQ(PLIVg_N_DOv, before + 1);
  PLIV_FreeOverlayPointer(plane);
  PLIV_FreeDset(D);
}

// A square's colour plane takes the settings of plane 0 of the focus
// object and shares nothing with it: the map switches of the mode's entry
// and a later one, and releasing both planes, leave it whole.
TEST_F(ClipPlanes, ASquaresPlaneCopiesTheFocusPlaneAndSharesNothingWithIt) {
  PLIV_DSET *D = nullptr;
  PLIV_OVERLAYS *plane = focus_plane("dir/clip.dset", &D);
  ASSERT_NE(plane, nullptr);
  ASSERT_NE(plane->OptScl, nullptr);
  plane->ShowMode = 3;
  plane->DimFact = 0.7f;
  plane->OptScl->BrightFact = 0.5f;
  ASSERT_TRUE(PLIV_AddNewPlane(so, plane, nullptr, 0, 0));
  PLIV_ADO_Cont(so)->curColPlane = plane;
  const std::string map = plane->cmapname;
  const int links = D->N_links;
  enter();
  ASSERT_STREQ(plane->cmapname, "ngray20");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_SwitchColPlaneCmap(so, PLIV_FindNamedColMap("byr64")));
  (void)testing::internal::GetCapturedStderr();
  PLIV_SurfaceObject *sq = s.clipSquares[0];
  ASSERT_EQ(sq->N_Overlays, 1);
  PLIV_OVERLAYS *o = sq->Overlays[0];
  EXPECT_EQ(D->N_links, links);
  EXPECT_EQ(o->dset_link, nullptr);
  for (const void *p : {static_cast<const void *>(o->Name), static_cast<const void *>(o->Label),
                        static_cast<const void *>(o->cmapname), static_cast<const void *>(o->OptScl)})
    ASSERT_NE(p, nullptr);
  EXPECT_NE(o->OptScl->ClustOpt, plane->OptScl->ClustOpt);
  // Releasing the focus object's plane and its dataset.
  so->Overlays[0] = nullptr;
  so->N_Overlays = 0;
  PLIV_ADO_Cont(so)->curColPlane = nullptr;
  for (int k = 0; k < 6; ++k)
    if (PLIV_X_SurfCont *sc = PLIV_ADO_Cont(s.clipSquares[k])) sc->curColPlane = nullptr;
  PLIV_FreeOverlayPointer(plane);
  PLIV_FreeDset(D);
  EXPECT_STREQ(o->Name, "dir/clip.dset");
  EXPECT_STREQ(o->Label, "clip.dset");
  EXPECT_EQ(o->cmapname, map);
  EXPECT_EQ(o->ShowMode, 3);
  EXPECT_EQ(o->DimFact, 0.7f);
  EXPECT_EQ(o->OptScl->BrightFact, 0.5f);
  EXPECT_EQ(o->GlobalOpacity, 1.0f);
  EXPECT_EQ(o->isBackGrnd, 1);
  ASSERT_EQ(o->N_NodeDef, 4);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(o->NodeDef[n], n);
    EXPECT_EQ(o->LocalOpacity[n], 0.583694f);
    EXPECT_EQ(o->ColVec[3 * n], 1.0f);  // plane 1 lit: red
    EXPECT_EQ(o->ColVec[3 * n + 1], 0.0f);
  }
  sq->Overlays[0] = nullptr;
  sq->N_Overlays = 0;
  PLIV_FreeOverlayPointer(o);
}

TEST_F(ClipPlanes, AnUnmadeSquareIsReportedAndMissingArgumentsRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ClipPlane_UpdateSquare(3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Index 3 exceeds number of clip planes\n");
  PLIV_PICK_RESULT *PR = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(colorPlanes(sv, nullptr, &PR), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("--     Error colorPlanes (", 0), 0u) << err;
  EXPECT_NE(err.find("):\nNiente\n"), std::string::npos) << err;
}

TEST_F(ClipPlanes, PlaneHelpers) {
  const float eq[4] = {0, 3, 4, 10};
  float p[3], q[3];
  PLIV_PlaneClosestPoint(eq, p);
  EXPECT_FLOAT_EQ(p[1], 1.2f);
  EXPECT_FLOAT_EQ(p[2], 1.6f);
  const float x[3] = {7, 0, 0};
  PLIV_PlaneProjectPoint(eq, x, q);
  EXPECT_FLOAT_EQ(q[0], 7);
  EXPECT_NEAR(3 * q[1] + 4 * q[2], 10, 1e-5f);
  const float i[3] = {1, 0, 0}, j[3] = {0, 1, 0};
  PLIV_CrossProduct3(i, j, p);
  EXPECT_EQ(p[2], 1);
  float c[12];
  ASSERT_TRUE(PLIV_ClipPlane_AltSquare(eq, c));
  for (int n = 0; n < 4; ++n) EXPECT_NEAR(3 * c[3 * n + 1] + 4 * c[3 * n + 2] + 9, 0, 1e-4f) << n;
  const float box[6] = {-10, 10, 0, 80, -5, 5};
  PLIV_ClipPlane_ScrollIncFromBox(box);
  EXPECT_FLOAT_EQ(s.scroll_inc, 2.0f);
  char *text = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  PLIV_CompareSurfaceObjects(nullptr, nullptr, out);
  std::fclose(out);
  const std::string report(text);
  std::free(text);
  EXPECT_EQ(report.rfind("Beginning surface comparison\n", 0), 0u);
  EXPECT_NE(report.find("N_Node (1) = "), std::string::npos);
  EXPECT_NE(report.find("N_Node (2) = "), std::string::npos);
}

TEST_F(ClipPlanes, SquareCornersLieInThePlane) {
  const float eqs[][4] = {{0, 0, 1, -22}, {1, 1, 1, 5}, {0.3f, -0.8f, 0.52f, 10}, {0, -1, 0, 0}};
  for (const auto &eq : eqs) {
    float c[12];
    ASSERT_TRUE(PLIV_ClipPlane_SquareCorners(eq, c));
    const float h = std::sqrt(eq[0] * eq[0] + eq[1] * eq[1] + eq[2] * eq[2]);
    for (int k = 0; k < 4; ++k) {
      // The corners satisfy n . p = d (the centre is (d / |n|^2) n).
      const float dot = eq[0] * c[3 * k] + eq[1] * c[3 * k + 1] + eq[2] * c[3 * k + 2];
      EXPECT_NEAR(dot, eq[3], 1e-3f * (1 + std::fabs(eq[3]))) << eq[0] << " " << k;
    }
    // Opposite corners are 2 S sqrt(2) apart with S the half size 32.
    const float dx = c[0] - c[6], dy = c[1] - c[7], dz = c[2] - c[8];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2 * 32 * std::sqrt(2.0f), 1e-2f) << h;
  }
  float c[12];
  const float zero[4] = {0, 0, 0, 1};
  EXPECT_FALSE(PLIV_ClipPlane_SquareCorners(zero, c));
}

}  // namespace
}  // namespace keys_test

namespace keys_test {
namespace {

// The W key's prompt answer asks before replacing a plane file.
TEST_F(ClipPlanes, TheWKeyPromptsForANameAndAsksBeforeReplacing) {
  ornu_test::TempDir dir("keys_planes");
  PLIV_clip_planes()->clippingPlaneMode = 1;
  ASSERT_NE(sv->X, nullptr);
  std::free(sv->X->Title);
  sv->X->Title = strdup("[A] Viewer");
  ASSERT_EQ(PLIV_W_Key(sv, "w", "interactive"), 1);
  EXPECT_NE(g_prompt_label.find("Please select output filename"), std::string::npos);
  EXPECT_STREQ(g_prompt.title, "[A] Viewer");  // the dialog is titled as the viewer's window
  EXPECT_EQ(g_prompt.kept, nullptr);
  EXPECT_NE(std::string(g_prompt.default_text).find("/clippingPlane"), std::string::npos);
  const std::string name = dir.write("old.zarl.vvs", "old");
  static int yes = 0;
  PLIV_KeyWindowHooksScope scope;
  scope.set(&PLIV_KeyWindowHooks::ask_yes_no, [](PLIV_SurfaceViewer *, const char *) { return yes; });
  testing::internal::CaptureStderr();
  answer(name.c_str());
  EXPECT_EQ(ornu_test::read_file(name), "old");
  yes = 1;
  answer(name.c_str());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ornu_test::read_file(name).rfind("# <Viewer_Visual_Setting\n", 0), 0u);
}

// A link at the name is replaced by the plane file, never written
// through, and a dangling link counts as a file that exists.
TEST_F(ClipPlanes, ReplacingALinkLeavesItsTargetAlone) {
  ornu_test::TempDir dir("keys_planes");
  PLIV_clip_planes()->clippingPlaneMode = 1;
  ASSERT_EQ(PLIV_W_Key(sv, "w", "interactive"), 1);
  const std::string target = dir.write("precious.txt", "precious");
  const std::string name = dir.file("linked.zarl.vvs"), dangling = dir.file("dangling.zarl.vvs");
  ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
  ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dangling.c_str()), 0);
  static int yes = 0, asked = 0;
  PLIV_KeyWindowHooksScope scope;
  scope.set(&PLIV_KeyWindowHooks::ask_yes_no, [](PLIV_SurfaceViewer *, const char *) { return ++asked, yes; });
  testing::internal::CaptureStderr();
  answer(dangling.c_str());
  EXPECT_EQ(asked, 1);
  struct stat st;
  ASSERT_EQ(lstat(dangling.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  yes = 1;
  answer(name.c_str());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ornu_test::read_file(target), "precious");
  ASSERT_EQ(lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ornu_test::read_file(name).rfind("# <Viewer_Visual_Setting\n", 0), 0u);
}

}  // namespace
}  // namespace keys_test
