// The viewer controller window on the private server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "runtime/trace.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_reader.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "surface/log/command_lists.h"
#include "surface/objects/axis_objects.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/viewer.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer_gl/controllers/viewer_controller.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/windows/viewer_menus.h"
#include "viewer_gl/windows/viewer_window.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/List.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "widgets/text_window.h"

namespace {

using controllers_test::Holder;
using controllers_test::pump;

// A tetrahedron as a FreeSurfer text surface.
const char kTetrahedron[] =
    "#!ascii tetrahedron\n4 4\n0 0 0 0\n40 0 0 0\n0 40 0 0\n0 0 40 0\n0 2 1 0\n0 1 3 0\n0 3 2 0\n1 2 3 0\n";

// Loads the surface list of one group (one surface in state "<group>_tet")
// and sets sv up for it, as a program loading two subjects does.
bool load_group(const std::string &dir, const char *group, PLIV_SurfaceViewer *sv) {
  const std::string surf = dir + "/" + group + ".asc", list = dir + "/" + group + ".spec";
  std::ofstream(surf) << kTetrahedron;
  std::ofstream(list) << "Group = " << group
                      << "\nStateDef = " << group << "_tet\n\nNewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\n"
                      << "SurfaceName = " << group << ".asc\nSurfaceState = " << group << "_tet\nEmbedDimension = 3\n"
                      << "Anatomical = Y\nLocalDomainParent = SAME\n";
  PLIV_SurfSpecFile spec;
  if (!PLIV_AllocSpecFields(&spec)) return false;
  const bool ok = PLIV_Read_SpecFile(list.c_str(), &spec) &&
                  PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList) &&
                  PLIV_RegisterSpecGroup(PLIVg_CF, &spec) && PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, sv, 0);
  PLIV_FreeSpecFields(&spec);
  return ok;
}

struct Viewers {
  Holder holder;
  Viewers() {
    EXPECT_TRUE(ornu_test::run_real_startups());
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 3;
  }
  ~Viewers() {
    for (int i = 0; i < 3; ++i) {
      PLIV_X_ViewCont *vc = PLIVg_SVv[i].X->ViewCont;
      if (vc->TopLevelShell != nullptr) XtDestroyWidget(static_cast<Widget>(vc->TopLevelShell));
      vc->TopLevelShell = nullptr;
      if (vc->SwitchGrouplst != nullptr && vc->SwitchGrouplst->ListShell != nullptr)
        XtDestroyWidget(vc->SwitchGrouplst->ListShell);
    }
    pump();
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
  }
};

std::string title_of(PLIV_Widget shell) {
  char *t = nullptr;
  XtVaGetValues(static_cast<Widget>(shell), XmNtitle, &t, nullptr);
  return t ? t : "";
}

XmListCallbackStruct list_event(int reason, const char *text) {
  XmListCallbackStruct cbs{};
  cbs.reason = reason;
  cbs.item = XmStringCreateLocalized(const_cast<char *>(text));
  return cbs;
}

TEST(ViewerController, OpensWithItsLetterAndSwitchesGroups) {
  ORNU_REQUIRE_DISPLAY();
  Viewers v;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[2];
  PLIV_cb_createViewerCont(v.holder.area, sv, nullptr);
  pump();
  PLIV_X_ViewCont *vc = sv->X->ViewCont;
  ASSERT_NE(vc->TopLevelShell, nullptr);
  EXPECT_EQ(title_of(vc->TopLevelShell), "[C] Viewer Controller");
  ASSERT_NE(vc->SwitchGrouplst, nullptr);
  EXPECT_STREQ(vc->SwitchGrouplst->Label, "[C] Switch Group");
  testing::internal::CaptureStderr();
  PLIV_cb_createViewerCont(v.holder.area, sv, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Should not be here."), std::string::npos);

  // Groups: the list shows them; a single click switches and keeps the
  // list, a double click switches and withdraws it, an unknown text does
  // nothing.
  const bool had_groups = PLIVg_CF->N_Group > 0;
  if (!had_groups) {
    testing::internal::CaptureStderr();
    PLIV_cb_ViewerCont_SwitchGroup(v.holder.area, sv, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No Groups to choose from."), std::string::npos);
    EXPECT_EQ(vc->SwitchGrouplst->ListShell, nullptr);
  }
  // Two subjects loaded and shown in the viewer: it shows the last one.  The
  // eye axis is the one a viewer window makes.
  char dir[] = "/tmp/viewer_groups_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, PLIV_Alloc_Axis("Eye Axis", AO_type), AO_type, PLIV_SCREEN));
  testing::internal::CaptureStderr();
  const bool loaded = load_group(dir, "left", sv) && load_group(dir, "right", sv);
  const std::string load_err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded) << load_err;
  ASSERT_STREQ(sv->CurGroupName, "right");
  // A viewer set up for a subject of a long name: its controller's label
  // names the group and the state the set-up gave, cut to its width.
  {
    PLIV_SurfaceViewer *other = &PLIVg_SVv[1];
    testing::internal::CaptureStderr();
    const bool long_loaded = load_group(dir, "a_rather_long_group_name", other);
    const std::string long_err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(long_loaded) << long_err;
    ASSERT_STREQ(other->CurGroupName, "a_rather_long_group_name");
    PLIV_cb_createViewerCont(v.holder.area, other, nullptr);
    pump();
    Widget label = XtNameToWidget(static_cast<Widget>(other->X->ViewCont->Mainform), "*label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(controllers_test::label_text(label),
              (std::string("Group: a_rather_long_group_name, State: ") + other->State).substr(0, 39));
  }
  PLIV_cb_ViewerCont_SwitchGroup(v.holder.area, sv, nullptr);
  pump();
  PLIV_ScrolledList *SL = vc->SwitchGrouplst;
  ASSERT_NE(SL->ListWidget, nullptr);
  EXPECT_EQ(SL->Hidden, 0);
  int count = 0;
  XtVaGetValues(SL->ListWidget, XmNitemCount, &count, nullptr);
  EXPECT_EQ(count, SL->Entries->N_Entries);
  // The start-up's switcher moves the viewer to the group chosen: the group
  // it shows afterwards, and the surface it holds, are that group's.
  const struct {
    int reason;
    const char *text;
    const char *group;
    int hidden;
  } steps[] = {
      {XmCR_SINGLE_SELECT, "left", "left", 0},
      {XmCR_SINGLE_SELECT, "nowhere", "left", 0},
      {XmCR_DEFAULT_ACTION, "right", "right", 1},
  };
  for (const auto &st : steps) {
    XmListCallbackStruct cbs = list_event(st.reason, st.text);
    testing::internal::CaptureStderr();
    PLIV_cb_SelectSwitchGroup(SL->ListWidget, sv, &cbs);
    const std::string err = testing::internal::GetCapturedStderr();
    XmStringFree(cbs.item);
    EXPECT_STREQ(sv->CurGroupName, st.group) << st.text << "\n" << err;
    std::vector<std::string> shown;  // the groups of the surfaces the viewer shows
    for (int k = 0; k < sv->N_DO; ++k) {
      const PLIV_DO &d = PLIVg_DOv[sv->RegistDO[k].iDO];
      if (d.ObjectType == SO_type) shown.emplace_back(static_cast<const PLIV_SurfaceObject *>(d.OP)->Group);
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), st.group), shown.end()) << st.text;
    EXPECT_EQ(SL->Hidden, st.hidden) << st.text;
  }
  // Close withdraws; the widgets stay.
  PLIV_cb_closeViewerCont(nullptr, sv, nullptr);
  pump();
  EXPECT_TRUE(XtIsRealized(static_cast<Widget>(vc->TopLevelShell)));
  testing::internal::CaptureStderr();
  PLIV_cb_ViewerCont_SwitchState(nullptr, sv, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not implemented yet.\nUse ',' and '.' keys"),
            std::string::npos);
}

TEST(ViewerController, DescriptionWindowIsOneAndTheButtonShowsIt) {
  ORNU_REQUIRE_DISPLAY();
  Viewers v;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  PLIV_cb_createViewerCont(v.holder.area, sv, nullptr);
  pump();
  PLIV_X_ViewCont *vc = sv->X->ViewCont;
  Pixel before = 0, after = 0;
  XtVaGetValues(static_cast<Widget>(vc->ViewerInfo_pb), XmNbackground, &before, nullptr);
  PLIV_cb_moreViewerInfo(nullptr, sv, nullptr);
  pump();
  void *first = vc->ViewerInfo_TextShell;
  ASSERT_NE(first, nullptr);
  PLIV_cb_moreViewerInfo(nullptr, sv, nullptr);
  EXPECT_EQ(vc->ViewerInfo_TextShell, first);
  XtVaGetValues(static_cast<Widget>(vc->ViewerInfo_pb), XmNbackground, &after, nullptr);
  EXPECT_NE(after, before);  // inverted while the window is open
  KDX_textwin_kill_CB(nullptr, first, nullptr);
  pump();
  EXPECT_EQ(vc->ViewerInfo_TextShell, nullptr);
  XtVaGetValues(static_cast<Widget>(vc->ViewerInfo_pb), XmNbackground, &after, nullptr);
  EXPECT_EQ(after, before);
}

// n viewer windows made by the window code; false when one is not made,
// with what their making printed in *err.
bool make_viewer_windows(int n, std::string *err) {
  testing::internal::CaptureStderr();
  bool made = true;
  for (int i = 0; i < n; ++i) made = PLIV_X_SurfaceViewer_Create() && made;
  *err = testing::internal::GetCapturedStderr();
  return made;
}

// The windows go from the screen as a close takes them (the last close
// would end the program), and the records go, for the tests after.
void release_viewer_windows() {
  PLIV_forget_current_context();
  for (int i = 0; i < PLIVg_N_SVv; ++i)
    if (PLIVg_SVv[i].X != nullptr && PLIVg_SVv[i].X->TOPLEVEL != nullptr)
      XtUnrealizeWidget(static_cast<Widget>(PLIVg_SVv[i].X->TOPLEVEL));
  XSync(static_cast<Display *>(PLIVg_SVv[0].X->XDisplay), False);
  PLIV_reset_gl_windows();
  PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
}

// Three viewer windows made by the window code, with their own Help menus:
// the switches set the toggle of every mapped viewer.  The one left out is
// unmapped as a user's iconify does: its map-state handler marks it.
TEST(ViewerController, HelpMenuSwitchesReachEveryMappedViewer) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_EQ(PLIVg_SVv, nullptr) << "the tests before released their records";
  std::string err;
  ASSERT_TRUE(make_viewer_windows(3, &err)) << err;
  ASSERT_GE(PLIVg_N_SVv, 3);
  std::vector<Widget> toggles;
  for (int i = 0; i < 3; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    ASSERT_EQ(sv->Open, 1) << i;
    ASSERT_NE(sv->X->HelpMenu, nullptr) << i;
    for (int slot : {PLIV_HELP_MENU_IO_NOTIFY, PLIV_HELP_MENU_ECHO_KEYPRESS}) {
      Widget t = static_cast<Widget>(sv->X->HelpMenu->mw[slot]);
      ASSERT_NE(t, nullptr) << i << " " << slot;
      toggles.push_back(t);
    }
  }
  Widget shell1 = static_cast<Widget>(PLIVg_SVv[1].X->TOPLEVEL);
  XtAppContext viewer_app = XtWidgetToApplicationContext(shell1);
  auto viewer_pump = [&] {
    XSync(XtDisplay(shell1), False);
    while (XtAppPending(viewer_app) != 0) XtAppProcessEvent(viewer_app, XtIMAll);
  };
  XtUnmapWidget(shell1);
  ASSERT_TRUE(ornu_test::wait_until([] { return PLIV_gl_window(1)->unmapped != 0; }, 5000, nullptr, viewer_pump));
  EXPECT_EQ(PLIVg_SVv[1].isShaded, 0);
  PLIV_setIO_notify(5);
  EXPECT_EQ(PLIVg_CF->InOut_Notify, 1);
  PLIV_setEcho_KeyPress(1);
  EXPECT_EQ(PLIVg_CF->Echo_KeyPress, 1);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) EXPECT_EQ(XmToggleButtonGetState(toggles[2 * i + k]), i != 1) << i << k;
  PLIV_setIO_notify(0);
  PLIV_setEcho_KeyPress(0);
  EXPECT_EQ(PLIVg_CF->InOut_Notify, 0);
  EXPECT_FALSE(XmToggleButtonGetState(toggles[0]));
  release_viewer_windows();
}

// A viewer closed after it was the one drawn last is not drawn again: the
// redraw skips the open test for the viewer drawn last, and the drawing
// itself refuses the closed viewer.
TEST(ViewerController, AClosedViewerDrawnLastIsRefusedByTheDrawing) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_EQ(PLIVg_SVv, nullptr) << "the tests before released their records";
  std::string err;
  ASSERT_TRUE(make_viewer_windows(2, &err)) << err;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[1];
  Widget shell = static_cast<Widget>(sv->X->TOPLEVEL);
  XtAppContext app = XtWidgetToApplicationContext(shell);
  auto pump = [&] {
    XSync(XtDisplay(shell), False);
    while (XtAppPending(app) != 0) XtAppProcessEvent(app, XtIMAll);
  };
  ASSERT_TRUE(ornu_test::wait_until([&] { return PLIV_gl_window(1)->drawable != 0; }, 5000, nullptr, pump));
  PLIV_handleRedisplay(sv->X->GLXAREA);  // viewer 1 is now the one drawn last
  PLIV_ButtClose_pushed(shell, nullptr, nullptr);
  ASSERT_EQ(sv->Open, 0);
  testing::internal::CaptureStderr();
  PLIV_handleRedisplay(sv->X->GLXAREA);
  pump();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Very weird to be here with Open flag = 0"), std::string::npos) << err;
  release_viewer_windows();
}

using controllers_test::viewable;
using controllers_test::xtest_click;

std::string file_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Clicks WHelp, then `target` once the button's tracking has started: the
// release on WHelp queues the second click, which the tracking loop meets.
Widget g_then = nullptr;
void click_then(XtPointer, XtIntervalId *) { xtest_click(g_then); }
void queue_second_click(Widget w, XtPointer, XEvent *, Boolean *) {
  XtAppAddTimeOut(XtWidgetToApplicationContext(w), 0, click_then, nullptr);
}
void whelp_then_click(Widget whelp, Widget target) {
  g_then = target;
  XtInsertEventHandler(whelp, ButtonReleaseMask, False, queue_second_click, nullptr, XtListHead);
  xtest_click(whelp);
}

// WHelp, then a click on "more": the browser (a script of the test's own,
// run with an argument vector) gets the page of "ViewerCont->more"; a click
// on the group label, which has no help name, gives the notice instead.
TEST(ViewerController, WebHelpOpensThePageOfTheClickedControl) {
  ORNU_REQUIRE_DISPLAY();
  Viewers v;
  char dir[] = "/tmp/webhelpXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string out = std::string(dir) + "/url", script = std::string(dir) + "/browser";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nprintf '%s' \"$1\" > " << out << ".part && mv " << out << ".part " << out << "\n";
  }
  chmod(script.c_str(), 0700);
  setenv("ORNU_WEB_BROWSER", script.c_str(), 1);
  setenv("PLIV_WebHelpServer", "https://help.example", 1);
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  PLIV_cb_createViewerCont(v.holder.area, sv, nullptr);
  PLIV_X_ViewCont *vc = sv->X->ViewCont;
  Widget form = static_cast<Widget>(vc->Mainform);
  Widget whelp = XtNameToWidget(form, "*WHelp"), more = static_cast<Widget>(vc->ViewerInfo_pb);
  Widget label = XtNameToWidget(form, "*label");
  ASSERT_TRUE(whelp && more && label);
  ASSERT_TRUE(ornu_test::wait_until([&] { return viewable(whelp) && viewable(more); }, 5000, nullptr, pump));

  whelp_then_click(whelp, more);
  ASSERT_TRUE(ornu_test::wait_until([&] { return !file_text(out).empty(); }, 10000, nullptr, pump));
  EXPECT_EQ(file_text(out), "https://help.example/pub/dist/doc/htmldoc/PLIV/Controllers.html#ViewerCont_more");

  testing::internal::CaptureStderr();
  XtRemoveEventHandler(whelp, ButtonReleaseMask, False, queue_second_click, nullptr);
  whelp_then_click(whelp, label);
  std::string err;
  ornu_test::wait_until(
      [&] {
        err += testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return err.find("Could not find web help") != std::string::npos;
      },
      10000, nullptr, pump);
  err += testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not find web help where you clicked (label).Try again in vicinity."), std::string::npos)
      << err;
  unsetenv("ORNU_WEB_BROWSER");
  unsetenv("PLIV_WebHelpServer");
  std::remove(out.c_str());
  std::remove(script.c_str());
  rmdir(dir);
}

}  // namespace
