// The colour bar's keys on the records: the written map file holds the
// map's colours (read back with numpy), map names become safe file names
// and never replace a file, zoom and pan stop at their limits with one
// bell each, and Home restores the whole map.
#include "viewer/colour_bar/colour_bar_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_files.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/colour_map_saving.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/colour_bar/widget_ops.h"

namespace {

using colour_bar_test::Hemispheres;

int bells = 0;

// A surface whose current plane shows a four-band map named name.
struct BarFixture {
  ornu_test::TempDir tmp;
  Hemispheres h;
  PLIV_OVERLAYS *P = nullptr;
  PLIV_COLOR_MAP *CM = nullptr;
  PLIV_ColourBarWidgetOpsScope ops_scope;
  explicit BarFixture(const char *name) {
    PLIV_ColourBarWidgetOps ops = {};
    ops.bell = [] { ++bells; };
    ops_scope.set(ops);
    bells = 0;
    P = Hemispheres::plane(h.L, std::string("bar") + name, {"a"}, 'l');
    // top colour first in the file
    if (P != nullptr)
      CM = Hemispheres::register_map(tmp.write("bands.1D.cmap", "1 1 0\n0 0 1\n0 1 0\n1 0 0\n"), name, P);
  }
};

TEST(ColourBarKeys, WrittenMapHoldsTheMapsColoursUnderASafeName) {
  BarFixture f("../bar map");
  ASSERT_NE(f.CM, nullptr);
  const std::string dir = f.tmp.path();
  EXPECT_EQ(PLIV_CmapFileName("../bar map"), "_bar_map.1D.cmap");
  EXPECT_EQ(PLIV_CmapFileName(""), "colormap.1D.cmap");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_WRITE, false, false, dir.c_str()), PLIV_CBA_NOTHING);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Wrote colormap"), std::string::npos) << err;
  std::string rows;
  for (int i = 0; i < f.CM->N_Col; ++i)
    for (int c = 0; c < 3; ++c) rows += std::to_string(f.CM->M[i][c]) + (c == 2 ? "\n" : " ");
  const std::string expected = f.tmp.write("expected.txt", rows);
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "got = np.loadtxt(sys.argv[1], ndmin=2)[::-1, :3]\n"  // the file lists the top colour first
      "want = np.loadtxt(sys.argv[2], ndmin=2)\n"
      "print('same' if got.shape == want.shape and np.allclose(got, want, atol=1e-4) else 'differ', got.tolist())\n",
      {f.tmp.file("_bar_map.1D.cmap"), expected});
  ASSERT_TRUE(r.ok()) << r.err;
  EXPECT_EQ(r.out.substr(0, 4), "same") << r.out;
  // a second write does not replace the file
  testing::internal::CaptureStderr();
  PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_WRITE, false, false, dir.c_str());
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to write colmap"), std::string::npos) << err;
  // a key on no object says so
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ColourBarKeyPress(nullptr, PLIV_CBK_WRITE, false, false, dir.c_str()), PLIV_CBA_NOTHING);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL ado"), std::string::npos) << err;
  EXPECT_EQ(err.find("No Cmap"), std::string::npos) << err;
}

TEST(ColourBarKeys, ZoomAndPanStopAtTheirLimits) {
  BarFixture f("limits");
  ASSERT_NE(f.CM, nullptr);
  PLIV_CmapRender *R = PLIV_SO_SurfCont(f.h.L)->CmapRender;
  const float fov_min = static_cast<float>(2.0 * std::atan(150.0 / 1200.0) * 180.0 / M_PI);  // two of four bands
  EXPECT_FLOAT_EQ(PLIV_ColourBarMinFOV(4), fov_min);
  for (int i = 0; i < 60; ++i) PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_ZOOM_IN, false, false, nullptr);
  EXPECT_FLOAT_EQ(R->FOV, fov_min);
  EXPECT_EQ(bells, 1);
  for (int i = 0; i < 80; ++i) PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_ZOOM_OUT, false, false, nullptr);
  EXPECT_FLOAT_EQ(R->FOV, PLIV_CMAP_FOV_INITIAL);
  EXPECT_EQ(bells, 2);
  // at full view one pan step is one band (75)
  PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_UP, true, false, nullptr);
  EXPECT_FLOAT_EQ(R->translateVec[1], 75.0f);
  for (int i = 0; i < 10; ++i) PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_UP, true, false, nullptr);
  EXPECT_FLOAT_EQ(R->translateVec[1], 225.0f);
  EXPECT_EQ(bells, 3);
  for (int i = 0; i < 20; ++i) PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_DOWN, true, false, nullptr);
  EXPECT_FLOAT_EQ(R->translateVec[1], -225.0f);
  EXPECT_EQ(bells, 4);
  // Home: the whole map in its stored order
  float bottom[3] = {f.CM->M[0][0], f.CM->M[0][1], f.CM->M[0][2]};
  testing::internal::CaptureStderr();
  PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_UP, false, true, nullptr);  // rotate by one colour
  EXPECT_EQ(PLIV_ColourBarKeyPress(f.h.L, PLIV_CBK_HOME, false, false, nullptr), PLIV_CBA_REDISPLAY);
  testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(R->translateVec[1], 0.0f);
  EXPECT_FLOAT_EQ(R->FOV, PLIV_CMAP_FOV_INITIAL);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(f.CM->M[0][c], bottom[c]);
}

}  // namespace
