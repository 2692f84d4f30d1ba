// The connections between the colour panel, the colour bar, the windows'
// menus, the mask controller and the keys: column switches through the
// selectors, a driver threshold given as a p-value against scipy, the
// transparency commands of both kinds on both kinds of object, masks
// sharing the one mask controller whose window the controllers' builder
// opens, and the controllers the keys open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/engine_command_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/colour_bar/render_modes.h"
#include "viewer/common_fields.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/engine/engine.h"
#include "viewer/keys/key_window.h"
#include "viewer/masks/mask_list.h"
#include "viewer/objects/object_controller.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <X11/Intrinsic.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/masks/mask_controller.h"

namespace {

using controllers_test::Holder;
using controllers_test::pump;

// GoogleTest calls TearDown even when SetUp stops early, so the started flag, set last, records
// whether there is a viewer to shut down.
class ColourWiring : public testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    ASSERT_TRUE(ornu_test::run_real_startups());
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    started = true;
  }
  void TearDown() override {
    if (!started) return;
    // Events still queued are handled while the viewer's records exist, before the shutdown
    // releases them.
    pump();
    PLIV_viewer_shutdown();
  }
  bool started = false;
};

// A surface whose controller's current plane shows three columns, the
// second a t statistic with 12 degrees of freedom, with the threshold block
// built.
struct Panel {
  // Declared first and therefore destroyed last: the holder's area, in which the threshold block
  // is built, outlives the destructor's body.
  Holder holder;
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  PLIV_DSET *D = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
  PLIV_X_SurfCont *c = nullptr;
  Panel() {
    SO->Label = strdup("lh.pial");
    SO->idcode_str = strdup("surf-id");
    SO->N_Node = 30;
    SO->NodeDim = 3;
    SO->NodeList = static_cast<float *>(calloc(90, sizeof(float)));
    // Coordinates run on from -3 in steps of 0.5, so node 0 lies at (-3, -2.5, -2) and no two
    // nodes coincide.
    for (int i = 0; i < 90; ++i) SO->NodeList[i] = static_cast<float>(i) * 0.5f - 3.0f;
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("surf-id", SO_type));
    c = PLIV_ADO_Cont(SO);
    PLIV_SurfCont_SetcurDOp(c, SO);
    D = PLIV_CreateDsetPointer("wired.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 30);
    for (int k = 0; k < 3; ++k) {
      std::vector<float> v;
      // Each column takes the same 19 evenly spaced values in a different order, shifted up by k.
      // Column 1 at node 3 gives 27 % 19 = 8, then 8 * 0.37 - 2.5 + 1 = 1.46; the column spans
      // -1.5 to 5.16.
      for (int i = 0; i < 30; ++i) v.push_back(static_cast<float>(((i * (7 + 2 * k)) % 19) * 0.37 - 2.5 + k));
      PLIV_AddDsetNelCol(D, ("c" + std::to_string(k)).c_str(), PLIV_NODE_FLOAT, v.data(), nullptr, 1);
    }
    // The tag goes to column 1 alone, the one tind selects below. A p-value needs its 12 degrees
    // of freedom to become a threshold.
    PLIV_AddColAtt_CompString(PLIV_FindDsetAttributeElement(D, "COLMS_STATSYM"), 1, "Ttest(12)", ";", false);
    plane = PLIV_CreateOverlayPointer("wired.dset", D, "surf-id", nullptr);
    plane->OptScl->find = 0;
    plane->OptScl->tind = 1;
    // No brightness column at first, so the first switch of kind 2 in the test has a real change
    // to make.
    plane->OptScl->bind = -1;
    plane->ShowMode = 1;
    // The plane becomes the controller's current one before the threshold block is built for the
    // surface.
    c->curColPlane = plane;
    PLIV_CreateThresholdBlock(holder.area, SO);
    pump();
  }
  // Releases in the reverse order of use: the block's widgets go while the plane and surface still
  // exist, then the controller drops its pointer to the plane before the plane is freed, and the
  // dataset goes after the overlay linked to it.
  ~Panel() {
    PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
    if (P && P->opts_form) XtDestroyWidget(P->opts_form);
    pump();
    c->curColPlane = nullptr;
    PLIV_FreeOverlayPointer(plane);
    PLIV_FreeDset(D);
    PLIV_Free_Surface_Object(SO);
  }
};

TEST_F(ColourWiring, SelectorsSwitchColumnsAndDriverThresholdsTakePvalues) {
  Panel p;
  // The cases run in order on one plane, so each starts from what the last one left. The refused
  // switch to column 7 must leave find at 2, and the threshold goes to column 0 and back to 1,
  // which leaves the t statistic selected for the p-value check.
  const struct {
    int kind, col;
    bool ok;
    int find, tind;
  } cases[] = {{0, 2, true, 2, 1}, {0, 7, false, 2, 1},  // beyond the dataset's columns
               {1, 0, true, 2, 0}, {1, 1, true, 2, 1},
               {2, 0, true, 2, 1}, {2, 0, true, 2, 1}};  // the column already set is no failure
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " col " << k.col);
    EXPECT_EQ(PLIV_column_switch_hooks().switch_column(p.SO, k.kind, k.col), k.ok);
    EXPECT_EQ(p.plane->OptScl->find, k.find);
    EXPECT_EQ(p.plane->OptScl->tind, k.tind);
  }
  EXPECT_EQ(p.plane->OptScl->bind, 0);

  // The p-value is two-sided, so half of it goes in the upper tail: isf(0.005, 12) is about
  // 3.0545, the threshold expected from "0.01p".
  const auto r = ornu_test::run_python("from scipy import stats\nprint(stats.t.isf(0.01 / 2, 12))\n");
  ASSERT_TRUE(r.ok()) << r.err;
  const double want = ornu_test::parse_numbers(r.out).at(0);
  NI_group *ngr = NI_new_group_element();
  NI_set_attribute(ngr, "T_val", "0.01p");
  testing::internal::CaptureStderr();
  PLIV_ApplyControllerOptions(ngr, p.SO, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  NI_free_element(ngr);
  EXPECT_EQ(err.find("not applied"), std::string::npos) << err;
  EXPECT_NEAR(p.plane->OptScl->ThreshRange[0], want, 1e-4 * want);
}

// Runs one engine command that carries two values: the first registration puts the mode in a new
// element at the head, the second adds the object to that same element with SEI_In. The list runs
// before the function returns, while the address of mode is still valid.
void run_mode_command(int code, int mode, void *ado) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(code);
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, SEF_i, &mode, SES_Pliv, nullptr, false, SEI_AtHead, nullptr);
  ASSERT_NE(el, nullptr);
  ASSERT_NE(PLIV_RegisterEngineListCommand(list, ED, SEF_vp, ado, SES_Pliv, nullptr, false, SEI_In, el), nullptr);
  ASSERT_TRUE(PLIV_Engine(&list));
}

TEST_F(ColourWiring, TransparencyCommandsSetTheCodeAsGiven) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("vol");
  if (PLIV_ADO_VSaux(VO) == nullptr) PLIV_AddVolSaux(VO);
  // Each object's modes differ from one case to its next (5, 6, 0 on the surface and 6, 5, 1 on
  // the volume), so after an object's first case a command that did nothing would show.
  const struct {
    int code;
    bool volume;
    int mode;
  } cases[] = {{SE_SetTransMode, false, 5}, {SE_SetATransMode, false, 6}, {SE_SetATransMode, true, 6},
               {SE_SetTransMode, true, 5},  {SE_SetATransMode, true, 1},  {SE_SetTransMode, false, 0}};
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << "code " << k.code << " mode " << k.mode << (k.volume ? " volume" : " surface"));
    void *ado = k.volume ? static_cast<void *>(VO) : static_cast<void *>(SO);
    run_mode_command(k.code, k.mode, ado);
    EXPECT_EQ(PLIV_Get_ADO_TransMode(ado), k.mode);
  }
  PLIV_Free_Surface_Object(SO);
  PLIV_FreeVolumeObject(VO);
}

TEST_F(ColourWiring, MasksShareTheMaskControllerWhoseWindowTheBuilderOpens) {
  Holder holder;
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  ASSERT_GE(PLIV_NewSymMaskDO(nullptr), 0);
  const std::vector<PLIV_MaskDO *> masks = PLIV_MasksInVector(nullptr, 0, false);
  // The size is asserted, not just expected, because the lines below index both masks.
  ASSERT_EQ(masks.size(), 2u);
  PLIV_X_SurfCont *shared = PLIVg_CF->X->AllMaskCont;
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(PLIV_ADO_Cont(masks[0]), shared);
  EXPECT_EQ(PLIV_ADO_Cont(masks[1]), shared);
  testing::internal::CaptureStderr();
  // Opened through the first mask, yet the table must list both, since the controller is shared.
  PLIV_cb_createSurfaceCont(holder.top, masks[0], nullptr);
  pump();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("No controller"), std::string::npos) << err;
  PLIV_TABLE_FIELD *TF = PLIV_MaskContTable("MaskTable");
  ASSERT_NE(TF, nullptr);
  EXPECT_EQ(TF->N_Rows, 3);  // the title row and one per mask
  // The window is taken down here, before the holder goes out of scope and the fixture shuts the
  // viewer down.
  PLIV_DestroyMaskController();
  pump();
}

TEST_F(ColourWiring, KeysOpenTheControllers) {
  const auto &keys = PLIV_key_window();
  // Both hooks are null until something connects them; here the start-ups run by the fixture must
  // have done so. The first is asserted before it is called.
  ASSERT_NE(keys.open_controller, nullptr);
  ASSERT_NE(keys.crosshair_label, nullptr);
  // A code with no controller behind it is refused with false, while 2 opens the Draw ROI window.
  EXPECT_FALSE(keys.open_controller(3));
  ASSERT_TRUE(keys.open_controller(2));
  pump();
  EXPECT_NE(PLIV_DrawROIWindowShell(), nullptr);
  PLIV_DestroyDrawROIWindow();
  pump();
}

}  // namespace
