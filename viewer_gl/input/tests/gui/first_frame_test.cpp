// A viewer set up for a sphere and drawn once, with no Home key pressed:
// its camera is the home view, so a pick at the centre of the window
// hits the near side of the sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/loading/surface_list_file.h"
#include "surface/objects/axis_objects.h"
#include "surface/objects/icosahedron.h"
#include "viewer/records/pick_result.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/viewer.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/input/tests/gui/attached_viewer.h"
#include "viewer_gl/objects/tests/gui/gl_viewer_fixture.h"
#include "viewer_gl/render/render_loop.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>

namespace {

using objects_drawing_test::kSize;
constexpr float kRadius = 40.0f;

class FirstFrame : public objects_drawing_test::GLViewer {
 protected:
  void SetUp() override {
    GLViewer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The scene: a sphere in group "grp" and the eye axis.
    ASSERT_TRUE(PLIV_RegisterGroup(PLIVg_CF, "grp"));
    testing::internal::CaptureStderr();
    SO_ = PLIV_Bexalite(kRadius, 4, nullptr, "n", 1);
    (void)testing::internal::GetCapturedStderr();
    ASSERT_NE(SO_, nullptr);
    for (char **f : {&SO_->Group, &SO_->State}) std::free(*f);
    SO_->Group = strdup("grp");
    SO_->State = strdup("sphere");
    SO_->AnatCorrect = 1;
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO_, SO_type, PLIV_LOCAL));
    eye_ = PLIV_Alloc_Axis("Eye Axis", AO_type);  // released with the objects
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, eye_, AO_type, PLIV_SCREEN));

    // The window comes up before its objects are set up, as a program
    // opens it.
    shell_ = input_gui_test::toolkit_top_level(dpy_);
    sv_->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(shell_);
    ASSERT_TRUE(input_gui_test::attach_viewer(sv_, dpy_, win_, ctx_, &area_, kSize));
    static char group[] = "grp";
    static char *groups[] = {group};
    PLIV_SurfSpecFile spec{};
    spec.N_GroupCount = 1;
    spec.Group = groups;
    testing::internal::CaptureStderr();
    const bool set_up = PLIV_RegisterSpecGroup(PLIVg_CF, &spec) &&
                        PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv_, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(set_up) << err;
  }
  void TearDown() override {
    PLIV_ReleaseLineIntersectRecords();
    input_gui_test::detach_viewer();
    if (shell_ != nullptr) XtDestroyWidget(shell_);
    GLViewer::TearDown();
  }

  int area_ = 0;
  Widget shell_ = nullptr;
  PLIV_SurfaceObject *SO_ = nullptr;
  PLIV_Axis *eye_ = nullptr;
};

TEST_F(FirstFrame, APickBeforeAnyHomeHitsTheSphere) {
  // The set-up named the viewer's group on its top level.
  EXPECT_NE(input_gui_test::shell_title(shell_).find("grp"), std::string::npos) << input_gui_test::shell_title(shell_);
  testing::internal::CaptureStderr();
  PLIV_display_one(sv_, PLIVg_DOv);
  (void)testing::internal::GetCapturedStderr();
  // The camera is that of the home view: eye on the view axis, looking at
  // the view centre.
  const PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  GLdouble mv[16], want[16];
  glMatrixMode(GL_MODELVIEW);
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glPushMatrix();
  glLoadIdentity();
  gluLookAt(g.ViewFromOrig[0], g.ViewFromOrig[1], g.ViewFromOrig[2], g.ViewCenterOrig[0], g.ViewCenterOrig[1],
            g.ViewCenterOrig[2], g.ViewCamUp[0], g.ViewCamUp[1], g.ViewCamUp[2]);
  glGetDoublev(GL_MODELVIEW_MATRIX, want);
  glPopMatrix();
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(mv[k], want[k], 1e-4) << k;
  EXPECT_GT(g.ViewFrom[2] - g.ViewCenter[2], kRadius);

  ASSERT_TRUE(PLIV_GetSelectionLine(sv_, kSize / 2, kSize / 2, sv_->Pick0, sv_->Pick1, 0, nullptr, nullptr, nullptr));
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(sv_->Pick0[k]) && std::isfinite(sv_->Pick1[k])) << k;
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *hit = nullptr;
  const int r = PLIV_ComputeLineSurfaceIntersect(sv_, PLIVg_DOv, 0, &hit);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(r, 1) << err;
  EXPECT_EQ(hit, SO_);
  PLIV_PICK_RESULT *PR = PLIV_Get_From_PickResult_List(sv_, hit, nullptr);
  ASSERT_NE(PR, nullptr);
  // The near side of the sphere, seen from the eye.
  const float *p = PR->pick_xyz;
  EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), kRadius, 0.05f * kRadius);
  EXPECT_GT(p[2] - g.ViewCenter[2], 0.5f * kRadius);
  PLIV_free_PickResult(PR);
}

}  // namespace
