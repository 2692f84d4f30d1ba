// The dataset view mode chosen in a surface controller's "Dsp" menu goes to
// the other hemisphere's twin of the plane as well, whose controller menu
// is updated; the other dataset menus set their own object only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/controller_menus.h"

namespace {

// One call received by record_setter. The order in g_calls is the order in which the menu callback
// reached the objects.
struct Call {
  void *ado;
  int entry;
  int update_menu;
};
std::vector<Call> g_calls;
// Takes the place of a dataset setter in the tests below. It changes no plane, so what the tests
// see is purely which objects the callback chose and with what arguments.
int record_setter(void *ado, int entry, int update_menu) {
  g_calls.push_back({ado, entry, update_menu});
  return 1;
}

// Builds a left and a right surface of the same group and state, each with one plane. The planes'
// file names differ only in the prefix, lh or rh.
class TwinPlanes : public testing::Test {
 protected:
  PLIV_SurfaceObject *L = nullptr, *R = nullptr;
  PLIV_OVERLAYS *PL = nullptr, *PR = nullptr;

  void SetUp() override {
    // Startup comes first because surface() and dset() add to the global object and dataset lists.
    ASSERT_TRUE(PLIV_viewer_startup());
    g_calls.clear();
    L = surface("L1", PLIV_LEFT);
    R = surface("R1", PLIV_RIGHT);
    PL = plane(L, dset("DL", "lh.thick.niml.dset", "L1"));
    PR = plane(R, dset("DR", "rh.thick.niml.dset", "R1"));
  }
  void TearDown() override {
    // plane() allocates the planes with calloc and the fixture frees them itself, so they are
    // taken off the surfaces' overlay lists before the shutdown runs.
    for (PLIV_SurfaceObject *SO : {L, R}) {
      SO->Overlays[0] = nullptr;
      SO->N_Overlays = 0;
    }
    std::free(PL);
    std::free(PR);
    PLIV_viewer_shutdown();
  }
  PLIV_SurfaceObject *surface(const char *id, int side) {
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->idcode_str = ::strdup(id);
    SO->Label = ::strdup(id);
    SO->LocalDomainParentID = ::strdup(id);
    SO->N_Node = 4;
    SO->Side = side;
    SO->Group = ::strdup("subj");
    SO->State = ::strdup("smoothwm");
    // The controller must exist before plane() runs, which stores the current plane in it.
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct(id, SO_type));
    EXPECT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    return SO;
  }
  PLIV_DSET *dset(const char *id, const char *file, const char *domain) {
    PLIV_DSET *d = PLIV_CreateDsetPointer(file, PLIV_NODE_BUCKET, id, domain, 4);
    EXPECT_NE(d, nullptr);
    const float col[4] = {1.f, 2.f, 3.f, 4.f};
    EXPECT_TRUE(PLIV_AddDsetNelCol(d, "values", PLIV_NODE_FLOAT, col, nullptr, 1));
    // The twin test later rewrites this attribute to break the pairing.
    NI_set_attribute(d->ngr, "filename", file);
    EXPECT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
    return d;
  }
  // A zeroed plane with only its dataset linked, made both the surface's sole overlay and its
  // controller's current plane.
  static PLIV_OVERLAYS *plane(PLIV_SurfaceObject *SO, PLIV_DSET *d) {
    auto *p = static_cast<PLIV_OVERLAYS *>(std::calloc(1, sizeof(PLIV_OVERLAYS)));
    p->dset_link = d;
    SO->Overlays[0] = p;
    SO->N_Overlays = 1;
    PLIV_ADO_Cont(SO)->curColPlane = p;
    return p;
  }
  // Calls the menu callback directly, with no widget. The choice travels as client data and lives
  // on this stack frame, so it is valid only during the call.
  static void choose(XtCallbackProc cb, void *ado, long entry) {
    PLIV_MENU_CALLBACK_DATA data{entry, nullptr, ado, nullptr};
    cb(nullptr, &data, nullptr);
  }
};

TEST_F(TwinPlanes, ViewModeGoesToTheContralateralPlaneToo) {
  PLIV_DsetSettersScope setters;
  setters.set(&PLIV_DsetSetters::by_setting, PLIV_SET_DSET_VIEW_MODE, record_setter);
  choose(PLIV_cb_SetDsetViewMode, L, 2);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].ado, L);
  EXPECT_EQ(g_calls[0].entry, 2);
  // The surface whose menu was used gets 0; the twin, whose menu nobody touched, gets 1.
  EXPECT_EQ(g_calls[0].update_menu, 0);
  EXPECT_EQ(g_calls[1].ado, R);  // the twin, its menu updated
  EXPECT_EQ(g_calls[1].entry, 2);
  EXPECT_EQ(g_calls[1].update_menu, 1);

  // A plane without a twin: its own surface only.
  g_calls.clear();
  // The surfaces still pair as left and right here; only the file name now differs beyond its
  // prefix, and that alone must stop the second call.
  NI_set_attribute(PR->dset_link->ngr, "filename", "rh.other.niml.dset");
  choose(PLIV_cb_SetDsetViewMode, L, 3);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].ado, L);
}

TEST_F(TwinPlanes, OtherDatasetMenusSetTheirObjectOnly) {
  PLIV_DsetSettersScope setters;
  setters.set(&PLIV_DsetSetters::by_setting, PLIV_SET_DSET_FONT, record_setter);
  // SetUp has built a matching twin again, so the single call shows that this menu ignores it.
  choose(PLIV_cb_SetDsetFont, L, 8);  // "XXX"
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].ado, L);
  EXPECT_EQ(g_calls[0].entry, 8);
}

// The tables' entries as the controllers show them, and the numbers sent.
TEST(OptionMenuTables, EntriesAndCallbackData) {
  // Joins the labels with single spaces and stops at the first null label, so a table passed here
  // must end with one.
  auto labels = [](const PLIV_MENU_ITEM *t) {
    std::string s;
    for (; t->label != nullptr; ++t) s += std::string(s.empty() ? "" : " ") + t->label;
    return s;
  };
  EXPECT_EQ(labels(PLIV_RenderModeMenu), "Viewer Fill Line Points Hide");
  EXPECT_EQ(labels(PLIV_DsetViewMode_Menu), "Col Con C&C XXX");
  EXPECT_EQ(labels(PLIV_TractMask_Menu), "Hde Gry Dim One Ign");
  EXPECT_EQ(labels(PLIV_DsetAlphaVal_Menu), "Max Avg Min I T B XXX");
  EXPECT_STREQ(PLIV_TransMode_Menu[17].label, "16");
  // Position, label and number sent all differ in this row: index 17 shows "16" and sends 18.
  EXPECT_EQ(PLIV_TransMode_Menu[17].callback_data, 18);
  EXPECT_STREQ(PLIV_ATransMode_Menu[1].label, "A");
  // "16" sits one place later than in PLIV_TransMode_Menu, at index 18 instead of 17.
  EXPECT_STREQ(PLIV_ATransMode_Menu[18].label, "16");
  EXPECT_STREQ(PLIV_DsetEdgeStip_Menu[16].label, "s15");
  EXPECT_STREQ(PLIV_TractStyle_Menu[1].label, "HDE");
  // The first row sends 2, so a handler cannot take the number sent for the row's position.
  EXPECT_EQ(PLIV_DrawROI_SaveMode_Menu[0].callback_data, 2);  // "ZARL"
  EXPECT_EQ(PLIV_DrawROI_SaveWhat_Menu[1].callback_data, 1);  // "This"
}

}  // namespace
