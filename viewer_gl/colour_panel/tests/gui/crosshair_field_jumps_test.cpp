// The cross-hair fields of a volume's and a tract's controller with a
// viewer that has the object in focus: a voxel typed as i, j, k or as an
// index, or a tract point as bundle, tract and point or as an index,
// becomes the object's selection; an index past the object's last datum is
// refused with the message and the field shows the selection again.
#include "viewer_gl/slices/tests/gui/volume_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/object_controller.h"

#include "viewer/records/pick_result.h"
#include "viewer/surface_viewer.h"
#include "tests/support/gui/private_display.h"

// Motif after the viewer records.
#include <Xm/TextF.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"

namespace {

std::string text_of(PLIV_TABLE_FIELD *TF, int k) {
  char *t = XmTextFieldGetString(static_cast<Widget>(TF->Cells[k]));
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

std::string type_into(PLIV_TABLE_FIELD *TF, const char *text) {
  Widget w = static_cast<Widget>(TF->Cells[1]);
  XmTextFieldSetString(w, const_cast<char *>(text));
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  XtCallCallbacks(w, XmNactivateCallback, &cbs);
  slices_test::pump();
  (void)testing::internal::GetCapturedStdout();
  return testing::internal::GetCapturedStderr();
}

TEST(VolumeCrosshairFields, TypedVoxelBecomesTheSelection) {
  ORNU_REQUIRE_DISPLAY();
  slices_test::Volume v;
  v.build();
  PLIV_X_SurfCont *c = v.K();
  ASSERT_NE(c, nullptr);
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(c, "NodeTable"), *FT = PLIV_ContTable(c, "FaceTable");
  ASSERT_TRUE(NT && NT->Cells && FT && FT->Cells);
  // The viewer: open (a toolkit top level) with the volume in focus.
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  sv->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(v.holder.top);
  sv->Open = 1;  // a viewer that is open
  sv->Focus_DO_ID = 0;

  // The volume's dataset holds its first ten voxels.
  std::string err = type_into(FT, "3, 0, 0");
  EXPECT_EQ(PLIV_ADO_SelectedDatum(v.VO, nullptr, nullptr), 3) << err;
  err = type_into(NT, "5");
  EXPECT_EQ(PLIV_ADO_SelectedDatum(v.VO, nullptr, nullptr), 5) << err;
  const int last = PLIV_ADO_Max_Datum_Index_Lev(v.VO, 0);
  ASSERT_GT(last, 5);
  err = type_into(NT, std::to_string(last + 1).c_str());
  EXPECT_NE(err.find("Node/Voxel/etc index must be positive"), std::string::npos) << err;
  EXPECT_EQ(PLIV_ADO_SelectedDatum(v.VO, nullptr, nullptr), 5);
  EXPECT_EQ(std::atoi(text_of(NT, 1).c_str()), 5);
  // Outside the grid the jump routine refuses the text.
  err = type_into(FT, "300, 2, 3");
  EXPECT_EQ(PLIV_ADO_SelectedDatum(v.VO, nullptr, nullptr), 5) << err;
  sv->X->TOPLEVEL = nullptr;
  sv->Open = 0;
}

TEST(TractCrosshairFields, TypedPointBecomesTheSelection) {
  ORNU_REQUIRE_DISPLAY();
  slices_test::Volume v;  // the start-ups, a viewer and a shell
  // Two tracts of three points each in one bundle.
  std::vector<std::vector<float>> pts = {{0, 0, 0, 10, 0, 0, 20, 0, 0}, {0, 20, 0, 20, 20, 0, 40, 20, 0}};
  std::vector<VANDREL_TRACT> tracts(2);
  for (int i = 0; i < 2; ++i) tracts[i] = {i, static_cast<int>(pts[i].size()), pts[i].data()};
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 2, tracts.data());
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, 0, -1, nullptr, "0<->1");
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "net", "parent");
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(TDO, nullptr);
  v.dov[0] = {TDO, TRACT_type, PLIV_LOCAL};  // in the volume's place; the fixture frees the volume itself
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(TDO);
  ASSERT_NE(c, nullptr);
  PLIV_SurfCont_SetcurDOp(c, TDO);
  ASSERT_TRUE(PLIV_CreateXhairWidgets(v.holder.area, TDO));
  slices_test::pump();
  PLIV_TABLE_FIELD *NT = PLIV_ContTable(c, "NodeTable"), *FT = PLIV_ContTable(c, "FaceTable");
  ASSERT_TRUE(NT && NT->Cells && FT && FT->Cells);
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  sv->X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(v.holder.top);
  sv->Open = 1;  // a viewer that is open
  sv->Focus_DO_ID = 0;

  std::string err = type_into(FT, "0 1 1");  // bundle 0, tract 1, point 1
  EXPECT_EQ(PLIV_ADO_SelectedDatum(TDO, nullptr, nullptr), 4) << err;
  err = type_into(NT, "2");
  EXPECT_EQ(PLIV_ADO_SelectedDatum(TDO, nullptr, nullptr), 2) << err;
  err = type_into(NT, "5");  // the last point
  EXPECT_EQ(PLIV_ADO_SelectedDatum(TDO, nullptr, nullptr), 5) << err;
  err = type_into(NT, "6");
  EXPECT_NE(err.find("Node/Voxel/etc index must be positive"), std::string::npos) << err;
  EXPECT_EQ(PLIV_ADO_SelectedDatum(TDO, nullptr, nullptr), 5);
  EXPECT_EQ(std::atoi(text_of(NT, 1).c_str()), 5);
  // A point outside the network: the jump routine refuses it.
  err = type_into(FT, "0 5 0");
  EXPECT_EQ(PLIV_ADO_SelectedDatum(TDO, nullptr, nullptr), 5) << err;
  sv->X->TOPLEVEL = nullptr;
  sv->Open = 0;
  PLIV_free_TractDO(TDO);
}

}  // namespace
