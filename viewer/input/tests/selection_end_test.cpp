// The end of a selection (button 3 released): the mask table is refilled
// when the mask controller's page is the one shown, else the controller
// of the object in focus, when on the screen, shows its parameters anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "surface/objects/icosahedron.h"
#include "surface/objects/surface_object.h"
#include "viewer/controllers/table_field.h"
#include "viewer/input/pointer_dispatch.h"
#include "viewer/masks/tests/mask_fixture.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"

namespace {

bool g_mask_page = false;
void *g_refreshed = nullptr;
int g_refreshes = 0;

class SelectionEnd : public masks_test::Masks {
 protected:
  void SetUp() override {
    Masks::SetUp();
    g_mask_page = false;
    g_refreshed = nullptr;
    g_refreshes = 0;
    scope_.edit([](PLIV_PointerInputHooks &h) {
      h.mask_page_shown = [] { return g_mask_page; };
      h.init_controller_params = [](void *ado) {
        g_refreshed = ado;
        ++g_refreshes;
      };
    });
    windows_.set(&PLIV_ControllerWindowQueries::controller_on_screen, [](const PLIV_X_SurfCont *) { return true; });
    PLIV_ResetPointerState();
  }
  // Button 3 pressed and released is what ends a selection; the release
  // alone is sent, as the press would pick.
  void release(PLIV_SurfaceViewer &sv) {
    PLIV_InputEvent e{};
    e.type = PLIV_ButtonReleaseEvent;
    e.button = 3;
    e.time = 1000;
    PLIVg_CF->LastEvent = PLIV_RecordEvent(&e, PLIVg_CF->LastEvent);
    PLIV_PointerEvent(&sv, &e);
  }
  PLIV_PointerInputHooksScope scope_;
  PLIV_ControllerWindowQueriesScope windows_;
};

TEST_F(SelectionEnd, RefreshesTheMaskTableOrTheFocusController) {
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);  // also makes the shadow mask: the surface is not the first object
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(10.0f, 1, nullptr, "n", 1);
  PLIV_SurfaceViewer *svv = PLIV_Alloc_SurfaceViewer_Struct(1);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(SO, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));  // freed with the objects
  const int focus = PLIVg_N_DOv - 1;
  ASSERT_GT(focus, 0);
  PLIV_SurfaceViewer &sv = svv[0];
  PLIV_X_SurfCont cont{};
  cont.TLS = reinterpret_cast<PLIV_Widget>(&cont);  // any shell: the stand-in says it is on the screen
  SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(&cont);
  struct Unlink {  // the surface goes with the objects, the controller with the stack
    PLIV_SurfaceObject *SO;
    PLIV_SurfaceViewer *svv;
    ~Unlink() {
      SO->SurfCont = nullptr;
      PLIV_Free_SurfaceViewer_Struct_Vect(svv, 1);
      std::free(PLIVg_CF->LastEvent);
      PLIVg_CF->LastEvent = nullptr;
    }
  } unlink{SO, svv};
  const int masks = static_cast<int>(PLIV_MasksInVector(nullptr, 0, false).size());

  struct Case {
    const char *what;
    int focus;
    bool mask_page;
    bool table_filled, controller_refreshed;
  } cases[] = {
      {"mask page shown", focus, true, true, false},
      {"another page shown", focus, false, false, true},
      {"the first object in focus, like any other", 0, true, true, false},
      {"nothing in focus", -1, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (table()->N_Rows != 1) {
      ASSERT_TRUE(PLIV_ResizeTableRecord(table(), 1));
    }
    std::free(table()->RowObjectIds[0]);
    table()->RowObjectIds[0] = nullptr;
    g_refreshes = 0;
    g_refreshed = nullptr;
    g_mask_page = c.mask_page;
    sv.Focus_DO_ID = c.focus;
    release(sv);
    EXPECT_EQ(table()->N_Rows, c.table_filled ? masks + 1 : 1);  // the title row and one per mask
    EXPECT_EQ(table()->RowObjectIds[0] != nullptr, c.table_filled);
    EXPECT_EQ(g_refreshes, c.controller_refreshed ? 1 : 0);
    EXPECT_EQ(g_refreshed, c.controller_refreshed ? SO : nullptr);
  }

  // A mask controller without its table cannot be refilled: said so.
  void *kept = sc->Tables[masks_test::slot_of("MaskTable")];
  sc->Tables[masks_test::slot_of("MaskTable")] = nullptr;
  g_mask_page = true;
  sv.Focus_DO_ID = focus;
  testing::internal::CaptureStderr();
  release(sv);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to initialize mask table"), std::string::npos);
  sc->Tables[masks_test::slot_of("MaskTable")] = kept;
  EXPECT_EQ(g_refreshes, 0);
}

}  // namespace
