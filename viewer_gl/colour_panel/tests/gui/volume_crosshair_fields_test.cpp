// The cross-hair fields of a volume's controller with a viewer that has the
// volume in focus: a voxel typed as i, j, k or as an index becomes the
// volume's selected voxel; an index past the volume's last voxel is
// refused with the message and the field shows the selection again.
#include "viewer_gl/slices/tests/gui/volume_fixture.h"

#include <cstdlib>
#include <string>

#include "viewer/records/pick_result.h"
#include "viewer/surface_viewer.h"
#include "tests/support/gui/private_display.h"

// Motif after the viewer records.
#include <Xm/TextF.h>

#include "viewer_gl/colour_panel/cmap_panel.h"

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
}

}  // namespace
