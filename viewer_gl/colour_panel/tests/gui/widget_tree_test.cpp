// The widget tree's walks on the private server: children managed and
// unmanaged together, listed before the parent's summary line, and found
// by name among direct children only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/gui/private_display.h"
#include "viewer/wiring/tests/viewer_records.h"
#include "viewer_gl/controllers/widget_tree.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/List.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/tests/gui/colour_panel_fixture.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"

using namespace colour_panel_test;

namespace {

// Children of a widget: managed and unmanaged together, listed before the
// parent's summary line, found by name among direct children only.
TEST(WidgetTree, ChildrenManagedListedAndFound) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  Widget form = XtVaCreateManagedWidget("form", xmRowColumnWidgetClass, h.area, nullptr);
  Widget a = XtVaCreateManagedWidget("a", xmLabelWidgetClass, form, nullptr);
  Widget rc = XtVaCreateManagedWidget("rowcolumnCBF", xmRowColumnWidgetClass, form, nullptr);
  Widget inner = XtVaCreateManagedWidget("inner", xmLabelWidgetClass, rc, nullptr);
  EXPECT_EQ(PLIV_FindChildWidgetNamed(form, "rowcolumnCBF"), rc);
  EXPECT_EQ(PLIV_FindChildWidgetNamed(form, "inner"), nullptr);  // a grandchild
  EXPECT_EQ(PLIV_FindChildWidgetNamed(nullptr, "a"), nullptr);
  PLIV_UnmanageChildrenOf(form);
  EXPECT_FALSE(XtIsManaged(a));
  EXPECT_FALSE(XtIsManaged(rc));
  EXPECT_TRUE(XtIsManaged(inner));  // direct children only
  PLIV_ManageChildrenOf(form);
  EXPECT_TRUE(XtIsManaged(a) && XtIsManaged(rc));

  testing::internal::CaptureStderr();
  PLIV_DoForTheChildren(form, 0, 0, 1);
  const std::string out = testing::internal::GetCapturedStderr();
  const size_t inner_line = out.find("  1.0: inner (0 N_butts)"), rc_summary = out.find("Widget 'rowcolumnCBF' (lvl 1)"),
               a_line = out.find("0.0: a (0 N_butts)"), rc_line = out.find("0.1: rowcolumnCBF"),
               summary = out.find("PLIV_DoForTheChildren: Widget 'form' (lvl 0) has (2) children");
  ASSERT_NE(inner_line, std::string::npos) << out;
  ASSERT_NE(summary, std::string::npos) << out;
  EXPECT_LT(inner_line, rc_summary);
  EXPECT_LT(a_line, rc_line);
  EXPECT_LT(rc_summary, rc_line);  // a child's own listing comes before its line
  EXPECT_LT(rc_line, summary);

  testing::internal::CaptureStderr();
  PLIV_DoForTheChildren(form, 7, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Action 7 unknown"), std::string::npos) << err;
  XtDestroyWidget(form);
}

}  // namespace
