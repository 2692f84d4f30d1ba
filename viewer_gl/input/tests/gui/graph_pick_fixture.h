// A graph drawn in 3-D by viewer 0 of a GL window and picked with the
// pointer: the graph's link shown from a given eye, world points turned
// into window pixels, button-3 presses recorded as the window code records
// them, and a table of presses checked against the link's pick and
// selection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/records/pick_result.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/view/view_states.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer_gl/input/tests/gui/attached_viewer.h"
#include "viewer_gl/objects/tests/gui/gl_viewer_fixture.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>

namespace input_gui_test {

using objects_drawing_test::kSize;

class GraphPick : public objects_drawing_test::GLViewer {
 protected:
  void TearDown() override {
    detach_viewer();
    if (shell_ != nullptr) XtDestroyWidget(shell_);
    if (PLIVg_SVv != nullptr) PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    graph_fixture::release_planes();
    GLViewer::TearDown();
  }

  // The graph's link of `variant` shown by the viewer (the viewer in that
  // link's state), the camera at eye looking down -z at (eye x, eye y, 0).
  void show(PLIV_DSET *d, const char *variant, const float eye[3]) {
    d_ = d;
    ASSERT_NE(d_, nullptr);
    ASSERT_TRUE(PLIV_CreateGraphDOs(d_));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_RegisterGraphDOs(d_, sv_));
    (void)testing::internal::GetCapturedStderr();
    int i = -1;
    link_ = PLIV_find_Dset_GLDO(d_, variant, &i);
    ASSERT_NE(link_, nullptr);
    sv_->iState = PLIV_Which_iDO_State(i, sv_, 1);
    ASSERT_GE(sv_->iState, 0);
    sv_->State = sv_->VSv[sv_->iState].Name;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_RegisterDO(i, sv_));
    (void)testing::internal::GetCapturedStderr();
    sv_->StdView = 0;
    PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
    const float centre[3] = {eye[0], eye[1], 0}, q[4] = {0, 0, 0, 1};
    std::memcpy(g.ViewFrom, eye, sizeof g.ViewFrom);
    std::memcpy(g.ViewCenter, centre, sizeof centre);
    std::memcpy(g.RotaCenter, centre, sizeof centre);
    std::memcpy(g.currentQuat, q, sizeof q);
    if (shell_ == nullptr) shell_ = toolkit_top_level(dpy_);
    sv_->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(shell_);
    ASSERT_TRUE(attach_viewer(sv_, dpy_, win_, ctx_, &area_, kSize));
    PLIV_ResetPointerState();
  }
  // The window pixel (y from the top) under world point (x, y, 0).
  void window_of(float x, float y, int *wx, int *wy) {
    GLint vp[4];
    GLdouble mv[16], pr[16], s[3];
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(sv_->FOV[sv_->iState], sv_->Aspect, 1.0, 900.0);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    gluProject(x, y, 0, mv, pr, vp, &s[0], &s[1], &s[2]);
    *wx = static_cast<int>(s[0]);
    *wy = vp[3] - 1 - static_cast<int>(s[1]);
  }
  // A button-3 press there, recorded as the window code records it.
  void press(int x, int y) {
    PLIV_InputEvent e{};
    e.type = 4;
    e.button = 3;
    e.x = x;
    e.y = y;
    e.time = next_time_ += 1000;
    PLIVg_CF->LastEvent = PLIV_RecordEvent(&e, PLIVg_CF->LastEvent);
    PLIV_PointerEvent(sv_, &e);
  }

  struct PressCase {
    const char *what;
    float x, y;  // world point under the press
    long datum, alt0, alt1;
  };
  // Presses at each case's point: the pick pixel is the one pressed, and
  // the link's pick (within tol of the point) and selection are the case's.
  void check_presses(const std::vector<PressCase> &cases, float tol) {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      int x = 0, y = 0;
      window_of(c.x, c.y, &x, &y);
      testing::internal::CaptureStderr();
      testing::internal::CaptureStdout();
      press(x, y);
      (void)testing::internal::GetCapturedStdout();
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(sv_->PickPix[0], x);
      EXPECT_EQ(sv_->PickPix[1], kSize - 1 - y);
      const PLIV_PICK_RESULT *PR = PLIV_ADO_GetPickResult(link_, nullptr);
      ASSERT_NE(PR, nullptr) << err;
      EXPECT_STREQ(PR->ado_idcode_str, link_->idcode_str) << err;
      EXPECT_EQ(PR->datum, c.datum) << err;
      EXPECT_EQ(PR->iAltSel[0], c.alt0);
      EXPECT_EQ(PR->iAltSel[1], c.alt1);
      EXPECT_NEAR(PR->pick_xyz[0], c.x, tol);
      EXPECT_NEAR(PR->pick_xyz[1], c.y, tol);
      // The selection follows: an edge, or none while a point is picked.
      EXPECT_EQ(PLIV_ADO_SelectedDatum(link_, nullptr, nullptr), c.datum);
    }
  }

  PLIV_DSET *d_ = nullptr;
  PLIV_GraphLinkDO *link_ = nullptr;
  int area_ = 0;
  Widget shell_ = nullptr;
  uint64_t next_time_ = 10000;
};

}  // namespace input_gui_test
