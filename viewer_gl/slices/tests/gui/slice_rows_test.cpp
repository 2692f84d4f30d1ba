// The slice rows and the volume-render row of a volume controller on the
// private server: what a built row shows of its record, and the sliders,
// text fields, montage fields and toggles changing records and widgets.
#include <gtest/gtest.h>
// GoogleTest first: the X headers define names that it uses.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/volume_objects.h"
#include "tests/support/gui/private_display.h"
#include "viewer/colour_bar/volume_slices.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/slices/render_fields.h"
#include "viewer_gl/slices/slice_rows.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "viewer_gl/slices/tests/gui/volume_fixture.h"

namespace {

using controllers_test::label_text;
using controllers_test::pump;
using slices_test::Volume;

std::string text_of(PLIV_TableWidget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t != nullptr ? t : "";
  XtFree(t);
  return s;
}

int slider_at(PLIV_TableWidget w) {
  int v = -1;
  XmScaleGetValue(w, &v);
  return v;
}

void type_and_enter(PLIV_TableWidget w, const char *text) {
  XmTextFieldSetString(w, const_cast<char *>(text));
  XtCallCallbacks(w, XmNactivateCallback, nullptr);
}

TEST(SliceRows, BuiltRowsShowTheirRecords) {
  ORNU_REQUIRE_DISPLAY();
  Volume v;
  ASSERT_NE(v.slice(1), nullptr);
  // The records outlive the window: a row shows what its record holds.
  v.slice(1)->SliceValue = 30;
  v.slice(1)->MontNum = 3;
  v.slice(1)->MontInc = 2;
  v.aux()->ShowCoSlc = 1;
  v.build();
  ASSERT_NE(v.K()->TLS, nullptr);
  const struct {
    const char *variant;
    int count, page;
    const char *slice, *mont;
    int slider;
    bool shown;
    const char *hint;
  } rows[] = {{"Ax", 99, 1, "0  ", "1:10", 0, false, "Select axial slice(s) to render (use BHelp for details)"},
              {"Sa", 256, 10, "30 ", "3:2", 30, false, "Select sagittal slice(s) to render (use BHelp for details)"},
              {"Co", 100, 5, "0  ", "1:10", 0, true, "Select coronal slice(s) to render (use BHelp for details)"}};
  for (int i = 0; i < 3; ++i) {
    const auto &r = rows[i];
    PLIV_SLICE_FIELD *SF = v.slice(i);
    ASSERT_NE(SF->Container, nullptr) << r.variant;
    EXPECT_STREQ(SF->Variant, r.variant);
    EXPECT_EQ(SF->N_Slices, r.count);
    EXPECT_EQ(label_text(SF->TitleLabel), r.variant);
    EXPECT_EQ(XtParent(SF->Scale), SF->Container);
    int max = 0, page = 0;
    XtVaGetValues(SF->Scale, XmNmaximum, &max, XmNscaleMultiple, &page, nullptr);
    EXPECT_EQ(max, r.count) << r.variant;  // one past the last slice
    EXPECT_EQ(page, r.page) << r.variant;
    EXPECT_EQ(slider_at(SF->Scale), r.slider) << r.variant;
    EXPECT_EQ(text_of(SF->SliceText), r.slice) << r.variant;
    EXPECT_EQ(text_of(SF->MontText), r.mont) << r.variant;
    EXPECT_EQ(XmToggleButtonGetState(SF->ViewToggle) == True, r.shown) << r.variant;
    // Help names under the controller's record names.
    const std::string base = std::string("VolCont->") + r.variant + "_slc->";
    const char *hint = nullptr, *help = nullptr;
    int kind = 0;
    ASSERT_TRUE(PLIV_Widget_Help_Entry((base + r.variant).c_str(), &kind, &hint, &help)) << base;
    EXPECT_STREQ(hint, r.hint);
    EXPECT_TRUE(PLIV_Widget_Help_Entry((base + r.variant + "_text").c_str(), &kind, &hint, &help));
    EXPECT_TRUE(PLIV_Widget_Help_Entry((base + "mont").c_str(), &kind, &hint, &help));
    ASSERT_TRUE(PLIV_Widget_Help_Entry((base + "tb").c_str(), &kind, &hint, &help));
    EXPECT_STREQ(hint, "View (ON)/Hide Slice(s)");
  }
  // The rows stack top to bottom before the transparency row.
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(XtParent(v.slice(0)->Container), XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  ASSERT_GE(n, 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kids[i], v.slice(i)->Container);

  // Rows that cannot be built.
  testing::internal::CaptureStderr();
  PLIV_SLICE_FIELD spare{};
  PLIV_CreateSliceFields(v.holder.area, nullptr, nullptr, nullptr, 10, "VR", v.VO, nullptr, v.VO, &spare);
  PLIV_CreateSliceFields(nullptr, nullptr, nullptr, nullptr, 10, "Ax", v.VO, nullptr, v.VO, &spare);
  PLIV_CreateSliceFields(v.holder.area, nullptr, nullptr, nullptr, 10, "Ax", v.VO, nullptr, v.VO, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(spare.Container, nullptr);
  for (const char *m : {"Bad var VR", "NULL parent", "NULL SF"}) EXPECT_NE(err.find(m), std::string::npos) << m;
}

TEST(SliceRows, SlidersFieldsAndTogglesKeepRecordsAndWidgetsInStep) {
  ORNU_REQUIRE_DISPLAY();
  Volume v;
  v.build();
  PLIV_SLICE_FIELD *Sa = v.slice(1);
  ASSERT_NE(Sa->Scale, nullptr);
  testing::internal::CaptureStderr();  // redraws with no viewer showing the volume
  // Release at the end of the slider: slice 255, the text field follows.
  XmScaleCallbackStruct cbs{};
  cbs.reason = XmCR_VALUE_CHANGED;
  cbs.value = 256;
  XtCallCallbacks(Sa->Scale, XmNvalueChangedCallback, &cbs);
  EXPECT_FLOAT_EQ(Sa->SliceValue, 255);
  EXPECT_EQ(text_of(Sa->SliceText), "255");
  // A drag step: the record and the slider, the text field keeps its number.
  cbs.reason = XmCR_DRAG;
  cbs.value = 100;
  XmScaleSetValue(Sa->Scale, 100);
  XtCallCallbacks(Sa->Scale, XmNdragCallback, &cbs);
  EXPECT_FLOAT_EQ(Sa->SliceValue, 100);
  EXPECT_EQ(slider_at(Sa->Scale), 100);
  EXPECT_EQ(text_of(Sa->SliceText), "255");
  // Dragged to the slider's end, 256: slice 255, and the slider is put back there.
  cbs.value = 256;
  XmScaleSetValue(Sa->Scale, 256);
  XtCallCallbacks(Sa->Scale, XmNdragCallback, &cbs);
  EXPECT_FLOAT_EQ(Sa->SliceValue, 255);
  EXPECT_EQ(slider_at(Sa->Scale), 255);

  // Typed slice numbers: Enter, and the pointer leaving the field.
  type_and_enter(Sa->SliceText, "12.7");
  EXPECT_FLOAT_EQ(Sa->SliceValue, 12.7f);
  EXPECT_EQ(text_of(Sa->SliceText), "12  ");
  EXPECT_EQ(slider_at(Sa->Scale), 13);
  XmTextFieldSetString(Sa->SliceText, const_cast<char *>("300"));
  XEvent leave{};
  leave.type = LeaveNotify;
  Boolean go_on = True;
  PLIV_leave_SliceField(Sa->SliceText, Sa, &leave, &go_on);
  EXPECT_FLOAT_EQ(Sa->SliceValue, 255);
  EXPECT_EQ(text_of(Sa->SliceText), "300 ");
  EXPECT_EQ(slider_at(Sa->Scale), 255);
  XmTextFieldSetString(Sa->SliceText, const_cast<char *>("40"));
  leave.type = EnterNotify;  // other events are not a commit
  PLIV_leave_SliceField(Sa->SliceText, Sa, &leave, &go_on);
  EXPECT_FLOAT_EQ(Sa->SliceValue, 255);

  // The montage: stored, the field keeps what was typed.
  type_and_enter(Sa->MontText, "500:2");
  EXPECT_FLOAT_EQ(Sa->MontNum, 256);
  EXPECT_FLOAT_EQ(Sa->MontInc, 2);
  EXPECT_EQ(text_of(Sa->MontText), "500:2");
  XmTextFieldSetString(Sa->MontText, const_cast<char *>("3"));
  leave.type = LeaveNotify;
  PLIV_leave_MontField(Sa->MontText, Sa, &leave, &go_on);
  EXPECT_FLOAT_EQ(Sa->MontNum, 3);
  EXPECT_FLOAT_EQ(Sa->MontInc, 1);

  // The engine's setter brings both widgets in step.
  const float fifty = 50;
  EXPECT_EQ(PLIV_set_slice(v.VO, "Co", &fifty, "EngXYZ", 0), 1);
  EXPECT_EQ(text_of(v.slice(2)->SliceText), " 50");
  EXPECT_EQ(slider_at(v.slice(2)->Scale), 50);

  // Show toggles set the volume's flags.
  const struct {
    int row;
    int PLIV_VOL_AUX::*flag;
  } toggles[] = {{0, &PLIV_VOL_AUX::ShowAxSlc}, {1, &PLIV_VOL_AUX::ShowSaSlc}, {2, &PLIV_VOL_AUX::ShowCoSlc}};
  for (const auto &t : toggles) {
    XmToggleButtonSetState(v.slice(t.row)->ViewToggle, True, True);
    EXPECT_EQ(v.aux()->*t.flag, 1) << t.row;
    XmToggleButtonSetState(v.slice(t.row)->ViewToggle, False, True);
    EXPECT_EQ(v.aux()->*t.flag, 0) << t.row;
  }
  testing::internal::GetCapturedStderr();
}

TEST(SliceRows, RenderRowCountAndToggles) {
  ORNU_REQUIRE_DISPLAY();
  Volume v;
  ASSERT_NE(v.vr(), nullptr);
  EXPECT_FLOAT_EQ(v.vr()->NsValue, -1);
  v.build();
  PLIV_VR_FIELD *VrF = v.vr();
  ASSERT_NE(VrF->NsText, nullptr);
  EXPECT_EQ(label_text(VrF->TitleLabel), "Ns");
  EXPECT_EQ(VrF->N_Slices, 256);
  EXPECT_FLOAT_EQ(VrF->NsValue, 256);  // the largest size of the volume
  EXPECT_EQ(text_of(VrF->NsText), "256");
  int kind = 0;
  const char *hint = nullptr, *help = nullptr;
  EXPECT_TRUE(PLIV_Widget_Help_Entry("VolCont->VR->Ns", &kind, &hint, &help));
  ASSERT_TRUE(PLIV_Widget_Help_Entry("VolCont->VR->Ns->v", &kind, &hint, &help));
  EXPECT_STREQ(hint, "Allow voxel selection on rendered volume (ON)");  // the select toggle shares the name

  testing::internal::CaptureStderr();
  const struct {
    const char *typed;
    float count;
    const char *shown;
  } typed[] = {{"200", 200, "200 "}, {"many", 200, "200 "}, {"-5", 0, "-5  "}, {"   ", 0, "   "}};
  for (const auto &t : typed) {
    type_and_enter(VrF->NsText, t.typed);
    EXPECT_FLOAT_EQ(VrF->NsValue, t.count) << t.typed;
    EXPECT_EQ(text_of(VrF->NsText), t.shown) << t.typed;
  }
  XmTextFieldSetString(VrF->NsText, const_cast<char *>("80"));
  XEvent leave{};
  leave.type = LeaveNotify;
  Boolean go_on = True;
  PLIV_leave_NslcField(VrF->NsText, VrF, &leave, &go_on);
  EXPECT_FLOAT_EQ(VrF->NsValue, 80);

  // The toggles "v", "s" and "Slices At +".
  XmToggleButtonSetState(VrF->ViewToggle, True, True);
  EXPECT_EQ(v.aux()->ShowVrSlc, 1);
  XmToggleButtonSetState(VrF->SelectToggle, True, True);
  EXPECT_EQ(v.aux()->VrSelect, 1);
  ASSERT_NE(v.K()->SliceAtXYZToggle, nullptr);
  XmToggleButtonSetState(static_cast<Widget>(v.K()->SliceAtXYZToggle), True, True);
  EXPECT_EQ(v.aux()->SlicesAtCrosshair, 1);
  XmToggleButtonSetState(static_cast<Widget>(v.K()->SliceAtXYZToggle), False, True);
  EXPECT_EQ(v.aux()->SlicesAtCrosshair, 0);

  // A second row for the same record keeps its count and shows the flags.
  PLIV_CreateVrFields(v.holder.area, "Ns", nullptr, nullptr, 256, v.VO, nullptr, v.VO, VrF);
  EXPECT_FLOAT_EQ(VrF->NsValue, 80);
  EXPECT_EQ(text_of(VrF->NsText), "80 ");
  EXPECT_EQ(XmToggleButtonGetState(VrF->ViewToggle), True);
  PLIV_CreateVrFields(v.holder.area, "Ns", nullptr, nullptr, 256, v.VO, nullptr, v.VO, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL VrF"), std::string::npos) << err;
}

}  // namespace
