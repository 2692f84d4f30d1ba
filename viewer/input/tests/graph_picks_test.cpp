// Picks of a small graph: its matrix drawing hit by rays through the cell
// and band positions the matrix drawing itself computes, and its 3-D
// drawing decoded from colour ids with the selection line at known
// screen points (window coordinates stand in for the projection); the
// chosen pick filed, applied and seen as the link's selection.
#include "viewer/input/graph_picks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/log/engine_command_codes.h"
#include "viewer/engine/engine.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/input/apply_pick.h"
#include "viewer/input/line_marking.h"
#include "viewer/input/object_picks.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/colour_ids.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/records/pick_result_lists.h"
#include "viewer/view/view_states.h"

namespace {

using graph_fixture::make_graph;

// Window coordinates equal to world coordinates.
bool identity(PLIV_SurfaceViewer *, int N, const float *world, float *screen) {
  for (int i = 0; i < 3 * N; ++i) screen[i] = world[i];
  return true;
}

// A pick buffer of background only, and how often it was asked for.
std::vector<unsigned char> g_background;
int g_refreshed = 0;
bool background_buffer(PLIV_SurfaceViewer *sv) {
  ++g_refreshed;
  g_background.assign(static_cast<size_t>(4) * sv->X->WIDTH * sv->X->HEIGHT, 0);
  sv->PickRenderBuffer = g_background.data();
  return true;
}

// Where the cross hair was sent, on to the viewer's own handler.
PLIV_EngineHandler g_set_cross_hair = nullptr;
float g_cross_hair[3] = {0, 0, 0};
PLIV_EngineStep seen_cross_hair(DList *list, DListElmt *el, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  std::memcpy(g_cross_hair, ED->fv3, sizeof g_cross_hair);
  return g_set_cross_hair ? g_set_cross_hair(list, el, ED, sv, name) : PLIV_ENGINE_NEXT;
}

class GraphPicks : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    scope_.edit([](PLIV_PointerInputHooks &h) {
      h.world_to_screen = identity;
      h.refresh_pick_buffer = background_buffer;
    });
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    (void)testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    sv = &PLIVg_SVv[0];
    sv->X->WIDTH = sv->X->HEIGHT = 100;
    sv->PickPix[0] = sv->PickPix[1] = 50;
    g_set_cross_hair = PLIV_engine_handlers().by_code[SE_SetCrossHair];
    handlers_.set(&PLIV_EngineHandlers::by_code, SE_SetCrossHair, seen_cross_hair);
  }
  void TearDown() override {
    sv->PickRenderBuffer = nullptr;
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    graph_fixture::release_planes();
    PLIV_viewer_shutdown();
  }

  // The graph's links made and registered with the viewer, whose current
  // state holds the link of `variant`; its entry in PLIVg_DOv.
  int show(PLIV_DSET *d, const char *variant) {
    EXPECT_TRUE(PLIV_CreateGraphDOs(d));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_RegisterGraphDOs(d, sv));
    (void)testing::internal::GetCapturedStderr();
    int i = -1;
    EXPECT_NE(PLIV_find_Dset_GLDO(d, variant, &i), nullptr);
    sv->iState = PLIV_Which_iDO_State(i, sv, 1);
    EXPECT_GE(sv->iState, 0);
    return i;
  }
  // A selection line along z through (x, y), the eye at z = 100.
  void line(const float xy[2]) {
    const double p0[3] = {xy[0], xy[1], 100}, p1[3] = {xy[0], xy[1], -100};
    std::memcpy(sv->Pick0, p0, sizeof p0);
    std::memcpy(sv->Pick1, p1, sizeof p1);
  }
  // The drawing's centre of cell (i, j), moved by (dp, dq) cells along the
  // matrix rows and columns.
  static void cell(PLIV_DSET *d, int i, int j, float dp, float dq, float xy[2]) {
    float c[27], row[27], col[27];
    ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, i, j, c, 0), 1);
    // Neighbouring cells give the world steps of one cell.
    const int ni = i > 0 ? i - 1 : i + 1, nj = j > 0 ? j - 1 : j + 1;
    ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, ni, j, row, 0), 1);
    ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, i, nj, col, 0), 1);
    for (int k = 0; k < 2; ++k)
      xy[k] =
          c[k] + dp * (c[k] - row[k]) / static_cast<float>(i - ni) + dq * (c[k] - col[k]) / static_cast<float>(j - nj);
  }

  PLIV_SurfaceViewer *sv = nullptr;
  PLIV_EngineHandlersScope handlers_;
  PLIV_PointerInputHooksScope scope_;
};

struct FrameCase {
  const char *what;
  int i, j;
  float dp, dq;
  const char *primitive;  // null: no pick
  long datum, alt0, alt1;
};

void check_frame_cases(PLIV_SurfaceViewer *sv, PLIV_DSET *d, int iDO, const std::vector<FrameCase> &cases,
                       const std::function<void(const float *)> &line,
                       const std::function<void(PLIV_DSET *, int, int, float, float, float *)> &cell) {
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    float xy[2];
    cell(d, c.i, c.j, c.dp, c.dq, xy);
    line(xy);
    sv->Focus_DO_ID = -1;
    testing::internal::CaptureStderr();
    PLIV_PICK_RESULT *PR = PLIV_WhatWasPicked_FrameSO(sv, iDO);
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.primitive == nullptr) {
      EXPECT_EQ(PR, nullptr);
      continue;
    }
    ASSERT_NE(PR, nullptr) << err;
    EXPECT_STREQ(PR->primitive, c.primitive);
    EXPECT_STREQ(PR->ado_idcode_str, PLIV_ADO_idcode(PLIVg_DOv[iDO].OP));
    EXPECT_EQ(PR->datum, c.datum);
    EXPECT_EQ(PR->iAltSel[0], c.alt0);
    EXPECT_EQ(PR->iAltSel[1], c.alt1);
    EXPECT_NEAR(PR->pick_xyz[0], xy[0], 1e-3);
    EXPECT_NEAR(PR->pick_xyz[1], xy[1], 1e-3);
    EXPECT_EQ(sv->Focus_DO_ID, iDO);
    if (c.datum < 0 && c.alt0 >= 0 && c.alt1 >= 0 && d->Aux->matrix_shape == MAT_SPARSE) {
      EXPECT_NE(err.find("Failed to find segment for"), std::string::npos) << err;
    }
    PLIV_free_PickResult(PR);
  }
}

TEST_F(GraphPicks, MatrixCellsRowsAndColumnsOfAFullGraph) {
  PLIV_DSET *d = make_graph(3, 2);  // edge of (i, j): 3 j + i; cells of 6 pixels
  ASSERT_NE(d, nullptr);
  const int iDO = show(d, "GMATRIX");
  ASSERT_NE(PLIV_GDSET_FrameSO(d), nullptr);
  const std::vector<FrameCase> cases = {
      {"a cell above the diagonal (the frame's triangle 0): its column's point first", 1, 2, 0, 0, "segments", 7, 2, 1},
      {"a cell on the other side of the diagonal", 2, 0, 0, 0, "segments", 2, 2, 0},
      {"near a cell's corner", 0, 0, 0.4f, 0.4f, "segments", 0, 0, 0},
      {"the band beside the first column: the row's point", 1, 0, 0, -1, "balls", -1, 1, -1},
      {"the band above the first row: the column's point", 0, 2, -1, 0, "balls", -1, 2, -1},
      {"past the frame", 1, 1, 0, 40, nullptr, 0, 0, 0},
  };
  check_frame_cases(
      sv, d, iDO, cases, [this](const float *xy) { line(xy); }, cell);
  // A frame behind the eye is not hit, and the miss keeps "show all
  // connections"; nor is a link that is not a matrix.
  float xy[2];
  cell(d, 1, 1, 0, 0, xy);
  const double p0[3] = {xy[0], xy[1], -10}, p1[3] = {xy[0], xy[1], -20};
  std::memcpy(sv->Pick0, p0, sizeof p0);
  std::memcpy(sv->Pick1, p1, sizeof p1);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(PLIVg_DOv[iDO].OP);
  ASSERT_NE(G, nullptr);
  G->ShowAllConnections = 1;
  EXPECT_EQ(PLIV_WhatWasPicked_FrameSO(sv, iDO), nullptr);
  EXPECT_EQ(G->ShowAllConnections, 1);
  int g3 = -1;
  PLIV_find_Dset_GLDO(d, "G3D", &g3);
  line(xy);
  EXPECT_EQ(PLIV_WhatWasPicked_FrameSO(sv, g3), nullptr);

  // A frame attribute holding a fourth number warns and its first three are used; "PixCount" is read too.
  NI_group *ngr = G->nido->ngr;
  NI_set_attribute(ngr, "BorWid", (std::string(NI_get_attribute(ngr, "BorWid")) + " 5").c_str());
  NI_set_attribute(ngr, "PixCount", "6 6 1 1");
  cell(d, 1, 2, 0, 0, xy);
  line(xy);
  testing::internal::CaptureStderr();
  PLIV_PICK_RESULT *PR = PLIV_WhatWasPicked_FrameSO(sv, iDO);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(PR, nullptr) << err;
  EXPECT_EQ(PR->datum, 7);
  PLIV_free_PickResult(PR);
  const std::string more = "More values in field\nProceeding...";
  const size_t at = err.find(more);
  ASSERT_NE(at, std::string::npos) << err;
  EXPECT_NE(err.find(more, at + 1), std::string::npos) << err;
  NI_set_attribute(ngr, "PixCount", "6");
  testing::internal::CaptureStderr();
  PR = PLIV_WhatWasPicked_FrameSO(sv, iDO);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Fewer values in field\nProceeding..."), std::string::npos) << err;
  PLIV_free_PickResult(PR);
}

// A triangular matrix keeps only the edges (i, j) with i > j: a cell of
// either half names that edge, a cell on the diagonal none.
// A matrix link whose graph dataset is gone picks nothing and says why.
TEST_F(GraphPicks, AMatrixLinkWithoutItsDatasetPicksNothing) {
  PLIV_DSET *d = make_graph(3, 2);
  ASSERT_NE(d, nullptr);
  const int iDO = show(d, "GMATRIX");
  auto *link = static_cast<PLIV_GraphLinkDO *>(PLIVg_DOv[iDO].OP);
  char *kept = link->Parent_idcode_str;
  char missing[] = "no such dataset";
  link->Parent_idcode_str = missing;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_WhatWasPicked_FrameSO(sv, iDO), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  link->Parent_idcode_str = kept;
  EXPECT_NE(err.find("No dset for GLDO?"), std::string::npos) << err;
}

TEST_F(GraphPicks, TriangularMatrixCellsNameTheirEdge) {
  PLIV_DSET *d = make_graph(3, 2, {}, {}, "tri");
  ASSERT_NE(d, nullptr);
  const int iDO = show(d, "GMATRIX");
  ASSERT_NE(PLIV_GDSET_FrameSO(d), nullptr);
  int e21 = -1;
  ASSERT_TRUE(PLIV_GDSET_Nodes_To_EdgeIndex(d, 2, 1, &e21));
  ASSERT_EQ(e21, 2);  // the last of the three edges
  const std::vector<FrameCase> cases = {
      {"the lower half", 2, 1, 0, 0, "segments", e21, 2, 1},
      {"the upper half: the same edge, the column's point first", 1, 2, 0, 0, "segments", e21, 2, 1},
      {"the diagonal", 1, 1, 0, 0, "segments", -1, 1, 1},
  };
  check_frame_cases(sv, d, iDO, cases, [this](const float *xy) { line(xy); }, cell);
}

TEST_F(GraphPicks, SparseCellWithoutAnEdgeIsPassedOver) {
  // first points 4, 9, 17; second points 2, 9; edges (4,2) (9,9) (17,2) (9,2)
  PLIV_DSET *d = make_graph(0, 2, {4, 9, 17, 9}, {2, 9, 2, 2});
  ASSERT_NE(d, nullptr);
  const int iDO = show(d, "GMATRIX");
  ASSERT_NE(PLIV_GDSET_FrameSO(d), nullptr);
  int e92 = -1, e49 = -1;
  ASSERT_TRUE(PLIV_GDSET_Nodes_To_EdgeIndex(d, 9, 2, &e92));
  PLIV_GDSET_Nodes_To_EdgeIndex(d, 4, 9, &e49);
  ASSERT_GE(e92, 0);
  ASSERT_LT(e49, 0);
  const std::vector<FrameCase> cases = {
      {"a cell with an edge", 9, 2, 0, 0, "segments", e92, 9, 2},
      {"a cell without one, above the diagonal", 4, 9, 0, 0, "segments", -1, 9, 4},
  };
  check_frame_cases(
      sv, d, iDO, cases, [this](const float *xy) { line(xy); }, cell);

  // Through the selection: the cell without edge leaves the choice to the
  // pick buffer (background here); the cell with one is filed and, once
  // applied, selects the edge and moves the cross hair.
  float xy[2];
  cell(d, 4, 9, 0, 0, xy);
  line(xy);
  testing::internal::CaptureStderr();
  void *hit = nullptr;
  g_refreshed = 0;
  EXPECT_EQ(PLIV_ComputeLineDOsIntersect(sv, PLIVg_DOv, 0, &hit), 0);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(hit, nullptr);
  EXPECT_EQ(g_refreshed, 1);
  cell(d, 9, 2, 0, 0, xy);
  line(xy);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  g_refreshed = 0;
  const int applied = PLIV_MarkLineDOsIntersect(sv, PLIVg_DOv);
  (void)testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(applied, 1) << err;
  EXPECT_EQ(g_refreshed, 0);  // the frame wins: the pick buffer is not drawn
  void *link = PLIVg_DOv[iDO].OP;
  EXPECT_EQ(PLIV_ADO_SelectedDatum(link, nullptr, nullptr), e92);
  EXPECT_EQ(sv->Focus_DO_ID, iDO);
  EXPECT_NEAR(g_cross_hair[0], xy[0], 1e-3);
  EXPECT_NEAR(g_cross_hair[1], xy[1], 1e-3);
}

// Three points at the origin, (100, 0, 0) and (0, 100, 0).
void place_points(PLIV_DSET *d) {
  int I[3] = {0, 1, 2};
  const float X[3] = {0, 100, 0}, Y[3] = {0, 0, 100}, Z[3] = {0, 0, 0};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 3), nullptr);
}

TEST_F(GraphPicks, EdgesAndPointsOfTheGraphIn3D) {
  PLIV_DSET *d = make_graph(3, 0);  // row r joins point r % 3 to point r / 3
  ASSERT_NE(d, nullptr);
  place_points(d);
  const int iDO = show(d, "G3D");
  auto *link = static_cast<PLIV_GraphLinkDO *>(PLIVg_DOv[iDO].OP);
  sv->DO_PickMode = 1;
  sv->pick_colid_list = PLIV_New_Pick_Colid_list();
  unsigned char *edges = PLIV_New_colid(sv, "edges", "edges", "segments", "G3D", link->idcode_str, GRAPH_LINK_type, 9);
  unsigned char *balls = PLIV_New_colid(sv, "balls", "balls", "balls", "G3D", link->idcode_str, GRAPH_LINK_type, 3);
  ASSERT_TRUE(edges && balls);
  struct Case {
    const char *what;
    bool ball;
    int index;  // data row or point row
    float x, y;
    long datum, alt0, alt1;
    float px, py;
  };
  const std::vector<Case> cases = {
      {"near half of edge 0->1", false, 3, 30, 4, 3, 0, 1, 30, 0},
      {"the middle counts as the near half", false, 3, 50, -2, 3, 0, 1, 50, 0},
      {"far half: the edge back", false, 3, 80, 0, 1, 1, 0, 80, 0},
      {"within 1% of the second point", false, 3, 99.5f, 0, -1, 1, 0, 99.5f, 0},
      {"within 1% of the first point", false, 3, 0.5f, 0, -1, 0, 1, 0.5f, 0},
      {"an edge whose ends meet", false, 0, 20, 20, -1, 0, 0, 0, 0},
      {"a point", true, 2, 3, 97, -1, 2, -1, 0, 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const double p0[3] = {c.x, c.y, -5}, p1[3] = {c.x, c.y, 5};
    std::memcpy(sv->Pick0, p0, sizeof p0);
    std::memcpy(sv->Pick1, p1, sizeof p1);
    PLIV_PICK_COLID_RANGE *r = nullptr;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    PLIV_PICK_RESULT *PR = PLIV_WhatWasPicked(sv, (c.ball ? balls : edges) + 4 * c.index, &r, nullptr);
    (void)testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(PR, nullptr);
    EXPECT_NE(err.find("DO pick: colid"), std::string::npos) << err;
    EXPECT_STREQ(PR->ado_idcode_str, link->idcode_str);
    EXPECT_STREQ(PR->primitive, c.ball ? "balls" : "segments");
    EXPECT_EQ(PR->datum, c.datum);
    EXPECT_EQ(PR->iAltSel[0], c.alt0);
    EXPECT_EQ(PR->iAltSel[1], c.alt1);
    EXPECT_NEAR(PR->pick_xyz[0], c.px, 1e-3);
    EXPECT_NEAR(PR->pick_xyz[1], c.py, 1e-3);
    // Applied, an edge becomes the link's selection.
    if (c.datum >= 0) {
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const int applied = PLIV_Apply_PR(sv, &PR);
      (void)testing::internal::GetCapturedStderr();
      (void)testing::internal::GetCapturedStdout();
      EXPECT_EQ(applied, 1);
      EXPECT_EQ(PLIV_ADO_SelectedDatum(link, nullptr, nullptr), c.datum);
      EXPECT_NEAR(g_cross_hair[0], c.px, 1e-3);
    }
    PLIV_free_PickResult(PR);
  }
  std::free(edges);
  std::free(balls);
}

}  // namespace
