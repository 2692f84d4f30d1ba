// The dot-product transform's window on the private server: built when the
// transform is switched on, filled from its options; the band-pass fields
// keep low below high and change the options, marking the parent pending.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/stats/seed_correlation.h"
#include "tests/support/gui/private_display.h"
#include "viewer/common_fields.h"
#include "viewer/masks/dot_options.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/masks/dot_window.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "widgets/tests/gui/widget_kit_support.h"

namespace {

std::string text_of(PLIV_Widget w) {
  char *t = XmTextFieldGetString(static_cast<Widget>(w));
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

void type(PLIV_Widget w, const char *text) {
  XmTextFieldSetString(static_cast<Widget>(w), const_cast<char *>(text));
  XtCallCallbacks(static_cast<Widget>(w), XmNactivateCallback, nullptr);
}

TEST(DotWindow, BandPassFields) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(PLIV_viewer_startup());
  PLIV_viewer_gl_startup();
  ASSERT_NE(widget_kit_test::display(), nullptr);
  PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
  PLIV_DSET *d = PLIV_CreateDsetPointer("ts.niml.dset", PLIV_NODE_BUCKET, nullptr, "SURF", 4);
  for (int t = 0; t < 32; ++t) {
    std::vector<float> col(4);
    for (int n = 0; n < 4; ++n) col[n] = std::sin(0.2f * t * (n + 1));
    ASSERT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, col.data(), nullptr, 1), 1);
  }
  ASSERT_TRUE(PLIV_SetDsetTR(d, 2.0));
  NI_set_attribute(d->ngr, "label", "lh.series");
  const std::string id = NI_get_attribute(d->ngr, "self_idcode");
  ASSERT_TRUE(PLIV_InsertDsetPointer(&d, PLIVg_CF->DsetList, 0));
  testing::internal::CaptureStderr();
  PLIV_Xform *xf = PLIV_NewXform("Dot", id.c_str(), nullptr);
  ASSERT_NE(xf, nullptr);
  NI_element *opts = PLIV_set_dotopts(nullptr, 32, 1, 1, 2, nullptr, 0.1f, 0.01f);
  NI_rename_group(reinterpret_cast<NI_group *>(opts), "dotopts");
  NI_add_to_group(xf->XformOpts, opts);
  ASSERT_TRUE(PLIV_SetXformActive(xf, 1, 0));
  testing::internal::GetCapturedStderr();
  ASSERT_NE(xf->gui, nullptr);
  EXPECT_EQ(text_of(xf->gui->lf_field->textfield), "0.010");
  EXPECT_EQ(text_of(xf->gui->hf_field->textfield), "0.100");
  EXPECT_EQ(text_of(xf->gui->polort_field->textfield), "2");
  EXPECT_FALSE(XtIsSensitive(static_cast<Widget>(xf->gui->polort_field->textfield)));
  EXPECT_TRUE(XmToggleButtonGetState(static_cast<Widget>(xf->gui->active_toggle)));
  EXPECT_FLOAT_EQ(PLIV_DotXform_Nyquist(xf), 0.25f);

  PLIV_DotXform_SetPending(opts, 0, nullptr);
  type(xf->gui->hf_field->textfield, "0.005");  // below LF: HF takes LF, options unchanged
  EXPECT_EQ(text_of(xf->gui->hf_field->textfield), "0.010");
  type(xf->gui->hf_field->textfield, "0.08");
  EXPECT_NEAR(std::atof(NI_get_attribute(opts, "filter_above")), 0.08, 1e-6);
  EXPECT_EQ(std::string(NI_get_attribute(opts, "pending")), id + ";");
  type(xf->gui->hf_field->textfield, "7");  // above Nyquist: bounded
  EXPECT_EQ(text_of(xf->gui->hf_field->textfield), "0.250");

  PLIV_DestroyXformInterface(xf);
  widget_kit_test::pump();
  PLIVg_CF->X->ControllerDisplay = nullptr;
  PLIV_viewer_shutdown();
}

}  // namespace
