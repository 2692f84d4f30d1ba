// The hints of the clipping, cluster and data-range tables of a surface's
// colour-mapping area, entered cell by cell under each table's help name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_planes.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "viewer/common_fields.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"

#include <Xm/RowColumn.h>
#include <Xm/Xm.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "viewer_gl/controls/widget_help.h"

namespace {

using controllers_test::Holder;
using controllers_test::pump;

// Builds a four-node surface with a two-column dataset and a coloured plane, creates the mapping
// widgets for it, then reads the hints back through the help registry by name. The last part hands
// a made-up button event straight to the selector's handler, so no pointer input is needed.
TEST(MappingTables, TitleCellsCarryTheirHints) {
  ORNU_REQUIRE_DISPLAY();
  // The static initialiser runs both start-ups once per process and keeps the first one's result,
  // so repeating the test does not start the viewer twice.
  static const bool started = [] {
    const bool ok = PLIV_viewer_startup();
    PLIV_viewer_gl_startup();
    return ok;
  }();
  ASSERT_TRUE(started);
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  Holder holder;
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->Label = strdup("lh.help");
  SO->idcode_str = strdup("help-surf-id");
  // Four nodes of three coordinates need the 12 floats below; calloc puts them all at the origin,
  // as the hints do not depend on the geometry.
  SO->N_Node = 4;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(calloc(12, sizeof(float)));
  SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("help-surf-id", SO_type));
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
  PLIV_SurfCont_SetcurDOp(c, SO);
  PLIV_DSET *D = PLIV_CreateDsetPointer("help.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 4);
  std::vector<float> v = {0.5f, 1.5f, -2.0f, 3.0f};
  PLIV_AddDsetNelCol(D, "a", PLIV_NODE_FLOAT, v.data(), nullptr, 1);
  PLIV_AddDsetNelCol(D, "b", PLIV_NODE_FLOAT, v.data(), nullptr, 1);
  PLIV_OVERLAYS *plane = PLIV_CreateOverlayPointer("help.dset", D, "help-surf-id", nullptr);
  // Column 0 ("a") gives the intensity and column 1 ("b") the threshold; -1 means no brightness
  // column.
  plane->OptScl->find = 0;
  plane->OptScl->tind = 1;
  plane->OptScl->bind = -1;
  plane->ShowMode = 1;
  // The plane has to be the controller's current one before the calls below build and fill the
  // widgets.
  c->curColPlane = plane;
  testing::internal::CaptureStderr();
  PLIV_CreateThresholdBlock(holder.area, SO);
  PLIV_set_cmap_options(SO, 0, 0);
  testing::internal::GetCapturedStderr();
  pump();

  // In these names r1 is a row and c02 a column of the table, so Clst.c02 is column 2 of the
  // cluster table.
  const struct {
    const char *name, *hint;
  } entries[] = {
      {"SurfCont->Dset_Mapping->SetRangeTable.r1",
       "Intensity clipping range (append '%' for percentiles, see BHelp)"},
      {"SurfCont->Dset_Mapping->SetRangeTable.r4", "Coordinate bias range (much more with BHelp)"},
      {"SurfCont->Dset_Mapping->SetRangeTable.c02", "Maximum clip value"},
      {"SurfCont->Dset_Mapping->Clst.r1", "Clust on/off"},
      {"SurfCont->Dset_Mapping->Clst.c02", "Cluster Area Threshold"},
      {"SurfCont->Dset_Mapping->RangeTable.r2", "Range of values in threshold (T) column"},
      {"SurfCont->Dset_Mapping->RangeTable.c04", "Node index at maximum"},
  };
  for (const auto &e : entries) {
    // Both pointers start at null for each entry, so a failed lookup cannot pass on the text of
    // the entry before it.
    const char *hint = nullptr, *help = nullptr;
    EXPECT_TRUE(PLIV_Widget_Help_Entry(e.name, nullptr, &hint, &help)) << e.name;
    EXPECT_STREQ(hint, e.hint) << e.name;
    EXPECT_NE(help, nullptr) << e.name;
  }
  const char *help = nullptr;
  ASSERT_TRUE(PLIV_Widget_Help_Entry("SurfCont->Dset_Mapping->RangeTable.c02", nullptr, nullptr, &help));
  EXPECT_NE(std::string(help).find("jump to that node"), std::string::npos) << help;

  // A right press on a selector without its label part is reported and
  // still dispatched by name.
  Widget bare = XtVaCreateManagedWidget("I", xmRowColumnWidgetClass, holder.area, nullptr);
  XEvent press = {};
  press.xbutton.type = ButtonPress;
  press.xbutton.button = Button3;
  press.xbutton.display = XtDisplay(bare);
  // Earlier steps may have logged messages too, so the check below compares with this count and
  // not with a fixed size.
  const int logged = PLIVg_CF->MessageList->size;
  testing::internal::CaptureStderr();
  PLIV_optmenu_EV(bare, SO, &press, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_optmenu_EV (PLIV_xColBar:"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to find la widget"), std::string::npos) << err;
  EXPECT_EQ(PLIVg_CF->MessageList->size, logged + 2) << "both reports are logged";
  EXPECT_NE(err.find("No selection list for I"), std::string::npos) << err;
  XtDestroyWidget(bare);

  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  if (P && P->opts_form) XtDestroyWidget(P->opts_form);
  pump();
  // The controller drops its pointer before the plane is freed, and the plane goes before the
  // dataset it was created from.
  c->curColPlane = nullptr;
  PLIV_FreeOverlayPointer(plane);
  PLIV_FreeDset(D);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
