// Choosing the current plane from the switch-dataset list makes the twin's
// matching plane current (not the plane at the same list position), and
// the show-one-foreground setting follows on both hemispheres.
#include "viewer_gl/colour_panel/plane_show_controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/viewer.h"
#include "viewer_gl/colour_panel/colour_bar_ops.h"
#include "viewer_gl/render/pick_buffer.h"

namespace {

using colour_bar_test::Hemispheres;

// Controllers count as opened while it is set.
struct OpenControllers {
  PLIV_ControllerWindowQueriesScope scope;
  OpenControllers() {
    scope.set(&PLIV_ControllerWindowQueries::controller_on_screen, [](const PLIV_X_SurfCont *) { return true; });
  }
};

TEST(PlaneShowControls, ListChoiceMakesTheTwinsMatchingPlaneCurrent) {
  OpenControllers open;
  Hemispheres h;
  // the right hemisphere's planes stand in another order
  PLIV_OVERLAYS *Br = Hemispheres::plane(h.R, "beta", {"a"}, 'r');
  PLIV_OVERLAYS *Ar = Hemispheres::plane(h.R, "alpha", {"a"}, 'r');
  PLIV_OVERLAYS *Al = Hemispheres::plane(h.L, "alpha", {"a"}, 'l');
  PLIV_OVERLAYS *Bl = Hemispheres::plane(h.L, "beta", {"a"}, 'l');
  ASSERT_TRUE(Ar && Br && Al && Bl);
  PLIV_ScrolledList *L = PLIV_AllocateScrolledList("Switch Dset", 1, true, false, nullptr, 0, 0, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(L, nullptr);
  L->Entries = PLIV_CreateAssembleListStruct();
  static char a[] = "alpha", b[] = "beta";
  char *texts[] = {a, b};
  L->Entries->N_Entries = 2;
  L->Entries->Entries = static_cast<char **>(calloc(2, sizeof(char *)));
  L->Entries->Objects = static_cast<void **>(calloc(2, sizeof(void *)));
  for (int i = 0; i < 2; ++i) L->Entries->Entries[i] = strdup(texts[i]);
  L->Entries->Objects[0] = Al;
  L->Entries->Objects[1] = Bl;
  const struct {
    int k;
    PLIV_OVERLAYS *left, *right;
  } cases[] = {{0, Al, Ar}, {1, Bl, Br}, {5, Bl, Br}};  // outside the list: nothing chosen, still a success
  // Both hemispheres' linked controllers are brought up to date.
  static std::vector<void *> updated;
  PLIV_ColourBarWidgetOps ops = PLIV_colour_bar_widget_ops();
  ops.update_linked_controllers = [](void *ado) { updated.push_back(ado); };
  PLIV_ColourBarWidgetOpsScope ops_scope;
  ops_scope.set(ops);
  for (const auto &c : cases) {
    updated.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SelectSwitchColPlane(h.L, L, c.k, 1), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(PLIV_ADO_CurColPlane(h.L), c.left) << c.k;
    EXPECT_EQ(PLIV_ADO_CurColPlane(h.R), c.right) << c.k;
    EXPECT_EQ(L->Hidden, 1);
    if (c.k < 2) {
      EXPECT_EQ(updated, (std::vector<void *>{h.L, h.R})) << c.k;
    }
  }
  EXPECT_EQ(PLIV_SelectSwitchColPlane(h.L, nullptr, 0, 0), 0);
  PLIV_FreeScrolledList(L);
}

TEST(PlaneShowControls, ShowOneForegroundOnBothHemispheres) {
  Hemispheres h;
  PLIV_OVERLAYS *Al = Hemispheres::plane(h.L, "one", {"a"}, 'l');
  PLIV_OVERLAYS *Ar = Hemispheres::plane(h.R, "one", {"a"}, 'r');
  ASSERT_TRUE(Al && Ar);
  PLIV_X_SurfCont *KL = PLIV_ADO_Cont(h.L), *KR = PLIV_ADO_Cont(h.R);
  KL->ShowOneOnly = KR->ShowOneOnly = 0;
  EXPECT_EQ(PLIV_ColPlaneShowOneFore_Set(h.L, 1), 0);  // never opened: refused
  EXPECT_EQ(KL->ShowOneOnly, 0);
  OpenControllers open;
  static char shell[] = "shell";  // stands for the controllers' top-level widgets
  KL->TLS = KR->TLS = reinterpret_cast<PLIV_Widget>(shell);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ColPlaneShowOneFore_Set(h.L, 1), 1);
  EXPECT_EQ(PLIV_ColPlaneShowOneFore_Set(h.L, 1), 1);  // the same state: nothing to do
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(KL->ShowOneOnly, 1);
  EXPECT_EQ(KR->ShowOneOnly, 1);
  // the twin showing another plane: refused after the first surface changed
  PLIV_OVERLAYS *other = Hemispheres::plane(h.R, "other", {"a"}, 'q');
  ASSERT_NE(other, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ColPlaneShowOneFore_Set(h.L, 0), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Don't have contralateral as cur colplane"), std::string::npos) << err;
  EXPECT_EQ(KL->ShowOneOnly, 0);
  EXPECT_EQ(KR->ShowOneOnly, 1);
  KL->TLS = KR->TLS = nullptr;
}

}  // namespace

namespace {

// The pick buffers of the viewers that show an object are released when
// what it shows changes: directly, and through the colour bar's flush
// that the drawing library's start-up installs.  A shaded viewer, or one
// without a window, keeps its buffer.
TEST(PlaneShowControls, PickBuffersOfTheShowingViewersAreFlushed) {
  Hemispheres h;
  PLIV_install_colour_bar_ops();  // as PLIV_viewer_gl_startup does
  PLIV_SurfaceViewer *saved = PLIVg_SVv;
  const int saved_n = PLIVg_N_SVv;
  testing::internal::CaptureStderr();
  PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
  testing::internal::GetCapturedStderr();
  PLIVg_N_SVv = 3;
  int at = -1;
  for (int i = 0; i < PLIVg_N_DOv; ++i)
    if (PLIVg_DOv[i].OP == h.L) at = i;
  ASSERT_GE(at, 0);
  static int fake_window;
  auto arm = [&] {
    for (int i = 0; i < 3; ++i) {
      PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
      std::free(sv->PickRenderBuffer);
      sv->PickRenderBuffer = static_cast<unsigned char *>(std::calloc(16, 1));
    }
  };
  for (int i = 0; i < 3; ++i) {
    PLIVg_SVv[i].X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&fake_window);
    PLIVg_SVv[i].Open = 1;
    ASSERT_TRUE(PLIV_RegisterDO(at, &PLIVg_SVv[i]));
  }
  PLIVg_SVv[1].isShaded = 1;
  PLIVg_SVv[2].X->TOPLEVEL = nullptr;
  arm();
  EXPECT_EQ(PLIV_FlushPickBufferForDO(h.L), 1);
  EXPECT_EQ(PLIVg_SVv[0].PickRenderBuffer, nullptr);
  EXPECT_NE(PLIVg_SVv[1].PickRenderBuffer, nullptr);
  EXPECT_NE(PLIVg_SVv[2].PickRenderBuffer, nullptr);
  EXPECT_EQ(PLIV_FlushPickBufferForDO(nullptr), 0);
  // A change of node radius, edge thickness or tract mask goes this way.
  arm();
  PLIV_CB_FlushPickBuffer(h.L);
  EXPECT_EQ(PLIVg_SVv[0].PickRenderBuffer, nullptr);
  for (int i = 0; i < 3; ++i) {
    PLIVg_SVv[i].X->TOPLEVEL = nullptr;
    std::free(PLIVg_SVv[i].PickRenderBuffer);
    PLIVg_SVv[i].PickRenderBuffer = nullptr;
  }
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = saved;
  PLIVg_N_SVv = saved_n;
}

}  // namespace
