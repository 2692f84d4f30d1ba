// The display-setting engine commands on the current plane: the value of
// a menu entry, the "off" entries that keep the last value, the show mode
// refusing contours for explicit colours and maps of unequal panes.
#include "viewer/colour_bar/display_setting_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "surface/log/command_lists.h"
#include "surface/log/engine_command_codes.h"
#include "tests/support/oracle.h"
#include "viewer/colour_bar/controller_command.h"
#include "viewer/colour_bar/display_settings.h"
#include "viewer/colour_bar/tests/hemispheres.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/engine/engine.h"

namespace {

using colour_bar_test::Hemispheres;

// Builds a command list with a single element: the first call appends it with the surface in the
// vp field, and the second uses SEI_In with el to put the integer into that same element, so one
// command carries both. The address of the parameter i stays valid because the engine runs before
// this function returns.
bool run(int code, void *ado, int i) {
  DList *list = PLIV_CreateList();
  EngineData *ED = PLIV_InitializeEngineListData(code);
  DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, SEF_vp, ado, SES_Pliv, nullptr, false, SEI_AtTail, nullptr);
  PLIV_RegisterEngineListCommand(list, ED, SEF_i, &i, SES_Pliv, nullptr, false, SEI_In, el);
  return PLIV_Engine(&list);
}

TEST(DisplaySettingCommands, MenuEntriesAndOffEntriesOnTheCurrentPlane) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "settings", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  // Each row sets the field to before, runs the command with menu entry i and expects after. An
  // ordinary entry stores its own number, even over a negative value: tract style 2 turns -4 into
  // 2. An off entry stores minus the magnitude: font entry 8 turns 3 into -3, while through entry
  // 5 leaves -4 at -4, so it does not merely flip the sign. Which entry means off differs by
  // setting, for example 1 for the edge stipple.
  const struct {
    int code, i;
    // A pointer to member lets one loop set and check a different plane field for each row.
    int PLIV_OVERLAYS::*field;
    int before, after;
  } cases[] = {
      {SE_SetDsetFont, 3, &PLIV_OVERLAYS::Font, 1, 3},        {SE_SetDsetFont, 8, &PLIV_OVERLAYS::Font, 3, -3},
      {SE_SetDsetNodeRad, 3, &PLIV_OVERLAYS::NodeRad, 2, -2}, {SE_SetDsetThrough, 5, &PLIV_OVERLAYS::Through, -4, -4},
      {SE_SetDsetNodeCol, 6, &PLIV_OVERLAYS::NodeCol, 1, 6},  {SE_SetDsetEdgeStip, 1, &PLIV_OVERLAYS::EdgeStip, 4, -4},
      {SE_SetTractStyle, 2, &PLIV_OVERLAYS::EdgeStip, -4, 2}, {SE_SetDsetAlphaVal, 2, &PLIV_OVERLAYS::AlphaVal, 1, 2},
  };
  for (const auto &c : cases) {
    P->*c.field = c.before;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run(c.code, h.L, c.i));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->*c.field, c.after) << "command " << c.code << " entry " << c.i;
  }
}

TEST(DisplaySettingCommands, ViewModeRefusesContoursItCannotDraw) {
  ornu_test::TempDir tmp;
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "view", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  // The fourth column steps from 1 to 0.7 to 0.1, gaps of 0.3 and 0.6, which makes the panes
  // unequal. The map has to be in the colour database before a plane names it.
  ASSERT_NE(Hemispheres::register_map(tmp.write("uneq.1D.cmap", "1 0 0 1\n0 1 0 0.7\n0 0 1 0.1\n"), "uneq_panes"),
            nullptr);
  // A refused entry leaves the mode as it was: entry 2 with the unequal map stays at 1. Entry 4
  // negates the current mode and is accepted even with explicit colours, where 2 becomes -2.
  const struct {
    const char *cmap;
    int before, item, after;
  } cases[] = {
      {"byr64", 1, 3, 3},      {"byr64", 3, 4, -3},   {"byr64", -3, 1, 1},
      {"uneq_panes", 1, 2, 1}, {"explicit", 1, 3, 1}, {"explicit", 2, 4, -2},
  };
  for (const auto &c : cases) {
    // The name is a heap string owned by the plane, so the old one is released before it is
    // replaced.
    free(P->cmapname);
    P->cmapname = strdup(c.cmap);
    P->ShowMode = c.before;
    testing::internal::CaptureStderr();
    // A refused mode still returns true, so only the stored ShowMode tells a refusal from a
    // change.
    EXPECT_TRUE(PLIV_ApplyDsetViewMode(h.L, c.item));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(P->ShowMode, c.after) << c.cmap << " " << c.before << " " << c.item;
  }
}

TEST(DisplaySettingCommands, SettersRunTheEngineAndShowTheStoredState) {
  Hemispheres h;
  PLIV_OVERLAYS *P = Hemispheres::plane(h.L, "setters", {"a"}, 'l');
  ASSERT_NE(P, nullptr);
  // Static, because a lambda used as a plain function pointer cannot capture a local.
  static int shown_item;
  shown_item = 0;
  PLIV_ColourBarWidgetOps ops = {};
  ops.set_menu = [](PLIV_MENU_WIDGET *, int i) { shown_item = i; };
  PLIV_ColourBarWidgetOpsScope ops_scope;
  ops_scope.set(ops);
  PLIV_X_SurfCont *K = PLIV_SO_SurfCont(h.L);
  ASSERT_NE(K, nullptr);
  free(P->cmapname);
  P->cmapname = strdup("byr64");
  P->ShowMode = 2;
  testing::internal::CaptureStderr();
  // The menu shows the entry number, not the stored value: from mode 2, entry 4 stores -2 and the
  // menu gets 4.
  EXPECT_EQ(PLIV_SetDsetViewMode(h.L, 4, 1), 1);
  EXPECT_EQ(P->ShowMode, -2);
  EXPECT_EQ(shown_item, 4);  // "XXX"
  EXPECT_EQ(PLIV_SetDsetViewMode(h.L, 1, 0), 1);
  EXPECT_EQ(P->ShowMode, 1);
  P->Font = 3;
  EXPECT_EQ(PLIV_SetDsetFont(h.L, 8, 0), 1);
  // Choosing off a second time must keep -3 rather than turn the font back on.
  EXPECT_EQ(PLIV_SetDsetFont(h.L, 8, 0), 1);
  EXPECT_EQ(P->Font, -3);                      // the last font kept in the magnitude
  EXPECT_EQ(PLIV_SetTractMask(h.L, 2, 1), 1);  // not a tract: reported by the engine, no failure
  testing::internal::GetCapturedStderr();
}

}  // namespace

namespace {

// Commands 70 and 71 go straight to the window's one-only and controller
// options, over the first viewer when the command names none; a refusal is
// reported once.
TEST(DisplaySettingCommands, OneOnlyAndControllerCommandsCallTheWindowOptions) {
  Hemispheres h;
  static std::string asked;
  static PLIV_SurfaceViewer *over;
  static bool answer;
  PLIV_ControllerOptionHooksScope scope;
  // The hook replaces the window's option handler: it logs each request in order, remembers the
  // viewer it was given and returns the chosen answer.
  scope.set(&PLIV_ControllerOptionHooks::option, [](const char *option, const char *value, void *, PLIV_SurfaceViewer *sv) {
    asked += std::string(option) + "=" + value + ";";
    over = sv;
    return answer;
  });
  PLIV_SurfaceViewer *saved = PLIVg_SVv;
  PLIV_SurfaceViewer first{};
  // The global now points at a local object, so the saved pointer must be put back before the test
  // ends.
  PLIVg_SVv = &first;
  answer = true;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(run(SE_Unnamed70, h.L, 0));
  EXPECT_TRUE(run(SE_Unnamed71, h.L, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(asked, "1_only=y;View_Surf_Cont=y;");
  EXPECT_EQ(over, &first);
  answer = false;
  testing::internal::CaptureStderr();
  run(SE_Unnamed70, h.L, 0);
  run(SE_Unnamed71, h.L, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  PLIVg_SVv = saved;
  EXPECT_NE(err.find("Failed to set one only"), std::string::npos) << err;
  EXPECT_NE(err.find("Failed open surfcont"), std::string::npos) << err;
  // A refusal must not also bring up this second message.
  EXPECT_EQ(err.find("Need SurfCont"), std::string::npos) << err;
}

}  // namespace
