// The mode menus of the mapping panel and the redraw of the viewers that
// show an object: modes set once, bad items refused, and an object no
// viewer shows needs no redraw and is no failure.
#include "viewer/colour_bar/mapping_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer/colour/colour_plane_controls.h"
#include "viewer/colour_bar/colour_plane_parameters.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"

namespace {

using colour_bar_test::Hemispheres;

TEST(MappingModes, ModesOfTheCurrentPlane) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "modes", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  const struct {
    bool (*set)(void *, int);
    int value;
    bool ok;
    int expected;
    int *field;
  } cases[] = {
      {PLIV_SetLinkMode, 2, true, 2, &P->LinkMode},
      {PLIV_SetLinkMode, 2, true, 2, &P->LinkMode},
      {PLIV_SetLinkMode, 4, true, 4, &P->LinkMode},
      {PLIV_SetLinkMode, 7, false, 4, &P->LinkMode},
      {PLIV_SetCoordBiasMode, 1, true, 1, &P->OptScl->BiasMode},
      {PLIV_SetCoordBiasMode, 9, false, 1, &P->OptScl->BiasMode},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.set(h.L, c.value), c.ok) << c.value;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(*c.field, c.expected) << c.value;
    if (!c.ok && c.value > 0) {
      EXPECT_NE(err.find("Unexpected widget index"), std::string::npos) << err;
    }
  }
  EXPECT_FALSE(PLIV_SetLinkMode(nullptr, 1));
}

// After a menu choice the cross-hair fields show the datum anew: the bias
// menu refreshes the datum fields, the link-mode menu those and the label.
TEST(MappingModes, MenuChoicesRefreshTheCrosshairFields) {
  Hemispheres h;
  ASSERT_NE(Hemispheres::plane(h.L, "fields", {"a"}, 'l'), nullptr);
  static std::string calls;
  PLIV_ColourBarWidgetOpsScope ops_scope;
  PLIV_ColourBarWidgetOps ops = {};
  ops.update_node_field = [](void *) { calls += "n"; };
  ops.update_label_field = [](void *) { calls += "l"; };
  ops_scope.set(ops);
  calls.clear();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_SetCoordBiasMode(h.L, 1));
  EXPECT_EQ(calls, "n");
  calls.clear();
  EXPECT_TRUE(PLIV_SetLinkMode(h.L, 3));
  EXPECT_EQ(calls, "nl");
  calls.clear();
  EXPECT_FALSE(PLIV_SetLinkMode(h.L, 9));  // refused, the fields still refreshed
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, "nl");
}

// A new stacking order is shown in the plane-switch list when that list
// is up, also when the plane did not move; a list not shown is left alone.
TEST(MappingModes, StackingOrderRefreshesTheShownPlaneList) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "order", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(h.L);
  ASSERT_NE(c, nullptr);
  static int refreshed;
  refreshed = 0;
  PLIV_ColourPlaneControlsScope scope;
  scope.set(&PLIV_ColourPlaneControls::refresh_dset_list, [](void *) { ++refreshed; });
  PLIV_ScrolledList *SL = PLIV_AllocateScrolledList("Switch Dset", 0, false, false, nullptr, 0, 0, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(SL, nullptr);
  void *saved = c->ChooserList;
  c->ChooserList = SL;
  static int shell;
  SL->ListShell = reinterpret_cast<PLIV_TableWidget>(&shell);
  testing::internal::CaptureStderr();
  SL->Hidden = 1;
  EXPECT_EQ(PLIV_ColPlane_NewOrder(h.L, nullptr, P->PlaneOrder, 1), 1);
  EXPECT_EQ(refreshed, 0);
  SL->Hidden = 0;
  EXPECT_EQ(PLIV_ColPlane_NewOrder(h.L, nullptr, P->PlaneOrder, 1), 1);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(refreshed, 1);
  SL->ListShell = nullptr;
  c->ChooserList = saved;
  PLIV_FreeScrolledList(SL);
}

TEST(MappingModes, RedrawOfAnObjectNoViewerShows) {
  Hemispheres h;
  ASSERT_NE(h.L, nullptr);
  PLIV_SurfaceViewer *saved = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  testing::internal::CaptureStderr();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(2);
  PLIVg_N_SVv = 2;
  // No viewer shows it: the engine refuses the empty list, and so does the redraw.
  EXPECT_FALSE(PLIV_RedisplayAllShowing(h.L->idcode_str, nullptr, 0));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nothing to do"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to redisplay."), std::string::npos) << err;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_RedisplayAllShowing("no such object", nullptr, 0));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to find object with idcode no such object"), std::string::npos) << err;
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 2);
  PLIVg_SVv = saved;
  PLIVg_N_SVv = saved_n;
}

}  // namespace
