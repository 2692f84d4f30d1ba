// The viewer's actions as a user reaches them, with the three start-ups'
// members only, on a viewer opened from a program on a surface list (as the
// README shows): every engine command code has a handler, every key of the
// key dispatcher reaches its handler, keys do what they announce, and the
// items of the viewer's menus do what they say.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/parsed_names.h"
#include "surface/link/work_procedures.h"
#include "surface/log/engine_command_codes.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/engine/text_window_commands.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/input/input_events.h"
#include "viewer/keys/key_dispatch.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/masks/mask_list.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/view_states.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/masks/draw_roi_toggles.h"
#include "viewer_gl/masks/draw_roi_window.h"
#include "viewer_gl/masks/file_dialogs.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/snapshots.h"
#include "viewer_gl/windows/view_files.h"
#include "viewer_gl/windows/viewer_window.h"
#include "viewer_gl/wiring/tests/gui/actions/actions_support.h"
#include "widgets/imseq/snapshot_viewer.h"
#include "widgets/text_window.h"

// X and the toolkit after GoogleTest and the viewer records.
#include <X11/extensions/XTest.h>
#include <X11/Intrinsic.h>
#include <Xm/Text.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>
#include <Xm/Xm.h>

using namespace viewer_actions;

namespace {

std::string text_window_text(int kind) {
  void **slot = PLIV_text_window_slot(kind);
  if (slot == nullptr || *slot == nullptr) return "";
  auto *tw = static_cast<KDX_textwin *>(*slot);
  char *t = XmTextGetString(tw->text);
  std::string out = t != nullptr ? t : "";
  XtFree(t);
  return out;
}

bool momentum_on(const PLIV_SurfaceViewer *sv) { return sv->GVS[sv->StdView].ApplyMomentum != 0; }

TEST(Actions, AProgramOpensAViewerOnASurfaceList) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr) << v.setup_errors;
  // No group registered and no eye axis made by hand: the set-up succeeds.
  EXPECT_TRUE(v.set_up) << v.setup_errors;
  EXPECT_GE(PLIV_GetEyeAxis(v.sv, PLIVg_DOv, PLIVg_N_DOv), 0);
  ASSERT_NE(v.SO, nullptr);
  EXPECT_STREQ(v.SO->Label, "lh.ico.asc");
  // The size asked for before realisation is the viewer's too.
  Dimension w = 0, h = 0;
  XtVaGetValues(static_cast<Widget>(v.sv->X->GLXAREA), XmNwidth, &w, XmNheight, &h, nullptr);
  EXPECT_EQ(v.sv->X->WIDTH, w);
  EXPECT_EQ(v.sv->X->HEIGHT, h);
  EXPECT_GT(w, 300);
  EXPECT_NEAR(v.sv->Aspect, static_cast<float>(w) / h, 1e-4);
  // A queued redraw runs under the event processing.
  PLIV_postRedisplay(v.sv->X->GLXAREA, nullptr, nullptr);
  PLIV_viewer_process_pending();
  EXPECT_EQ(PLIV_workproc_count(), 0);
  // The surface is drawn over the background at the centre.
  const std::vector<unsigned char> c = centre_pixel(v.sv);
  EXPECT_GT(c[0] + c[1] + c[2], 30) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
}

TEST(Actions, EveryEngineCommandCodeHasAHandler) {
  ORNU_REQUIRE_DISPLAY();
  ASSERT_NE(ReadmeViewer::get().sv, nullptr);
  for (int code = 1; code < SE_BadCode; ++code) {
    EXPECT_NE(PLIV_engine_handlers().by_code[code], PLIV_DefaultEngineHandler()) << PLIV_CommandString(code) << " (" << code << ")";
  }
}

// Every key the dispatcher knows, in every modifier state, in and out of
// developer and clipping-plane mode, reaches a handler that does not say
// that its action is missing.
TEST(Actions, EveryKeyOfTheDispatcherReachesItsHandler) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  std::vector<int64_t> keys;
  for (int64_t k = 0x20; k <= 0x7e; ++k) keys.push_back(k);
  for (int64_t k = 0xffbe; k <= 0xffca; ++k) keys.push_back(k);
  for (int64_t k : {0xff1b, 0xff50, 0xff51, 0xff52, 0xff53, 0xff54, 0xfe51}) keys.push_back(k);
  const unsigned states[] = {0, PLIV_ShiftMask, PLIV_ControlMask, PLIV_Mod1Mask, PLIV_ControlMask | PLIV_Mod1Mask,
                             PLIV_ShiftMask | PLIV_ControlMask};
  ornu_test::TempDir out("viewer_keys");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  int run = 0;
  std::set<std::string> seen;
  std::set<const PLIV_KeyRow *> chosen;
  for (bool clip : {false, true})
    for (bool dev : {false, true})
      for (int64_t k : keys)
        for (unsigned st : states) {
          PLIV_KeyCall call;
          if (!PLIV_KeyDispatchChoice(k, st, dev, clip, &call)) continue;
          chosen.insert(call.row);
          const std::string name = std::string(call.row->handler) + " " + call.key;
          // Closing the viewer (and with it the program) is tested apart;
          // ctrl+n opens further viewers.
          if (k == 0xff1b || !seen.insert(name + (dev ? " dev" : "") + (clip ? " clip" : "")).second) continue;
          if (call.row->routine.plain == PLIV_N_Key && call.key == "ctrl+n")
            continue;
          const bool spinning = momentum_on(v.sv);
          testing::internal::CaptureStderr();
          testing::internal::CaptureStdout();
          PLIV_DispatchKeyPress(v.sv, k, st, dev, clip, v.sv->X->GLXAREA, nullptr, nullptr);
          settle();
          const std::string err = testing::internal::GetCapturedStderr();
          (void)testing::internal::GetCapturedStdout();
          EXPECT_FALSE(says_missing(err)) << name << (dev ? " (developer)" : "") << (clip ? " (clip)" : "") << ":\n"
                                          << err;
          ++run;
          // Leave the viewer as it was for the next key: a key that started
          // recording stops it when pressed again.
          if (v.sv->Record != 0) {
            testing::internal::CaptureStderr();
            PLIV_DispatchKeyPress(v.sv, k, st, dev, clip, v.sv->X->GLXAREA, nullptr, nullptr);
            settle();
            const std::string again = testing::internal::GetCapturedStderr();
            EXPECT_EQ(v.sv->Record, 0) << name << " pressed again:\n" << again;
          }
          // So does a key that switched momentum: while the view spins,
          // every later key's events would wait on its redraws.
          if (momentum_on(v.sv) != spinning) {
            testing::internal::CaptureStderr();
            PLIV_DispatchKeyPress(v.sv, k, st, dev, clip, v.sv->X->GLXAREA, nullptr, nullptr);
            settle();
            const std::string again = testing::internal::GetCapturedStderr();
            EXPECT_EQ(momentum_on(v.sv), spinning) << name << " pressed again:\n" << again;
          }
          // Drawing mode ends through the Draw ROI window's own toggle.
          PLIV_DrawROI_EndDrawMode();
          EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 0) << name;
          PLIV_FileSelection_Cancel();
        }
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_GT(run, 150);
  // The sweep reaches every row of the key table that a window press can
  // choose.
  for (const PLIV_KeyRow &row : PLIV_key_table()) {
    if ((row.flags & PLIV_KEY_IN_WINDOW) != 0 && row.key != nullptr) {
      EXPECT_EQ(chosen.count(&row), 1u) << row.handler << " " << row.key;
    }
  }
  if (SNAP_viewer() != nullptr) drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
  settle();
}

// Keys with the effect each announces.
TEST(Actions, KeysDoWhatTheyAnnounce) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  PLIV_SurfaceViewer *sv = v.sv;
  ornu_test::TempDir out("viewer_key_effects");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  auto press = [&](int64_t k, unsigned st, bool dev = false) {
    testing::internal::CaptureStderr();
    const int r = PLIV_DispatchKeyPress(sv, k, st, dev, false, sv->X->GLXAREA, nullptr, nullptr);
    settle();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(says_missing(err)) << err;
    return r;
  };
  // R: recording into the image recorder; every redraw is a picture (the
  // pictures here are all alike: the recorder keeps them all).
  SNAP_accept_duplicates();
  const int snaps = SNAP_count();
  press('R', PLIV_ShiftMask);
  EXPECT_EQ(sv->Record, 1);
  PLIV_handleRedisplay(sv->X->GLXAREA);
  EXPECT_EQ(SNAP_count(), snaps + 1);
  press('R', PLIV_ShiftMask);
  EXPECT_EQ(sv->Record, 0);
  // r: one picture into the recorder.
  press('r', 0);
  EXPECT_EQ(SNAP_count(), snaps + 2);
  // ctrl+R: recording to disk writes a file per redraw.
  PLIV_Free_Parsed_Name(PLIVg_CF->autorecord);
  PLIVg_CF->autorecord = PLIV_SetAutoRecord((out.path() + "/rec.ppm").c_str());
  press('R', PLIV_ShiftMask | PLIV_ControlMask);
  EXPECT_EQ(sv->Record, 2);
  PLIV_handleRedisplay(sv->X->GLXAREA);
  const std::string recorded = PLIV_last_snapshot_name();
  EXPECT_FALSE(recorded.empty());
  struct stat st {};
  EXPECT_EQ(stat(recorded.c_str(), &st), 0) << recorded;
  press('R', PLIV_ShiftMask | PLIV_ControlMask);
  EXPECT_EQ(sv->Record, 0);
  // ctrl+r: one snapshot to disk, under a new name.
  press('r', PLIV_ControlMask);
  EXPECT_NE(PLIV_last_snapshot_name(), recorded);
  EXPECT_EQ(stat(PLIV_last_snapshot_name().c_str(), &st), 0);
  SNAP_reject_duplicates();
  if (SNAP_viewer() != nullptr) drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);
  // ctrl+h: the usage window, which says its texts are missing.
  press('h', PLIV_ControlMask);
  EXPECT_NE(text_window_text(PLIV_TW_HELP).find("not available"), std::string::npos);
  // c, W and ctrl+alt+s: their file dialogs; W writes the surface's tables.
  press('c', 0);
  EXPECT_EQ(dialog_title(), "Select Node Color File");
  PLIV_FileSelection_Cancel();
  press('W', PLIV_ShiftMask);
  EXPECT_EQ(dialog_title(), "Select SO file prefix.");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_FileSelection_Accept((out.path() + "/ico").c_str()));
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(stat((out.path() + "/ico.1D.xyz").c_str(), &st), 0);
  press('s', PLIV_ControlMask | PLIV_Mod1Mask);
  EXPECT_EQ(dialog_title(), "Select Displayable Objects File");
  PLIV_FileSelection_Cancel();
  // m: momentum on and off.
  const int was = sv->GVS[sv->StdView].ApplyMomentum;
  press('m', 0);
  EXPECT_NE(sv->GVS[sv->StdView].ApplyMomentum, was);
  press('m', 0);
  // ctrl+m (developer mode) asks for the shift, which moves the surface.
  press('m', PLIV_ControlMask, true);
  const float x0 = v.SO->NodeList[0];
  char shift[] = "5,0,0";
  testing::internal::CaptureStderr();
  PLIV_ShiftAllSurfaces(shift, sv);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(v.SO->NodeList[0], x0 + 5.0f);
  char back[] = "-5,0,0";
  testing::internal::CaptureStderr();
  PLIV_ShiftAllSurfaces(back, sv);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_EQ(chdir(cwd), 0);
}

TEST(Actions, ViewerMenuItemsDoWhatTheySay) {
  ORNU_REQUIRE_DISPLAY();
  ReadmeViewer &v = ReadmeViewer::get();
  ASSERT_NE(v.sv, nullptr);
  PLIV_X *x = v.sv->X;
  testing::internal::CaptureStderr();
  // File: Save View and Load View open the settings dialog.
  press_item(x->FileMenu, 1);
  EXPECT_NE(PLIV_view_file_dialog(), nullptr);
  press_item(x->FileMenu, 2);
  // Help: Usage, Message Log (with the log's text), the information windows.
  press_item(x->HelpMenu, 2);
  press_item(x->HelpMenu, 3);
  for (int slot : {5, 6, 7}) press_item(x->HelpMenu, slot);
  // Tools: Draw ROI opens the drawing window in drawing mode.
  PLIV_DrawROI_EndDrawMode();
  ASSERT_EQ(PLIVg_CF->ROI_DrawMode, 0);
  press_item(x->ToolsMenu, 1);
  // View: the three controllers.
  for (int slot : {1, 2, 3}) press_item(x->ViewMenu, slot);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(says_missing(err)) << err;
  EXPECT_NE(text_window_text(PLIV_TW_HELP), "");
  void **log = PLIV_text_window_slot(PLIV_TW_LOG);
  ASSERT_NE(log, nullptr);
  EXPECT_NE(*log, nullptr);
  EXPECT_NE(PLIV_DrawROIWindowShell(), nullptr);
  EXPECT_EQ(PLIVg_CF->ROI_DrawMode, 1);
  PLIV_DrawROI_EndDrawMode();
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(v.SO);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->TLS, nullptr);
  // The controller window stands beside the viewer, not over it.
  Position vx = 0, cx = 0, vy = 0, cy = 0;
  XtTranslateCoords(static_cast<Widget>(x->TOPLEVEL), 0, 0, &vx, &vy);
  XtTranslateCoords(static_cast<Widget>(c->TLS), 0, 0, &cx, &cy);
  EXPECT_TRUE(cx > vx + 300 || cx + 100 < vx) << vx << " " << cx;
  // Where-am-I shows the text it is given.
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(SE_Whereami);
  char text[] = "at the centre of it all";
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, SEF_vp, v.SO, SES_Pliv, v.sv, false, SEI_AtHead, nullptr);
  PLIV_RegisterEngineListCommand(list, ED, SEF_s, text, SES_Pliv, v.sv, false, SEI_In, el);
  EXPECT_TRUE(PLIV_Engine(&list));
  settle();
  EXPECT_NE(text_window_text(PLIV_TW_WHEREAMI).find("centre of it all"), std::string::npos);
}

}  // namespace
