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
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/colour/overlay_planes.h"
#include "viewer/common_fields.h"
#include "viewer/input/input_events.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/view/view_states.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer_gl/input/tests/gui/attached_viewer.h"
#include "viewer_gl/input/tests/gui/graph_pick_fixture.h"
#include "viewer_gl/objects/tests/gui/gl_viewer_fixture.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>

namespace {

using objects_drawing_test::kSize;

using input_gui_test::GraphPick;

TEST_F(GraphPick, PressesOnAnEdgeAndAPointSelectThem) {
  // Edges 0->1, 1->2, 2->3 between points (-6, 0), (0, 6), (6, 0), (6, -6).
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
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
      {"cell (1, 2), above the diagonal: its column's point first", c12[0], c12[1], 7, 2, 1},
      {"beside the first column", c10[0] - (c11[0] - c10[0]), c10[1], -1, 1, -1},
  };
  check_presses(cases, 7.0f);  // a pixel is 6.7 units here
}

}  // namespace

namespace {

// A press of button (wheel steps are buttons 4 and 5) at window (x, y)
// with the given modifiers, at time t.
void press_at(PLIV_SurfaceViewer *sv, int button, int x, int y, unsigned state, uint64_t t) {
  PLIV_InputEvent e{};
  e.type = 4;
  e.button = button;
  e.x = x;
  e.y = y;
  e.state = state;
  e.time = t;
  PLIVg_CF->LastEvent = PLIV_RecordEvent(&e, PLIVg_CF->LastEvent);
  PLIV_PointerEvent(sv, &e);
}

}  // namespace

// A double click beside the graph after a point was picked shows all its
// connections again; the next pick shows only the picked point's.
TEST_F(GraphPick, DoubleClickBesideTheGraphShowsAllConnections) {
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 4), nullptr);
  PLIV_OVERLAYS *cp = PLIV_ADO_GSaux(d)->Overlay;
  cp->Through = 1;
  cp->NodeRad = 1;
  cp->NodeRadGain = 0.25f;
  cp->Font = -1;
  const float eye[3] = {0, 0, 50};
  show(d, "G3D", eye);
  int i = -1;
  ASSERT_EQ(PLIV_find_Dset_GLDO(d, "G3D", &i), link_);
  sv_->Focus_DO_ID = i;
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  check_presses({{"point 2", 6.0f, 0.0f, -1, 2, -1}}, 0.6f);
  EXPECT_EQ(G->ShowAllConnections, 0);
  int x = 0, y = 0;
  window_of(-6.0f, -6.0f, &x, &y);  // nothing there
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  press_at(sv_, 3, x, y, 0, next_time_ += 1000);
  press_at(sv_, 3, x, y, 0, next_time_ += 100);  // a double click
  (void)testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(G->ShowAllConnections, 1) << err;
  check_presses({{"point 2 again", 6.0f, 0.0f, -1, 2, -1}}, 0.6f);
  EXPECT_EQ(G->ShowAllConnections, 0);
}

// Control with the wheel on a graph shown as a matrix steps through its
// sub-bricks; on the 3-D view it does nothing.
TEST_F(GraphPick, ControlWheelStepsTheMatrixSubBricks) {
  const int n = 9;
  std::vector<float> w0(n), w1(n), w2(n);
  for (int k = 0; k < n; ++k) w0[k] = k + 1.0f, w1[k] = 2.0f * k, w2[k] = -1.0f * k;
  float *vec[3] = {w0.data(), w1.data(), w2.data()};
  PLIV_DSET *d = PLIV_FloatVec_to_GDSET(vec, 3, n, "full", nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(PLIV_AddDsetSaux(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  G->Overlay = PLIV_CreateOverlayPointer("bricks.dset", d, PLIV_sdset_id(d), nullptr);
  ASSERT_NE(G->Overlay, nullptr);
  G->Overlay->ShowMode = 1;
  PLIV_DSET *listed = d;
  ASSERT_TRUE(PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0));
  graph_fixture::made().push_back(d);
  d->do_type = GDSET_type;  // as the dataset loader marks a graph
  ASSERT_NE(PLIV_GDSET_FrameSO(d), nullptr);
  const float eye[3] = {0, 0, 800};
  show(d, "GMATRIX", eye);
  int i = -1;
  ASSERT_EQ(PLIV_find_Dset_GLDO(d, "GMATRIX", &i), link_);
  sv_->Focus_DO_ID = i;
  PLIV_OVERLAYS *cp = PLIV_ADO_CurColPlane(link_);
  ASSERT_EQ(cp, G->Overlay);
  cp->OptScl->find = 0;
  auto wheel = [&](int button) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    press_at(sv_, button, kSize / 2, kSize / 2, PLIV_ControlMask, next_time_ += 1000);
    (void)testing::internal::GetCapturedStdout();
    return testing::internal::GetCapturedStderr();
  };
  std::string err = wheel(4);
  EXPECT_EQ(cp->OptScl->find, 1) << err;
  err = wheel(4);
  EXPECT_EQ(cp->OptScl->find, 2) << err;
  err = wheel(5);
  EXPECT_EQ(cp->OptScl->find, 1) << err;

  // The same link seen as a graph in 3-D is not stepped.
  int j = -1;
  ASSERT_NE(PLIV_find_Dset_GLDO(d, "G3D", &j), nullptr);
  sv_->Focus_DO_ID = j;
  err = wheel(4);
  EXPECT_EQ(cp->OptScl->find, 1) << err;
}
