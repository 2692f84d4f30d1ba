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
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/graph_matrix.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/input/event_recording.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/upcalls.h"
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
