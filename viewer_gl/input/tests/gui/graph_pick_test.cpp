// A graph drawn in 3-D picked with the pointer: a button-3 press on the
// screen point of an edge or a point goes through the selection line, the
// pick buffer drawn by the graph's own pick pass and the decoding of its
// colour id, and ends as the graph's selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "viewer/draw_records/auxiliary_records.h"
#include "viewer/draw_records/pick_result.h"
#include "viewer/graph_drawing/graph_link_objects.h"
#include "viewer/graph_drawing/graph_matrix.h"
#include "viewer/graph_drawing/tests/graph_fixture.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/upcalls.h"
#include "viewer/view_states.h"
#include "viewer/viewer_registration.h"
#include "viewer_gl/input/tests/gui/attached_viewer.h"
#include "viewer_gl/objects_drawing/tests/gui/gl_viewer_fixture.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>

namespace {

using objects_drawing_test::kSize;

void no_redraw(PLIV_SurfaceViewer *) {}

class GraphPick : public objects_drawing_test::GLViewer {
 protected:
  void SetUp() override {
    GLViewer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Redraws after a pick are not looked at here.
    PLIV_ViewerUpcalls u = PLIV_viewer_upcalls();
    u.pointer_input.redisplay_now = u.pointer_input.post_redisplay = no_redraw;
    PLIV_install_viewer_upcalls(u);
  }
  void TearDown() override {
    if (restore_) PLIV_install_viewer_upcalls(saved_);
    input_gui_test::detach_viewer();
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
    // The stand-in top level is no shell: nothing sets a title on it.
    saved_ = PLIV_viewer_upcalls();
    restore_ = true;
    PLIV_ViewerUpcalls u = saved_;
    u.window.set_shell_title = nullptr;
    PLIV_install_viewer_upcalls(u);
    sv_->X->TOPLEVEL = &area_;
    ASSERT_TRUE(input_gui_test::attach_viewer(sv_, dpy_, win_, ctx_, &area_, kSize));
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
      EXPECT_NEAR(PR->PickXYZ[0], c.x, tol);
      EXPECT_NEAR(PR->PickXYZ[1], c.y, tol);
      // The selection follows: an edge, or none while a point is picked.
      EXPECT_EQ(PLIV_ADO_SelectedDatum(link_, nullptr, nullptr), c.datum);
    }
  }

  PLIV_DSET *d_ = nullptr;
  PLIV_GraphLinkDO *link_ = nullptr;
  int area_ = 0;
  PLIV_ViewerUpcalls saved_{};
  bool restore_ = false;
  uint64_t next_time_ = 10000;
};

TEST_F(GraphPick, PressesOnAnEdgeAndAPointSelectThem) {
  // Edges 0->1, 1->2, 2->3 between points (-6, 0), (0, 6), (6, 0), (6, -6).
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  const int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 4), nullptr);
  PLIV_OVERLAYS *cp = PLIV_ADO_GSaux(d)->Overlay;
  cp->Through = 1;
  cp->NodeRad = 1;
  cp->NodeRadGain = 0.25f;
  cp->Font = -1;
  const float eye[3] = {0, 0, 50};
  show(d, "G3D", eye);
  int e01 = -1;
  ASSERT_TRUE(PLIV_GDSET_Nodes_To_EdgeIndex(d_, 0, 1, &e01));
  ASSERT_GE(e01, 0);
  const std::vector<PressCase> cases = {
      {"40% along edge 0->1", -3.6f, 2.4f, e01, 0, 1},
      {"point 2", 6.0f, 0.0f, -1, 2, -1},
  };
  check_presses(cases, 0.6f);  // within a pixel or two of the point pressed
}

// The matrix of a full 3 x 3 graph, seen whole: a press on a cell selects
// its edge, one beside the first column the row's point; the pick buffer
// is not needed for either.
TEST_F(GraphPick, PressesOnTheMatrixSelectACellAndARow) {
  PLIV_DSET *d = graph_fixture::make_graph(3, 2);  // edge of (i, j): 3 j + i
  ASSERT_NE(d, nullptr);
  ASSERT_NE(PLIV_GDSET_FrameSO(d), nullptr);
  float c12[27], c11[27], c10[27];
  ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 1, 2, c12, 0), 1);
  ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 1, 1, c11, 0), 1);
  ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 1, 0, c10, 0), 1);
  const float eye[3] = {c11[0], c11[1], 800};
  show(d, "GMATRIX", eye);
  const std::vector<PressCase> cases = {
      {"cell (1, 2)", c12[0], c12[1], 7, 1, 2},
      {"beside the first column", c10[0] - (c11[0] - c10[0]), c10[1], -1, 1, -1},
  };
  check_presses(cases, 7.0f);  // a pixel is 6.7 units here
}

}  // namespace
