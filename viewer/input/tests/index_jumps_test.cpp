// Typed text to engine commands: clipping planes by label and equation,
// and jumps of the cross hair to a typed node (which must be a node of
// the surface), tract point or voxel.
#include "viewer/input/index_jumps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/datasets/graph_datasets.h"
#include "surface/log/engine_command_codes.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/engine/engine.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/input/tests/scene.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/tests/grid_volume.h"
#include "viewer/records/graph_matrix.h"
#include "viewer/records/pick_result.h"
#include "viewer/viewer_startup.h"

namespace {

// What one jump caused, as gathered by record() and bell(). The -1 and empty defaults mean that no
// such command arrived, so a fresh Seen has to be assigned before each case or the results of the
// case before would leak in.
struct Seen {
  std::vector<int> codes;
  std::vector<float> eq;
  std::string label;
  int type = -1;
  float crosshair[3] = {0, 0, 0};
  int bells = 0;
  int selected = -1;
  // First four integers sent along with the selection; their meaning depends on the kind of
  // object, and the tract and voxel tests each compare them whole.
  std::vector<int> iv15;
};
// Global because the handlers and the bell hook are plain functions, with no argument through
// which the fixture could reach them.
Seen g_seen;

// Put in place of the viewer's handlers for the codes in kCodes, so a jump's commands are noted in
// order of arrival, not carried out.
PLIV_EngineStep record(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *) {
  g_seen.codes.push_back(ED->CommandCode);
  if (ED->CommandCode == SE_SetClip) {
    g_seen.eq.assign(ED->fv15, ED->fv15 + 4);
    g_seen.label = ED->s;
    g_seen.type = ED->i;
  } else if (ED->CommandCode == SE_SetSelectedNode) {
    g_seen.selected = ED->i;
    g_seen.iv15.assign(ED->iv15, ED->iv15 + 4);
    // JumpToANode reads the choice back from the surface, so it is written here. The type check
    // matters: the tract, voxel and graph tests use this handler too, and there the cast would be
    // wrong.
    if (sv->Focus_DO_ID >= 0 && PLIVg_DOv[sv->Focus_DO_ID].ObjectType == SO_type)
      static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[sv->Focus_DO_ID].OP)->SelectedNode = ED->i;
  } else if (ED->CommandCode == SE_SetCrossHair) {
    for (int k = 0; k < 3; ++k) g_seen.crosshair[k] = ED->fv3[k];
  }
  return PLIV_ENGINE_NEXT;
}
void bell(PLIV_SurfaceViewer *) { ++g_seen.bells; }

class TypedText : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = Seen{};
    for (int k = 0; k < 5; ++k) handlers_.set(&PLIV_EngineHandlers::by_code, kCodes[k], record);
    scope_.set(&PLIV_PointerInputHooks::bell, bell);
  }
  // The loop in SetUp() runs over exactly these five entries, so its bound has to change with the
  // list. Codes outside it never reach record(), and an empty g_seen.codes speaks for these five
  // alone.
  static constexpr int kCodes[] = {SE_SetClip, SE_SetSelectedNode, SE_SetCrossHair, SE_BindCrossHair,
                                   SE_LockCrossHair};
  PLIV_EngineHandlersScope handlers_;
  PLIV_PointerInputHooksScope scope_;
};

TEST_F(TypedText, JumpToANode) {
  input_test::Scene s;
  const int i = s.sphere(10.0f, 4);
  PLIV_SurfaceObject *SO = s.surfaces[0];
  s.sv().Focus_DO_ID = i;
  struct Case {
    const char *text;
    int node;  // -1: refused with the bell
  };
  // Named strings, not temporaries, because the cases keep their c_str() pointers until the loop
  // ends.
  const std::string last = std::to_string(SO->N_Node - 1), past = std::to_string(SO->N_Node);
  // Valid nodes run from 0 to N_Node - 1, so both sides of the upper limit are tried. Two numbers,
  // no number, and values too large for an int, such as 1e30, must be refused as well.
  const std::vector<Case> cases = {{"12", 12},  {last.c_str(), SO->N_Node - 1}, {past.c_str(), -1},
                                   {"-3", -1},  {"1 2", -1},                    {"", -1},
                                   {"100000000", -1}, {"1e30", -1}, {"-1e30", -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    g_seen = Seen{};
    // Set to an impossible node so that a refused jump can be seen to have left the selection
    // alone.
    SO->SelectedNode = -1;
    char text[64];
    std::strcpy(text, c.text);
    PLIV_JumpIndex_SO(text, &s.sv(), SO);
    if (c.node < 0) {
      EXPECT_EQ(g_seen.bells, 1);
      EXPECT_TRUE(g_seen.codes.empty());
      EXPECT_EQ(SO->SelectedNode, -1);
      continue;
    }
    EXPECT_EQ(g_seen.bells, 0);
    EXPECT_EQ(SO->SelectedNode, c.node);
    // Coordinates lie as x, y, z per node: node 12 is read from NodeList entries 36 to 38.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(g_seen.crosshair[k], SO->NodeList[3 * c.node + k]);
    // Comparing whole vectors fixes the order as well as the set: the cross hair is bound, then
    // moved, then the node is selected, and the lock comes last.
    EXPECT_EQ(g_seen.codes,
              (std::vector<int>{SE_BindCrossHair, SE_SetCrossHair, SE_SetSelectedNode, SE_LockCrossHair}));
  }
}

TEST_F(TypedText, JumpToATractPoint) {
  input_test::Scene s;
  // Three points per tract, as flat x, y, z triples; the size handed on for each tract is
  // therefore 9, the number of floats, not 3.
  std::vector<std::vector<float>> pts = {{0, 0, 0, 10, 0, 0, 20, 0, 0}, {0, 20, 0, 20, 20, 0, 40, 20, 0}};
  std::vector<VANDREL_TRACT> tracts(2);
  for (int i = 0; i < 2; ++i) tracts[i] = {i, static_cast<int>(pts[i].size()), pts[i].data()};
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 2, tracts.data());
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, 0, -1, nullptr, "0<->1");
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "net", "parent");
  (void)testing::internal::GetCapturedStderr();
  s.sv().Focus_DO_ID = s.add_object(TDO, TRACT_type);
  struct Case {
    const char *text;
    int point;  // network-wide; -1 refused
    // Bundle, tract, point within the tract, and a last number that equals the tract in both
    // accepted selections.
    std::vector<int> btpT;
    float x, y;
  };
  // A triple is bundle, tract, point and a single number counts through the network: with three
  // points per tract, "0 1 1" is 3 + 1 = 4, the same point as "4". Six points make 99 too large,
  // there is no tract 5, and two numbers fit neither form.
  const std::vector<Case> cases = {
      {"0 1 1", 4, {0, 1, 1, 1}, 20, 20}, {"4", 4, {0, 1, 1, 1}, 20, 20}, {"2", 2, {0, 0, 2, 0}, 20, 0},
      {"0 5 0", -1, {}, 0, 0},           {"99", -1, {}, 0, 0},           {"1 2", -1, {}, 0, 0},
      {"1e30", -1, {}, 0, 0},            {"0 1e30 0", -1, {}, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    g_seen = Seen{};
    char text[32];
    std::strcpy(text, c.text);
    testing::internal::CaptureStderr();
    PLIV_JumpIndex_TDO(text, &s.sv(), TDO);
    (void)testing::internal::GetCapturedStderr();
    if (c.point < 0) {
      // At least one bell, where the other jump tests ask for an exact count.
      EXPECT_GE(g_seen.bells, 1);
      EXPECT_TRUE(g_seen.codes.empty());
      continue;
    }
    EXPECT_EQ(g_seen.selected, c.point);
    EXPECT_EQ(g_seen.iv15, c.btpT);
    EXPECT_FLOAT_EQ(g_seen.crosshair[0], c.x);
    EXPECT_FLOAT_EQ(g_seen.crosshair[1], c.y);
  }
  PLIV_free_TractDO(TDO);
}

// Voxel jumps on a 10 x 20 x 30 grid of 6000 rows, voxel (i, j, k) at
// (i, 2 j, 3 k).
TEST_F(TypedText, JumpToAVoxel) {
  ASSERT_TRUE(PLIV_viewer_startup());
  {
    // The inner block ends the scene's life before PLIV_viewer_shutdown() runs.
    input_test::Scene s;
    const float I2X[4][4] = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}};
    PLIV_VolumeObject *VO = grid_volume("voxels", 10, 20, 30, I2X);
    ASSERT_NE(VO, nullptr);
    ASSERT_NE(VO->Saux, nullptr);
    s.sv().Focus_DO_ID = s.add_object(VO, VO_type);
    // The current selection, which an outside triple falls back to.
    PLIV_PICK_RESULT *PR = PLIV_New_Pick_Result(nullptr);
    PR->primitive = strdup("voxel");
    PR->datum = 7;
    ASSERT_TRUE(PLIV_ADO_StorePickResult(VO, &PR));
    struct Case {
      const char *text;
      int voxel;  // -1: refused with the bell
      int bells;
      std::vector<int> ijkn;
    };
    // Rows count i fastest, then j, then k: (3, 4, 5) is 3 + 4 * 10 + 5 * 200 = 1043, and 5999 is
    // the far corner (9, 19, 29). A single number out of range is refused outright, while a triple
    // out of range, such as i = 10, rings the bell and still jumps to the stored voxel 7.
    const std::vector<Case> cases = {
        {"3 4 5", 1043, 0, {3, 4, 5, 1043}}, {"1043", 1043, 0, {3, 4, 5, 1043}}, {"5999", 5999, 0, {9, 19, 29, 5999}},
        {"6000", -1, 1, {}},                 {"10 0 0", 7, 1, {7, 0, 0, 7}},     {"1 2", -1, 1, {}},
        {"1e30", -1, 1, {}},                 {"0 1e30 0", 7, 1, {7, 0, 0, 7}},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.text);
      g_seen = Seen{};
      char text[32];
      std::strcpy(text, c.text);
      PLIV_JumpIndex_VO(text, &s.sv(), VO);
      EXPECT_EQ(g_seen.bells, c.bells);
      // Decided by the voxel and not by the bell, since the fallback cases ring once and yet send
      // their commands.
      if (c.voxel < 0) {
        EXPECT_TRUE(g_seen.codes.empty());
        continue;
      }
      EXPECT_EQ(g_seen.selected, c.voxel);
      EXPECT_EQ(g_seen.iv15, c.ijkn);
      EXPECT_FLOAT_EQ(g_seen.crosshair[0], static_cast<float>(c.ijkn[0]));
      EXPECT_FLOAT_EQ(g_seen.crosshair[1], 2.0f * c.ijkn[1]);
      EXPECT_FLOAT_EQ(g_seen.crosshair[2], 3.0f * c.ijkn[2]);
    }
    testing::internal::CaptureStderr();
    PLIV_FreeVolumeObject(VO);
    (void)testing::internal::GetCapturedStderr();
  }
  PLIV_viewer_shutdown();
}

// Graph point jumps, in space and on the matrix: three points at
// (0, 0, 0), (10, 0, 0) and (0, 20, 0).
TEST_F(TypedText, JumpToAGraphPoint) {
  ASSERT_TRUE(PLIV_viewer_startup());
  {
    input_test::Scene s;
    PLIV_DSET *d = graph_fixture::make_graph(3, 2);
    ASSERT_NE(d, nullptr);
    int I[3] = {0, 1, 2};
    const float X[3] = {0, 10, 0}, Y[3] = {0, 0, 20}, Z[3] = {0, 0, 0};
    ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 3), nullptr);
    ASSERT_NE(PLIV_GDSET_FrameSO(d), nullptr);
    float band[27];
    // Column -1 asks for the band position of row point 2 instead of a cell; the first x and y are
    // what the matrix cases expect.
    ASSERT_EQ(PLIV_GDSET_edgeij_to_GMATRIX_XYZ(d, 2, -1, band, 0), 1);
    struct Case {
      const char *text, *variant;
      int point;  // -1: refused with the bell
      float x, y;
    };
    // Points are 0 to 2, so 3 is refused in both drawings. Without a variant the jump lands where
    // "GMATRIX" does.
    const std::vector<Case> cases = {
        {"1", "G3D", 1, 10, 0},          {"2", "G3D", 2, 0, 20},   {"3", "G3D", -1, 0, 0},
        {"-1", "G3D", -1, 0, 0},         {"1 2", "G3D", -1, 0, 0}, {"2", "GMATRIX", 2, band[0], band[1]},
        {"2", nullptr, 2, band[0], band[1]}, {"3", "GMATRIX", -1, 0, 0},
    };
    for (const auto &c : cases) {
      // A null variant needs a substitute here, as appending a null pointer to a std::string is
      // undefined.
      SCOPED_TRACE(std::string(c.text) + " in " + (c.variant ? c.variant : "(none)"));
      g_seen = Seen{};
      char text[32];
      std::strcpy(text, c.text);
      testing::internal::CaptureStderr();
      PLIV_JumpIndex_GDSET(text, &s.sv(), d, c.variant);
      (void)testing::internal::GetCapturedStderr();
      if (c.point < 0) {
        EXPECT_EQ(g_seen.bells, 1);
        EXPECT_TRUE(g_seen.codes.empty());
        continue;
      }
      EXPECT_EQ(g_seen.bells, 0);
      EXPECT_EQ(g_seen.selected, c.point);
      EXPECT_FLOAT_EQ(g_seen.crosshair[0], c.x);
      EXPECT_FLOAT_EQ(g_seen.crosshair[1], c.y);
    }
  }
  graph_fixture::release_planes();
  PLIV_viewer_shutdown();
}

}  // namespace
