// The segment object of a graph in 3-D and the choice of the edges and
// points that show.

#include "viewer/graphs/graph_segments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/overlay_record.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/update_lists.h"

namespace {

using graph_fixture::make_graph;

// Checks that the pending display commands of a graph's 3-D link object become a segment object
// holding one point pair per edge, and that a selection step then picks the rows and points to
// draw. Both tests build a graph with make_graph and create its display objects. They then queue
// commands on G->DisplayUpdates and call PLIV_GDSET_UpdateSegments, which must come before
// PLIV_GSeg_Select because the selection reads the segment object. The fixture starts the viewer
// for each test and, at the end, releases the planes before shutting the viewer down.
class GraphSegments : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(PLIV_viewer_startup()); }
  void TearDown() override {
    graph_fixture::release_planes();
    PLIV_viewer_shutdown();
  }
};

// Reads the queue from head to tail without removing anything, so the result shows both which
// commands are left and their order.
std::vector<std::string> commands(DList *dl) {
  std::vector<std::string> v;
  for (DListElmt *e = dl->head; e; e = e->next) v.emplace_back(static_cast<const char *>(e->data));
  return v;
}

TEST_F(GraphSegments, UpdateListMakesThePairsAndKeepsUnknownCommands) {
  PLIV_DSET *d = make_graph(3, 0);
  const std::string long_label(70, 'q');
  NI_set_attribute(d->ngr, "label", long_label.c_str());
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_GraphLinkDO *g3 = PLIV_find_Dset_GLDO(d, "G3D", nullptr);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  // Whatever creating the display objects has queued is dropped here, so the list compared below
  // holds only leftovers of the four commands added next.
  PLIV_DrawDO_UL_EmptyList(G->DisplayUpdates, nullptr);
  for (const char *c : {"SDO_MapColors", "SomethingElse", "SDO_NodeList", "SDO_SetStippling"})
    PLIV_DrawDO_UL_Add(G->DisplayUpdates, c, 0);
  // Four floats for each of the 9 edges make 36. The segment object keeps this very pointer, so
  // the vector has to outlive the calls that use it.
  std::vector<float> colv(36, 0.5f);
  PLIV_SegmentDO *SDO = PLIV_GDSET_UpdateSegments(d, g3, colv.data());
  ASSERT_NE(SDO, nullptr);
  EXPECT_EQ(commands(G->DisplayUpdates), (std::vector<std::string>{"SomethingElse"}));
  // The label is cut to 62 characters: the 6 of "Edges_" and 56 of the 70 q's.
  EXPECT_EQ(std::strlen(SDO->Label), 62u);
  EXPECT_EQ(std::string(SDO->Label).rfind("Edges_qqq", 0), 0u);
  EXPECT_EQ(SDO->NodeBased, 2);
  EXPECT_STREQ(SDO->Parent_idcode_str, g3->idcode_str);
  EXPECT_EQ(SDO->colv, colv.data());
  EXPECT_EQ(SDO->LineWidth, 3.0f);
  // full 3 x 3: row r is edge r = j M + i
  ASSERT_EQ(SDO->N_n, 9);
  // Row 5, for example, is j = 1 and i = 2, since 5 = 1 * 3 + 2, so NodeID holds 2 and NodeID1
  // holds 1.
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(SDO->NodeID[r], r % 3) << r;
    EXPECT_EQ(SDO->NodeID1[r], r / 3) << r;
  }
  // Pair arrays of fewer rows (an earlier, smaller dataset) are sized anew
  // rather than written past their end.
  std::free(SDO->NodeID);
  std::free(SDO->NodeID1);
  SDO->NodeID = static_cast<int *>(std::calloc(2, sizeof(int)));
  SDO->NodeID1 = static_cast<int *>(std::calloc(2, sizeof(int)));
  SDO->N_n = 2;
  // The first update emptied the list of its own commands, so one is queued again before the
  // second call.
  PLIV_DrawDO_UL_Add(G->DisplayUpdates, "SDO_MapColors", 1);
  ASSERT_NE(PLIV_GDSET_UpdateSegments(d, g3, colv.data()), nullptr);
  EXPECT_EQ(SDO->N_n, 9);
  EXPECT_EQ(SDO->NodeID[8], 2);
  EXPECT_EQ(SDO->NodeID1[8], 2);
}

// Picking point 0 keeps rows 0 and 1, which leave it, but not row 2, which arrives there; the mask
// then marks 0 and the far ends 1 and 2. With the threshold case, rows 0, 2 and 3 stay, yet point
// 2 is unmarked because its only remaining edge is its own loop.
TEST_F(GraphSegments, PicksAndThresholdChooseEdgesAndPoints) {
  // sparse edges 0->1, 0->2, 1->0, 2->2 (self), 3->1
  PLIV_DSET *d = make_graph(0, 0, {0, 0, 1, 2, 3}, {1, 2, 0, 2, 1});
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  PLIV_DrawDO_UL_Add(G->DisplayUpdates, "SDO_MapColors", 1);
  PLIV_SegmentDO *SDO = PLIV_GDSET_UpdateSegments(d, PLIV_find_Dset_GLDO(d, "G3D", nullptr), nullptr);
  ASSERT_NE(SDO, nullptr);
  if (G->PR == nullptr) G->PR = PLIV_New_Pick_Result(nullptr);
  PLIV_OVERLAYS *cp = G->Overlay;
  const int N_Node = 4;  // view rows are points 0..3
  struct Case {
    const char *what;
    int show_mode, through, picked_point, selection_off;
    std::vector<unsigned char> colored;  // empty: no isColored array
    std::vector<int> rows;
    std::vector<unsigned char> mask;
  };
  const Case cases[] = {
      {"all", 1, 1, -1, 0, {}, {0, 1, 2, 3, 4}, {1, 1, 1, 1}},
      {"threshold", 1, 1, -1, 0, {1, 0, 1, 1, 0}, {0, 2, 3}, {1, 1, 0, 0}},
      {"leaving the pick", 1, 1, 0, 0, {}, {0, 1}, {1, 1, 1, 0}},
      {"points only", 1, 2, 0, 0, {}, {}, {1, 1, 1, 0}},
      {"selection off", 1, 2, 0, 1, {}, {0, 1, 2, 3, 4}, {1, 1, 1, 1}},
      {"hidden", -1, 1, -1, 0, {}, {}, {1, 1, 1, 1}},
      {"self edge marks nothing", 1, 1, 2, 0, {}, {3}, {0, 0, 1, 0}},
  };
  for (const Case &c : cases) {
    cp->ShowMode = c.show_mode;
    cp->Through = c.through;
    G->NodeSelectionOff = static_cast<unsigned char>(c.selection_off);
    // No edge is picked; the pick is given through iAltSel[0] alone, where -1 stands for no point.
    G->PR->datum = -1;
    G->PR->iAltSel[0] = c.picked_point;
    // The array belongs to the graph record and is released with free, so each case allocates its
    // own with malloc. A null pointer means that no threshold applies.
    std::free(G->isColored);
    G->isColored = nullptr;
    if (!c.colored.empty()) {
      G->isColored = static_cast<unsigned char *>(std::malloc(c.colored.size()));
      std::memcpy(G->isColored, c.colored.data(), c.colored.size());
    }
    const PLIV_GSegSelection s = PLIV_GSeg_Select(d, SDO, G, cp, nullptr, N_Node, c.colored.size());
    EXPECT_EQ(s.rows, c.rows) << c.what;
    EXPECT_EQ(s.mask, c.mask) << c.what;
  }
  G->ShowUncon = 1;  // every point drawn: no mask
  EXPECT_TRUE(PLIV_GSeg_Select(d, SDO, G, cp, nullptr, N_Node, 5).mask.empty());
}

}  // namespace
