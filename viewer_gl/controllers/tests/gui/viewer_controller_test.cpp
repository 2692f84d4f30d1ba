// The viewer controller window on the private server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "runtime/trace.h"
#include "surface/log/command_lists.h"
#include "tests/support/gui/private_display.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/viewer.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/viewer_controller.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/List.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

#include "viewer_gl/controllers/tests/gui/gui_support.h"
#include "widgets/text_window.h"

namespace {

using controllers_test::Holder;
using controllers_test::pump;

std::vector<std::string> switched;
bool record_switch(PLIV_SurfaceViewer *, const char *name) {
  switched.push_back(name);
  return true;
}

struct Viewers {
  Holder holder;
  Viewers() {
    static const bool started = [] {
      const bool ok = PLIV_viewer_startup();
      PLIV_viewer_gl_startup();
      return ok;
    }();
    EXPECT_TRUE(started);
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 3;
    // The controller's group list is tested against a recorder; the
    // start-up's switcher is put back after.
    real_switcher_ = PLIV_group_switcher();
    PLIV_set_group_switcher(record_switch);
    switched.clear();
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
    PLIV_set_group_switcher(real_switcher_);
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
  }
  PLIV_GroupSwitcher real_switcher_ = nullptr;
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
  free(sv->CurGroupName);
  sv->CurGroupName = strdup("a_rather_long_group_name");
  sv->State = const_cast<char *>("inflated_and_more");
  PLIV_cb_createViewerCont(v.holder.area, sv, nullptr);
  pump();
  PLIV_X_ViewCont *vc = sv->X->ViewCont;
  ASSERT_NE(vc->TopLevelShell, nullptr);
  EXPECT_EQ(title_of(vc->TopLevelShell), "[C] Viewer Controller");
  Widget label = XtNameToWidget(static_cast<Widget>(vc->Mainform), "*label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(controllers_test::label_text(label),
            std::string("Group: a_rather_long_group_name, State: inflated_and_more").substr(0, 39));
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
  ASSERT_TRUE(PLIV_RegisterGroup(PLIVg_CF, "left"));
  ASSERT_TRUE(PLIV_RegisterGroup(PLIVg_CF, "right"));
  PLIV_cb_ViewerCont_SwitchGroup(v.holder.area, sv, nullptr);
  pump();
  PLIV_ScrolledList *SL = vc->SwitchGrouplst;
  ASSERT_NE(SL->ListWidget, nullptr);
  EXPECT_EQ(SL->Hidden, 0);
  int count = 0;
  XtVaGetValues(SL->ListWidget, XmNitemCount, &count, nullptr);
  EXPECT_EQ(count, SL->Entries->N_Entries);
  const struct {
    int reason;
    const char *text;
    std::vector<std::string> switched;
    int hidden;
  } steps[] = {
      {XmCR_SINGLE_SELECT, "right", {"right"}, 0},
      {XmCR_SINGLE_SELECT, "nowhere", {"right"}, 0},
      {XmCR_DEFAULT_ACTION, "left", {"right", "left"}, 1},
  };
  for (const auto &st : steps) {
    XmListCallbackStruct cbs = list_event(st.reason, st.text);
    PLIV_cb_SelectSwitchGroup(SL->ListWidget, sv, &cbs);
    XmStringFree(cbs.item);
    EXPECT_EQ(switched, st.switched) << st.text;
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

TEST(ViewerController, HelpMenuSwitchesReachEveryMappedViewer) {
  ORNU_REQUIRE_DISPLAY();
  Viewers v;
  std::vector<Widget> toggles;
  for (int i = 0; i < 3; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    sv->X->TOPLEVEL = v.holder.top;
    for (int slot : {9, 10}) {
      Widget t = XtVaCreateManagedWidget("toggle", xmToggleButtonWidgetClass, v.holder.area, nullptr);
      sv->X->HelpMenu->mw[slot] = t;
      toggles.push_back(t);
    }
  }
  PLIVg_SVv[1].isShaded = 1;
  const int trace = DBG_trace;
  PLIV_setIO_notify(5);
  EXPECT_EQ(PLIVg_CF->InOut_Notify, 1);
  EXPECT_EQ(DBG_trace, 1);
  PLIV_setEcho_KeyPress(1);
  EXPECT_EQ(PLIVg_CF->Echo_KeyPress, 1);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) EXPECT_EQ(XmToggleButtonGetState(toggles[2 * i + k]), i != 1) << i << k;
  PLIV_setIO_notify(0);
  PLIV_setEcho_KeyPress(0);
  EXPECT_EQ(PLIVg_CF->InOut_Notify, 0);
  EXPECT_FALSE(XmToggleButtonGetState(toggles[0]));
  DBG_trace = trace;
  for (int i = 0; i < 3; ++i) {
    PLIVg_SVv[i].X->TOPLEVEL = nullptr;
    PLIVg_SVv[i].X->HelpMenu->mw[9] = PLIVg_SVv[i].X->HelpMenu->mw[10] = nullptr;
  }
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
