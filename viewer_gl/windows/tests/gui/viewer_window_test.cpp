// Viewer windows on the private X server: ten open and an eleventh is
// refused, a closed slot is opened again with its own shell, new windows go
// to the right of the last one, the menus hold their entries, and their
// callbacks reach the command engine.  Closing the last window ends the
// application with status 0 (in a child process).
#include "viewer_gl/windows/viewer_window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/view_states.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/windows/view_files.h"
#include "viewer_gl/windows/viewer_menus.h"

// The X and toolkit headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <Xm/FileSB.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

namespace {

std::string widget_name(PLIV_Widget w) { return w != nullptr ? XtName(static_cast<Widget>(w)) : "(none)"; }

// Position of a realized shell on the root window.
void root_position(PLIV_Widget shell, int *x, int *y) {
  Widget w = static_cast<Widget>(shell);
  Window child = 0;
  XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), 0, 0, x, y, &child);
}


// Run only as the child of LastCloseEndsTheApplication.
TEST(ViewerWindowChild, DISABLED_OpenAndCloseTheOnlyViewer) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_TRUE(PLIV_X_SurfaceViewer_Create());
  PLIV_viewer_process_pending();
  PLIV_ButtClose_pushed(PLIVg_SVv[0].X->GLXAREA, nullptr, nullptr);
  _exit(3);  // not reached when the close ended the application
}

TEST(ViewerWindow, LastCloseEndsTheApplication) {
  ORNU_REQUIRE_DISPLAY();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A fresh process of this program with a server of its own.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl("/proc/self/exe", "viewer_window_child", "--gtest_also_run_disabled_tests",
          "--gtest_filter=ViewerWindowChild.*", static_cast<char *>(nullptr));
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ViewerWindow, TenOpenTheEleventhIsRefusedAndClosedSlotsReopen) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  // Viewers other tests of this program opened count too.
  for (int i = 0; PLIVg_CF == nullptr || PLIVg_CF->OpenViewerCount < PLIV_MAX_SURF_VIEWERS; ++i)
    ASSERT_TRUE(PLIV_X_SurfaceViewer_Create()) << "opening " << i;
  PLIV_viewer_process_pending();
  EXPECT_EQ(PLIVg_CF->OpenViewerCount, 10);
  const int made = PLIV_viewer_windows_made();
  EXPECT_GE(made, 10);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    EXPECT_TRUE(PLIVg_SVv[i].Open);
    EXPECT_TRUE(XtIsRealized(static_cast<Widget>(PLIVg_SVv[i].X->TOPLEVEL)));
    EXPECT_EQ(widget_name(PLIVg_SVv[i].X->GLXAREA), "glxarea");
  }
  // Even a refused opening leaves clipping-plane mode, with no plane file
  // pending.
  PLIV_clip_planes()->clippingPlaneMode = 1;
  PLIV_clip_planes()->clippingPlaneFile = strdup("planes.txt");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_X_SurfaceViewer_Create());
  EXPECT_EQ(PLIV_clip_planes()->clippingPlaneMode, 0);
  EXPECT_EQ(PLIV_clip_planes()->clippingPlaneFile, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Error PLIV_X_SurfaceViewer_Create: Cannot open more than 10 viewers.\n"),
            std::string::npos);
  EXPECT_EQ(PLIVg_CF->OpenViewerCount, 10);

  // The second window was placed to the right of the first.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  root_position(PLIVg_SVv[0].X->TOPLEVEL, &x0, &y0);
  root_position(PLIVg_SVv[1].X->TOPLEVEL, &x1, &y1);
  EXPECT_GT(x1, x0);

  // Closing slots 3 and 0 frees them; the next openings take 0, then 3,
  // each with the shell it had.
  PLIV_Widget shell3 = PLIVg_SVv[3].X->TOPLEVEL, shell0 = PLIVg_SVv[0].X->TOPLEVEL;
  PLIV_ButtClose_pushed(PLIVg_SVv[3].X->GLXAREA, nullptr, nullptr);
  PLIV_ButtClose_pushed(shell0, nullptr, nullptr);
  EXPECT_FALSE(PLIVg_SVv[3].Open);
  EXPECT_FALSE(XtIsRealized(static_cast<Widget>(shell3)));
  EXPECT_EQ(PLIVg_CF->OpenViewerCount, 8);
  // A second close of a closed viewer changes nothing.
  testing::internal::CaptureStderr();
  PLIV_ButtClose_pushed(shell3, nullptr, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Viewer 3 already closed (0)"), std::string::npos);
  EXPECT_EQ(PLIVg_CF->OpenViewerCount, 8);
  ASSERT_TRUE(PLIV_X_SurfaceViewer_Create());
  EXPECT_TRUE(PLIVg_SVv[0].Open);
  EXPECT_FALSE(PLIVg_SVv[3].Open);
  ASSERT_TRUE(PLIV_X_SurfaceViewer_Create());
  EXPECT_TRUE(PLIVg_SVv[3].Open);
  EXPECT_EQ(PLIVg_SVv[3].X->TOPLEVEL, shell3);
  EXPECT_EQ(PLIVg_SVv[0].X->TOPLEVEL, shell0);
  EXPECT_TRUE(XtIsRealized(static_cast<Widget>(shell3)));
  EXPECT_EQ(PLIVg_CF->OpenViewerCount, 10);
  // Windows made stay counted through closing and reopening.
  EXPECT_EQ(PLIV_viewer_windows_made(), made);

  // A widget of no viewer closes nothing.
  testing::internal::CaptureStderr();
  PLIV_ButtClose_pushed(PLIVg_SVv[2].X->FileMenu->mw[1], nullptr, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Widget not Found!"), std::string::npos);
  EXPECT_EQ(PLIVg_CF->OpenViewerCount, 10);

  // Entering a viewer makes it the pointer's viewer and asks for a redraw
  // with cause 5.
  PLIV_gl_window(4)->redisplay_pending = 0;
  PLIV_SetcSV(PLIVg_SVv[4].X->TOPLEVEL, nullptr, nullptr, nullptr);
  EXPECT_EQ(PLIVg_CF->PointerLastInViewer, 4);
  EXPECT_EQ(PLIV_gl_window(4)->redisplay_cause, 5);
  EXPECT_TRUE(PLIVg_SVv[4].ResetGLStateVariables);
}

TEST(ViewerWindow, MenusHoldTheirEntriesAndRunTheirCommands) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_NE(PLIVg_SVv, nullptr);  // the windows of the test before
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[2];
  struct Case {
    PLIV_MENU_WIDGET *mw;
    std::vector<std::string> names;
  } cases[] = {
      {sv->X->FileMenu, {"File", "Save View", "Load View", "Close"}},
      {sv->X->ViewMenu,
       {"View", "PLIV Controller", "Object Controller", "Viewer Controller", "Separator 1", "Cross Hair",
        "Node in Focus", "Selected Faceset"}},
      {sv->X->ToolsMenu, {"Tools", "Draw ROI"}},
      {sv->X->HelpMenu,
       {"Help", "Web help", "Usage", "Message Log", "Separator 1", "PLIV Global", "Viewer struct", "Surface struct",
        "Separator 2", "InOut Notify", "Echo Keypresses", "MemTrace"}},
  };
  for (const Case &c : cases)
    for (size_t k = 0; k < c.names.size(); ++k) EXPECT_EQ(widget_name(c.mw->mw[k]), c.names[k]) << "slot " << k;

  // The View toggles start from the viewer's flags; Help is the bar's help entry.
  EXPECT_EQ(PLIV_menu_toggle_state(sv->X->ViewMenu, PLIV_VIEW_MENU_CROSSHAIR), sv->ShowCrossHair != 0);
  EXPECT_EQ(PLIV_menu_toggle_state(sv->X->ViewMenu, PLIV_VIEW_MENU_SELECTED_NODE), sv->ShowSelectedNode != 0);
  Widget help = nullptr;
  XtVaGetValues(XtParent(static_cast<Widget>(sv->X->HelpMenu->mw[0])), XmNmenuHelpWidget, &help, nullptr);
  EXPECT_EQ(help, sv->X->HelpMenu->mw[0]);
  // "Close" shows no accelerator text; "Cross Hair" shows F3.
  XmString at = nullptr;
  XtVaGetValues(static_cast<Widget>(sv->X->FileMenu->mw[PLIV_FILE_MENU_CLOSE]), XmNacceleratorText, &at, nullptr);
  EXPECT_EQ(at, nullptr);
  if (at != nullptr) XmStringFree(at);

  // Choosing entries runs their commands for this viewer: the cross hair and
  // the selected node switch ("Save View" and "Load View": the next test).
  auto flip = [](PLIV_MENU_WIDGET *mw, int slot) {
    auto *w = static_cast<Widget>(mw->mw[slot]);
    XmToggleButtonSetState(w, XmToggleButtonGetState(w) ? False : True, True);
  };
  const int cross = sv->ShowCrossHair, node = sv->ShowSelectedNode;
  testing::internal::CaptureStderr();
  flip(sv->X->ViewMenu, PLIV_VIEW_MENU_CROSSHAIR);
  EXPECT_EQ(sv->ShowCrossHair, !cross);
  flip(sv->X->ViewMenu, PLIV_VIEW_MENU_SELECTED_NODE);
  EXPECT_EQ(sv->ShowSelectedNode, !node);
  testing::internal::GetCapturedStderr();
  flip(sv->X->ViewMenu, PLIV_VIEW_MENU_CROSSHAIR);  // back as it was
  flip(sv->X->ViewMenu, PLIV_VIEW_MENU_SELECTED_NODE);
  EXPECT_EQ(sv->ShowCrossHair, cross);
  EXPECT_EQ(sv->ShowSelectedNode, node);

  // "Echo Keypresses" chosen in one viewer flips the flag and the toggle of
  // every other viewer.
  const unsigned char echo = PLIVg_CF->Echo_KeyPress;
  flip(sv->X->HelpMenu, PLIV_HELP_MENU_ECHO_KEYPRESS);
  EXPECT_NE(PLIVg_CF->Echo_KeyPress, echo);
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i)
    EXPECT_EQ(PLIV_menu_toggle_state(PLIVg_SVv[i].X->HelpMenu, PLIV_HELP_MENU_ECHO_KEYPRESS),
              PLIVg_CF->Echo_KeyPress != 0)
        << "viewer " << i;
}

// Answers the view-file dialog with path.
void answer_dialog(const std::string &path) {
  Widget d = static_cast<Widget>(PLIV_view_file_dialog());
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(XtIsManaged(d));
  XmFileSelectionBoxCallbackStruct cbs{};
  cbs.reason = XmCR_OK;
  cbs.value = XmStringCreateLocalized(const_cast<char *>(path.c_str()));
  XtCallCallbacks(d, XmNokCallback, &cbs);
  XmStringFree(cbs.value);
  EXPECT_FALSE(XtIsManaged(d));
}

// Viewer i of the array with a current view state, made when it has none.
PLIV_SurfaceViewer *viewer_with_state(int i) {
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
  if (sv->iState < 0 && PLIV_New_ViewState(sv)) sv->iState = 0;
  return sv;
}

TEST(ViewerWindow, SaveViewAndLoadViewRestoreTheView) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_NE(PLIVg_SVv, nullptr);
  PLIV_SurfaceViewer *sv = viewer_with_state(1);
  ASSERT_GE(sv->iState, 0);
  ornu_test::TempDir dir("views");
  float *q = sv->GVS[sv->StdView].currentQuat;
  const float saved[4] = {0.5f, 0.5f, -0.5f, 0.5f};
  for (int k = 0; k < 4; ++k) q[k] = saved[k];
  sv->FOV[sv->iState] = 21.0f;
  testing::internal::CaptureStderr();
  XtCallCallbacks(static_cast<Widget>(sv->X->FileMenu->mw[1]), XmNactivateCallback, nullptr);
  answer_dialog(dir.file("kept"));
  ASSERT_FALSE(dir.read("kept.zarl.vvs").empty());
  for (int k = 0; k < 4; ++k) q[k] = 0.0f;
  sv->FOV[sv->iState] = 60.0f;
  XtCallCallbacks(static_cast<Widget>(sv->X->FileMenu->mw[2]), XmNactivateCallback, nullptr);
  answer_dialog(dir.file("kept.zarl.vvs"));
  testing::internal::GetCapturedStderr();
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(q[k], saved[k]);
  EXPECT_FLOAT_EQ(sv->FOV[sv->iState], 21.0f);
  // Load View takes the name Save View was given: the reader adds the
  // ending, so the dialog looks for the file it will read.
  for (int k = 0; k < 4; ++k) q[k] = 0.0f;
  sv->FOV[sv->iState] = 60.0f;
  testing::internal::CaptureStderr();
  XtCallCallbacks(static_cast<Widget>(sv->X->FileMenu->mw[2]), XmNactivateCallback, nullptr);
  answer_dialog(dir.file("kept"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("not found"), std::string::npos) << err;
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(q[k], saved[k]);
  EXPECT_FLOAT_EQ(sv->FOV[sv->iState], 21.0f);
  // A name whose file the reader would not find is refused, naming that
  // file; the dialog stays up.
  testing::internal::CaptureStderr();
  XtCallCallbacks(static_cast<Widget>(sv->X->FileMenu->mw[2]), XmNactivateCallback, nullptr);
  Widget d = static_cast<Widget>(PLIV_view_file_dialog());
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(PLIV_FileSelection_Accept(dir.file("absent").c_str()));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("File " + dir.file("absent.zarl.vvs") + " not found"), std::string::npos) << err;
  EXPECT_TRUE(XtIsManaged(d));
  PLIV_FileSelection_Cancel();
}

// A view-file command from a widget with no viewer of its own opens its dialog over that widget
// and saves the first viewer's view.
TEST(ViewerWindow, AViewFileCommandOverAWidgetServesTheFirstViewer) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_NE(PLIVg_SVv, nullptr);
  PLIV_SurfaceViewer *first = viewer_with_state(0);
  ASSERT_GE(first->iState, 0);
  first->FOV[first->iState] = 33.0f;
  Widget over = static_cast<Widget>(PLIVg_SVv[1].X->TOPLEVEL);
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_SaveViewFileSelection);
  DListElmt *el =
      PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, nullptr, false, SEI_AtHead, nullptr);
  ASSERT_NE(el, nullptr);
  PLIV_RegisterEngineListCommand(list, ED, SEF_ip, over, SES_Pliv, nullptr, false, SEI_In, el);
  ASSERT_TRUE(PLIV_Engine(&list));
  Widget d = static_cast<Widget>(PLIV_view_file_dialog());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(XtParent(XtParent(d)), over);
  ornu_test::TempDir dir("views_over");
  testing::internal::CaptureStderr();
  answer_dialog(dir.file("first"));
  testing::internal::GetCapturedStderr();
  EXPECT_NE(dir.read("first.zarl.vvs").find("33"), std::string::npos) << dir.read("first.zarl.vvs");
}

// A saved view records the controller of the focus object where its shell
// stands, also once the controller was closed: closing keeps the shell.
TEST(ViewerWindow, SaveViewRecordsTheFocusObjectsControllerAfterItsClose) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_NE(PLIVg_SVv, nullptr);
  PLIV_SurfaceViewer *sv = viewer_with_state(1);
  ASSERT_GE(sv->iState, 0);
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 3, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  ASSERT_TRUE(PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  sv->Focus_DO_ID = PLIVg_N_DOv - 1;
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(nullptr, SO_type), nullptr);  // no shell yet
  ASSERT_TRUE(PLIV_viewSurfaceCont(nullptr, SO, sv));
  PLIV_viewer_process_pending();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
  ASSERT_NE(c->TLS, nullptr);
  PLIV_cb_closeSurfaceCont(nullptr, SO, nullptr);
  PLIV_viewer_process_pending();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(c->IsOpen, 0);
  int found = -1;
  EXPECT_EQ(PLIV_any_ADO_with_open_Cont(&found, SO_type), SO);
  EXPECT_EQ(found, sv->Focus_DO_ID);
  Position x = -1, y = -1;
  XtVaGetValues(static_cast<Widget>(c->TLS), XmNx, &x, XmNy, &y, nullptr);
  ornu_test::TempDir dir("views_cont");
  testing::internal::CaptureStderr();
  XtCallCallbacks(static_cast<Widget>(sv->X->FileMenu->mw[1]), XmNactivateCallback, nullptr);
  answer_dialog(dir.file("closed"));
  testing::internal::GetCapturedStderr();
  const std::string saved = dir.read("closed.zarl.vvs");
  EXPECT_NE(saved.find("ContX = \"" + std::to_string(x) + "\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("ContY = \"" + std::to_string(y) + "\""), std::string::npos) << saved;
  sv->Focus_DO_ID = -1;
}

TEST(ViewerWindow, ToolkitWarningsAreLoggedAndEveryTenthNoticed) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_TRUE(ornu_test::run_real_startups());
  ASSERT_NE(PLIVg_CF, nullptr);
  const long before = PLIV_XtWarn_count();
  int notices = 0;
  for (int k = 0; k < 20; ++k) {
    testing::internal::CaptureStderr();
    char text[] = "made-up warning";
    PLIV_XtWarn_handler(text);
    const std::string err = testing::internal::GetCapturedStderr();
    if (err.find("X11 warnings so far") == std::string::npos) continue;
    ++notices;
    // The header names the source file alone, never the build's path to it.
    EXPECT_EQ(err.rfind("++     Notice PLIV_XtWarn_handler (viewer_menus.cpp:", 0), 0u) << err;
  }
  EXPECT_EQ(PLIV_XtWarn_count(), before + 20);
  EXPECT_EQ(notices, 2);  // one in every ten
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_XtErr_handler(nullptr, nullptr), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Intercepted fatal X11 error: (null)"), std::string::npos);
}

}  // namespace
