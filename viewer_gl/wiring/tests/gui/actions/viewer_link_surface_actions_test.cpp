// A surface of another subject that a linked program sends and has
// prepared: the viewer of the README switches to the surface's group and
// state, goes home and names the group in its title; switching back
// restores the README's view.  The file sorts last of this program: the
// group it registers stays for the run (groups are never removed), and a
// viewer opened later would adopt it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/link/link_incoming.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/wiring/group_switching.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"

// X and the toolkit after GoogleTest and the viewer records.
#include <X11/extensions/XTest.h>

using namespace viewer_actions;

namespace {

NI_group *surface_group(const char *id) {
  const std::vector<float> xyz = {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0};
  const std::vector<int> ijk = {0, 1, 3, 0, 3, 2};
  NI_group *g = NI_new_group_element();
  NI_rename_group(g, "SurfaceObject");
  NI_set_attribute(g, "self_idcode", id);
  NI_set_attribute(g, "Object_Type", "Triangulated_Surface");
  NI_set_attribute(g, "Object_Label", "received");
  NI_set_attribute(g, "do_type", "1");
  NI_set_attribute(g, "Subject_Label", "peer_subject");
  NI_set_attribute(g, "Layer_Name", "smoothwm");
  NI_set_attribute(g, "Side", "left");
  NI_element *n = NI_new_data_element("NewNode_XYZ", static_cast<int>(xyz.size()));
  NI_set_attribute(n, "Node_Dim", "3");
  NI_add_column(n, NI_FLOAT, xyz.data());
  NI_element *m = NI_new_data_element("NewMesh_IJK", static_cast<int>(ijk.size()));
  NI_set_attribute(m, "Mesh_Dim", "3");
  NI_add_column(m, NI_INT, ijk.data());
  NI_add_to_group(g, n);
  NI_add_to_group(g, m);
  return g;
}

// Hands one record to the processor as the listener does; false when it
// was not handled, with what it printed in *err.
bool receive(void *nini, PLIV_SurfaceViewer *sv, std::string *err) {
  testing::internal::CaptureStderr();
  const bool ok = PLIV_process_ZARL_data(nini, sv);
  NI_free_element(nini);
  settle();
  *err = testing::internal::GetCapturedStderr();
  return ok;
}

TEST(LinkSurfaceActions, PreparedSurfaceOfAnotherSubjectSwitchesTheViewersGroup) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  ASSERT_STREQ(v.sv->CurGroupName, "subj");
  // The view moved away from home.
  ASSERT_NE(v.sv->GVS, nullptr);
  v.sv->GVS[v.sv->StdView].translateVec[0] = 37.0f;
  std::string err;
  ASSERT_TRUE(receive(surface_group("peer_surf"), v.sv, &err)) << err;
  NI_element *prep = NI_new_data_element("PrepNewSurface", 0);
  NI_set_attribute(prep, "surface_idcode", "peer_surf");
  ASSERT_TRUE(receive(prep, v.sv, &err)) << err;

  ASSERT_NE(v.sv->CurGroupName, nullptr);
  EXPECT_STREQ(v.sv->CurGroupName, "peer_subject") << err;
  ASSERT_NE(v.sv->State, nullptr);
  EXPECT_STREQ(v.sv->State, "smoothwm") << err;
  // Every shown viewer went home for the new group.
  EXPECT_NE(v.sv->GVS[v.sv->StdView].translateVec[0], 37.0f);
  ASSERT_NE(v.sv->X->Title, nullptr);
  EXPECT_NE(std::string(v.sv->X->Title).find(" peer_subject:"), std::string::npos) << v.sv->X->Title;

  // Back to the README's subject for the tests that follow.
  testing::internal::CaptureStderr();
  const bool back = PLIV_SwitchGroups(v.sv, "subj");
  settle();
  err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(back) << err;
  EXPECT_STREQ(v.sv->CurGroupName, "subj");
  EXPECT_STREQ(v.sv->State, "ico");
  // No step of the switch puts a surface in focus; a pick with button 3 on
  // the README's surface, in the middle of the window, does, as a user's.
  Widget area = static_cast<Widget>(v.sv->X->GLXAREA);
  Display *dpy = XtDisplay(area);
  Dimension w = 0, h = 0;
  XtVaGetValues(area, XmNwidth, &w, XmNheight, &h, nullptr);
  Position x = 0, y = 0;
  XtTranslateCoords(area, static_cast<Position>(w / 2), static_cast<Position>(h / 2), &x, &y);
  XRaiseWindow(dpy, XtWindow(static_cast<Widget>(v.sv->X->TOPLEVEL)));
  XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy, 3, True, 600);
  XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
  XSync(dpy, False);
  ornu_test::wait_until([&] { return PLIV_SV_Focus_SO(v.sv) == v.SO; }, 10000, nullptr, settle);
  settle();
  EXPECT_EQ(PLIV_SV_Focus_SO(v.sv), v.SO);
}

}  // namespace
