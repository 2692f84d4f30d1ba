// Applying a pick: the picked node becomes the surface's selection and the
// cross hair moves to the picked point, through engine commands queued in
// the order the engine must run them; refusals and the threshold test.
#include "viewer/input/apply_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "surface/link/link_streams.h"
#include "surface/log/engine_command_codes.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/engine/engine.h"
#include "viewer/input/input_events.h"
#include "viewer/input/line_marking.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "surface/objects/mask_objects.h"
#include "viewer/input/tests/scene.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result_lists.h"

namespace {

// What the recording engine handlers saw, in the order they ran.
struct Seen {
  std::vector<int> codes;
  float crosshair[3] = {0, 0, 0};
  int triangle = -1;
  float mask_cen[3] = {0, 0, 0};
  std::string mask_id;
};
Seen g_seen;

// Recording handlers in place of the selection commands of the drawing
// library (its window test runs the real ones): they select the node in the
// focus object and place the cross hair.  A pick sends no message group
// with the node: the real handler would read it.
PLIV_EngineStep record(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *) {
  g_seen.codes.push_back(ED->CommandCode);
  switch (ED->CommandCode) {
    case SE_SetSelectedNode:
      if (PLIVg_DOv[sv->Focus_DO_ID].ObjectType == SO_type)
        static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[sv->Focus_DO_ID].OP)->SelectedNode = ED->i;
      EXPECT_EQ(ED->ngr, nullptr);
      break;
    case SE_SetSelectedFaceSet:
      g_seen.triangle = ED->i;
      break;
    case SE_SetCrossHair:
      for (int k = 0; k < 3; ++k) g_seen.crosshair[k] = ED->fv3[k];
      break;
    case SE_SetOrnuMask:
      for (int k = 0; k < 3; ++k) g_seen.mask_cen[k] = ED->fv3[k];
      g_seen.mask_id = ED->s;
      break;
    default:
      break;
  }
  return PLIV_ENGINE_NEXT;
}

class ApplyPick : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = Seen{};
    for (int code : kCodes) handlers_.set(&PLIV_EngineHandlers::by_code, code, record);
  }
  void TearDown() override {
    PLIV_link_fields()->Connected[8] = 0;
    PLIV_ReleaseLineIntersectRecords();
  }
  // Picks along -x through (., 0.3, 0.2) and returns the pick result.
  PLIV_PICK_RESULT *pick(input_test::Scene &s, int skip_same_datum) {
    const double p0[3] = {100, 3, 2}, p1[3] = {99, 3, 2};
    s.line(p0, p1);
    PLIV_SurfaceObject *SO = nullptr;
    EXPECT_EQ(PLIV_ComputeLineSurfaceIntersect(&s.sv(), s.dov.data(), skip_same_datum, &SO), 1);
    return PLIV_Get_From_PickResult_List(&s.sv(), SO, nullptr);
  }
  static constexpr int kCodes[] = {SE_SetCrossHair,    SE_SetSelectedNode, SE_SetSelectedFaceSet,
                                   SE_SetOrnuCrossHair, SE_BindCrossHair,  SE_LockCrossHair,
                                   SE_SetOrnuMask};
  PLIV_EngineHandlersScope handlers_;
};

TEST_F(ApplyPick, PickedNodeIsSelectedAndTheCrossHairMoves) {
  input_test::Scene s;
  const int iSO = s.sphere(10.0f, 6);
  PLIV_SurfaceObject *SO = s.surfaces[0];
  ASSERT_TRUE(PLIV_AddSurfSaux(SO));
  PLIV_PICK_RESULT *PR = pick(s, 1);
  ASSERT_NE(PR, nullptr);
  const int node = static_cast<int>(PR->datum), tri = static_cast<int>(PR->iAltSel[0]);
  const float x = PR->pick_xyz[0];
  testing::internal::CaptureStdout();
  EXPECT_EQ(PLIV_Apply_PR(&s.sv(), &PR), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(PR, nullptr);  // the surface keeps the record
  EXPECT_EQ(SO->SelectedNode, node);
  EXPECT_EQ(g_seen.triangle, tri);
  EXPECT_FLOAT_EQ(g_seen.crosshair[0], x);
  EXPECT_FLOAT_EQ(g_seen.crosshair[1], 3.0f);
  EXPECT_EQ(s.sv().Focus_DO_ID, iSO);
  EXPECT_NE(out.find("Closest Node " + std::to_string(node)), std::string::npos) << out;
  EXPECT_EQ(g_seen.codes, (std::vector<int>{SE_BindCrossHair, SE_SetCrossHair, SE_SetSelectedFaceSet,
                                            SE_SetSelectedNode, SE_LockCrossHair}));

  // The same node again with skip_same_datum: no new selection, the cross
  // hair still moves, is bound and locked; a viewer link adds the volume
  // viewer's cross hair to the first run.
  PLIV_link_fields()->Connected[8] = 1;
  g_seen.codes.clear();
  PR = pick(s, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(PLIV_Apply_PR(&s.sv(), &PR), 1);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_seen.codes, (std::vector<int>{SE_BindCrossHair, SE_SetCrossHair, SE_SetSelectedFaceSet,
                                            SE_SetOrnuCrossHair, SE_LockCrossHair}));
}

// In mask manipulation mode the held mask moves to the picked node, the
// mask counter steps, and with developer mode the volume viewer hears of the
// mask after its cross hair; the open controller of the picked surface is
// refreshed.
TEST_F(ApplyPick, MaskManipulationMovesTheHeldMaskAndTellsTheVolumeViewer) {
  input_test::Scene s;
  s.sphere(10.0f, 6);
  PLIV_SurfaceObject *SO = s.surfaces[0];
  ASSERT_TRUE(PLIV_AddSurfSaux(SO));
  PLIV_CommonFields *saved_cf = PLIVg_CF;
  testing::internal::CaptureStderr();
  PLIVg_CF = PLIV_Create_CommonFields();
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(PLIVg_CF->X, nullptr);
  PLIV_MaskDO *mdo = PLIV_Alloc_MaskDO(1, "msk0", "msk0", nullptr, 1);
  ASSERT_NE(mdo, nullptr);
  ASSERT_TRUE(PLIV_Set_MaskDO_Type(mdo, "box"));
  // The surface's controller, with a window on the screen.
  PLIV_X_SurfCont *cont = PLIV_CreateSurfContStruct(SO->idcode_str, SO_type);
  SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(cont);
  int shell = 0;
  cont->TLS = reinterpret_cast<PLIV_Widget>(&shell);  // never dereferenced headless
  s.add_object(mdo, MASK_type);
  s.sv().MouseMode = 2;
  s.sv().MouseMode_ado_idcode_str = strdup(mdo->idcode_str);
  PLIVg_CF->DeveloperMode = 1;
  PLIV_link_fields()->Connected[8] = 1;
  std::vector<void *> refreshed;
  static std::vector<void *> *sink;
  sink = &refreshed;
  PLIV_PointerInputHooksScope hooks;
  hooks.set(&PLIV_PointerInputHooks::init_controller_params, [](void *ado) { sink->push_back(ado); });
  PLIV_ControllerWindowQueriesScope windows;
  windows.set(&PLIV_ControllerWindowQueries::controller_on_screen, [](const PLIV_X_SurfCont *) { return true; });

  PLIV_PICK_RESULT *PR = pick(s, 0);
  ASSERT_NE(PR, nullptr);
  const float *node = SO->NodeList + SO->NodeDim * PR->datum;
  const float at[3] = {node[0], node[1], node[2]};
  const int before = PLIVg_CF->X->MaskChangeCount;
  testing::internal::CaptureStdout();
  EXPECT_EQ(PLIV_Apply_PR(&s.sv(), &PR), 1);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(PLIVg_CF->X->MaskChangeCount, before + 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(mdo->cen[k], at[k]) << k;
    EXPECT_FLOAT_EQ(g_seen.mask_cen[k], at[k]) << k;
  }
  EXPECT_EQ(g_seen.mask_id, mdo->idcode_str);
  EXPECT_EQ(g_seen.codes, (std::vector<int>{SE_BindCrossHair, SE_SetCrossHair, SE_SetSelectedFaceSet,
                                            SE_SetSelectedNode, SE_SetOrnuCrossHair, SE_SetOrnuMask,
                                            SE_LockCrossHair}));
  EXPECT_EQ(refreshed, (std::vector<void *>{SO}));

  // Without developer mode the mask still moves, but nothing is sent.
  PLIVg_CF->DeveloperMode = 0;
  g_seen.codes.clear();
  PR = pick(s, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(PLIV_Apply_PR(&s.sv(), &PR), 1);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(PLIVg_CF->X->MaskChangeCount, before + 2);
  EXPECT_EQ(std::count(g_seen.codes.begin(), g_seen.codes.end(), SE_SetOrnuMask), 0);
  s.sv().MouseMode = 0;
  PLIV_free_MaskDO(mdo);
  cont->TLS = nullptr;
  SO->SurfCont = nullptr;
  PLIV_FreeSurfContStruct(cont);
  PLIV_Free_CommonFields(PLIVg_CF);
  PLIVg_CF = saved_cf;
}

// The single-step form: the nearest surface pick applied at once.
TEST_F(ApplyPick, MarkingTheLineAppliesTheNearestSurfacePick) {
  input_test::Scene s;
  s.sphere(10.0f, 6);
  PLIV_SurfaceObject *SO = s.surfaces[0];
  ASSERT_TRUE(PLIV_AddSurfSaux(SO));
  const double p0[3] = {100, 3, 2}, p1[3] = {99, 3, 2};
  s.line(p0, p1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MarkLineSurfaceIntersect(&s.sv(), s.dov.data(), 0), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Do not call me anymore"), std::string::npos);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_GE(SO->SelectedNode, 0);
  EXPECT_GT(g_seen.crosshair[0], 9.0f);
  EXPECT_EQ(s.sv().SelAdoList->size, 0);
  const double q0[3] = {100, 40, 2}, q1[3] = {99, 40, 2};
  s.line(q0, q1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_MarkLineSurfaceIntersect(&s.sv(), s.dov.data(), 0), 0);
  EXPECT_EQ(PLIV_MarkLineMaskIntersect(&s.sv(), s.dov.data(), 0), 0);
  (void)testing::internal::GetCapturedStderr();
}

TEST_F(ApplyPick, RefusedPicks) {
  input_test::Scene s;
  s.sphere(10.0f, 4);
  PLIV_SurfaceObject *SO = s.surfaces[0];
  // Clipping-plane identification squares cannot be selected.
  free(SO->Label);
  SO->Label = strdup("clippingPlaneIdentificationSquare_3");
  PLIV_PICK_RESULT *PR = pick(s, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Apply_PR(&s.sv(), &PR), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Clipping plane identification squares may not be selected."),
            std::string::npos);
  EXPECT_NE(PR, nullptr);  // not stored: still the caller's
  EXPECT_TRUE(g_seen.codes.empty());
  // Each viewer keeps the id code of its own last pick, also of a refused
  // one: a pick in this viewer leaves another viewer's alone.
  ASSERT_NE(s.sv().LastSelIdcode, nullptr);
  EXPECT_STREQ(s.sv().LastSelIdcode, SO->idcode_str);
  testing::internal::CaptureStderr();
  PLIV_SurfaceViewer *other = PLIV_Alloc_SurfaceViewer_Struct(1);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(other->LastSelIdcode, nullptr);
  // A pick of an object that is gone.
  free(PR->ado_idcode_str);
  PR->ado_idcode_str = strdup("no such object");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Apply_PR(&s.sv(), &PR), -1);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_STREQ(s.sv().LastSelIdcode, "no such object");
  EXPECT_EQ(other->LastSelIdcode, nullptr);
  PLIV_Free_SurfaceViewer_Struct_Vect(other, 1);
  PLIV_free_PickResult(PR);
  PLIV_PICK_RESULT *none = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Apply_PR(&s.sv(), &none), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL input"), std::string::npos) << err;
  EXPECT_NE(err.find("PR application"), std::string::npos) << err;
}

// A sweep (button-3 drag) is limited to the kind of its own viewer's last
// pick: a mask picked in one viewer leaves a sweep over a surface in
// another viewer, which has picked nothing yet, free to pick the surface.
TEST_F(ApplyPick, ASweepReadsTheKindOfItsOwnViewersLastPick) {
  input_test::Scene s;
  s.sphere(10.0f, 4);
  PLIV_SurfaceObject *SO = s.surfaces[0];
  PLIV_MaskDO *mdo = PLIV_Alloc_MaskDO(1, "msk0", "msk0", nullptr, 1);
  ASSERT_NE(mdo, nullptr);
  ASSERT_TRUE(PLIV_Set_MaskDO_Type(mdo, "box"));
  s.add_object(mdo, MASK_type);
  // The first viewer's last pick is of the mask.
  PLIV_PICK_RESULT *PR = pick(s, 0);
  ASSERT_NE(PR, nullptr);
  free(PR->ado_idcode_str);
  PR->ado_idcode_str = strdup(mdo->idcode_str);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  (void)PLIV_Apply_PR(&s.sv(), &PR);
  (void)testing::internal::GetCapturedStdout();
  (void)testing::internal::GetCapturedStderr();
  PLIV_free_PickResult(PR);
  ASSERT_STREQ(s.sv().LastSelIdcode, mdo->idcode_str);
  g_seen = Seen{};

  // The second viewer shows the sphere; its sweep's line crosses it.
  testing::internal::CaptureStderr();
  PLIV_SurfaceViewer *other = PLIV_Alloc_SurfaceViewer_Struct(1);
  (void)testing::internal::GetCapturedStderr();
  std::free(other->CurGroupName);
  other->CurGroupName = strdup("grp");
  other->RegistDO[0].iDO = 0;
  std::strncpy(other->RegistDO[0].idcode_str, SO->idcode_str, PLIV_DO_REF_IDCODE_LENGTH - 1);
  other->N_DO = 1;
  other->Focus_DO_ID = 0;
  PLIV_PointerInputHooksScope hooks;
  hooks.set(&PLIV_PointerInputHooks::selection_line, [](PLIV_SurfaceViewer *sv, int, int) {
    const double p0[3] = {100, 3, 2}, p1[3] = {99, 3, 2};
    for (int k = 0; k < 3; ++k) sv->Pick0[k] = p0[k], sv->Pick1[k] = p1[k];
    return true;
  });
  PLIV_ResetPointerState();
  PLIV_InputEvent e{};
  e.type = PLIV_MotionEvent;
  e.state = PLIV_Button3Mask;
  e.x = 10;
  e.y = 10;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  PLIV_PointerEvent(other, &e);
  (void)testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // The sweep's selection holds the sphere's pick (the applying of it is the
  // drawing library's, which its window tests run).
  PLIV_PICK_RESULT *swept = PLIV_Get_From_PickResult_List(other, SO, nullptr);
  EXPECT_NE(swept, nullptr) << err;
  PLIV_free_PickResult(swept);
  PLIV_Free_SurfaceViewer_Struct_Vect(other, 1);
  PLIV_free_MaskDO(mdo);
}

TEST(ValMeetsThresh, Modes) {
  struct Case {
    int mode;
    double t0, t1;
    float val;
    bool pass;
  };
  const Case cases[] = {
      {1, 2, 0, 2.0f, true},   {1, 2, 0, 1.5f, false}, {2, 2, 0, -3.0f, true}, {2, 2, 0, 2.0f, true},
      {2, 2, 0, -1.9f, false}, {3, 1, 4, 0.5f, true},  {3, 1, 4, 4.5f, true},  {3, 1, 4, 1.0f, false},
      {3, 1, 4, 4.0f, false},  {4, 1, 4, 1.0f, true},  {4, 1, 4, 4.0f, true},  {4, 1, 4, 0.99f, false},
      {0, 1, 4, -100.0f, true}, {7, 1, 4, -100.0f, true},
  };
  for (const auto &c : cases) {
    const double range[2] = {c.t0, c.t1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Val_Meets_Thresh(c.val, range, c.mode), c.pass) << "mode " << c.mode << " value " << c.val;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Bad thresh mode 7") != std::string::npos, c.mode == 7);
  }
}

}  // namespace
