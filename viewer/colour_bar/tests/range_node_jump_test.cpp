// A node cell of the data-range table moves every viewer that shows the
// object, with a window and not shaded, to the node; a viewer focused on
// another object takes this one as its focus first.
#include "viewer/colour_bar/range_node_jump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "surface/log/engine_command_codes.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "viewer/colour_panel/crosshair_jumps.h"
#include "viewer/engine/engine.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/wiring/typed_jump_wiring.h"

namespace {

std::vector<std::pair<int, int>> g_selected;  // (viewer, node)
int g_refreshed = 0;

PLIV_EngineStep record(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *) {
  if (ED->CommandCode == SE_SetSelectedNode) g_selected.emplace_back(static_cast<int>(sv - PLIVg_SVv), ED->i);
  return PLIV_ENGINE_NEXT;
}

TEST(RangeTableJump, ViewersShowingTheObjectJumpToTheNode) {
  // Four viewers: 0 focused on the surface, 1 showing it with another
  // focus, 2 shaded, 3 without a window; the surface A and another B.
  testing::internal::CaptureStderr();
  PLIV_SurfaceViewer *svv = PLIV_Alloc_SurfaceViewer_Struct(4);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(svv, nullptr);
  std::vector<PLIV_DO> dov(PLIV_MAX_DISPLAYABLE_OBJECTS);
  PLIV_DO *saved_dov = PLIVg_DOv;
  const int saved_n = PLIVg_N_DOv, saved_nsv = PLIVg_N_SVv;
  PLIV_SurfaceViewer *saved_svv = PLIVg_SVv;
  PLIVg_DOv = dov.data();
  PLIVg_N_DOv = 0;
  PLIVg_SVv = svv;
  PLIVg_N_SVv = 4;
  PLIV_SurfaceObject *A = PLIV_Bexalite(50.0f, 1, nullptr, "y", 1), *B = PLIV_Bexalite(80.0f, 2, nullptr, "y", 1);
  ASSERT_NE(A, nullptr);
  ASSERT_NE(B, nullptr);
  for (PLIV_SurfaceObject *SO : {A, B}) {
    std::free(SO->Group);
    SO->Group = strdup("grp");
    dov[PLIVg_N_DOv++] = {SO, SO_type, PLIV_LOCAL};
  }
  static int window = 0;
  for (int v = 0; v < 4; ++v) {
    PLIV_SurfaceViewer &sv = svv[v];
    std::free(sv.CurGroupName);
    sv.CurGroupName = strdup("grp");
    for (int i = 0; i < 2; ++i) {
      sv.RegistDO[sv.N_DO].iDO = i;
      std::strncpy(sv.RegistDO[sv.N_DO].idcode_str, static_cast<PLIV_SurfaceObject *>(dov[i].OP)->idcode_str,
                   PLIV_DO_REF_IDCODE_LENGTH - 1);
      ++sv.N_DO;
    }
    sv.Focus_DO_ID = v == 0 ? 0 : 1;
    sv.X->TOPLEVEL = v == 3 ? nullptr : reinterpret_cast<PLIV_Widget>(&window);  // never used as a widget here
    sv.Open = v == 3 ? 0 : 1;  // an open viewer has its window up
  }
  svv[2].isShaded = 1;

  // The keys' answers, as the viewer's start-up installs them.
  PLIV_TypedJumpAnswersScope answers;
  PLIV_install_typed_jump_wiring();
  std::optional<PLIV_EngineHandlersScope> handlers(std::in_place);
  handlers->set(&PLIV_EngineHandlers::by_code, SE_SetSelectedNode, record);
  g_selected.clear();
  g_refreshed = 0;
  testing::internal::CaptureStderr();
  const int n = PLIV_RangeTableJump(A, "7", [](void *) { ++g_refreshed; });
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(n, 2);
  EXPECT_EQ(g_selected, (std::vector<std::pair<int, int>>{{0, 7}, {1, 7}}));
  EXPECT_EQ(svv[1].Focus_DO_ID, 0);  // took the surface as its focus
  EXPECT_EQ(svv[2].Focus_DO_ID, 1);  // the shaded viewer is left alone
  EXPECT_EQ(g_refreshed, 1);
  EXPECT_EQ(PLIV_RangeTableJump(nullptr, "7", nullptr), 0);
  handlers.reset();

  for (int v = 0; v < 4; ++v) {
    svv[v].X->TOPLEVEL = nullptr;
    svv[v].Open = 0;
  }
  PLIVg_DOv = saved_dov;
  PLIVg_N_DOv = saved_n;
  PLIVg_SVv = saved_svv;
  PLIVg_N_SVv = saved_nsv;
  PLIV_Free_SurfaceViewer_Struct_Vect(svv, 4);
  PLIV_Free_Surface_Object(A);
  PLIV_Free_Surface_Object(B);
}

}  // namespace
