// The engine's view commands on headless viewers: camera moves compared
// with numpy, the light, render modes, the order of the all-viewer redraws
// and the clipping-plane table.
#include "viewer/session/view_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/engine/engine.h"
#include "viewer/surface_viewer.h"

namespace {

// Sends commands through the engine's list to three viewers without windows and checks the fields
// they leave behind. Hooks stand in for the posting, drawing and light calls: they append the
// viewer to g_posted or g_drawn, or copy the light position to g_light, so a test can read which
// viewers were redrawn and in what order. SetUp empties the two vectors before each test, while
// g_light keeps the last position sent. The clipping-plane table is also driven directly, through
// PLIV_SetClipPlane.
std::vector<PLIV_SurfaceViewer *> g_posted, g_drawn;
void posted(PLIV_SurfaceViewer *sv) { g_posted.push_back(sv); }
void drawn(PLIV_SurfaceViewer *sv) { g_drawn.push_back(sv); }
float g_light[4];
// Copies the numbers because the hook gets only a pointer, and the test reads them after the
// command has returned.
void light(const float p[4]) {
  for (int k = 0; k < 4; ++k) g_light[k] = p[k];
}

struct ViewerFixture : testing::Test {
  void SetUp() override {
    PLIVg_CF = PLIV_Create_CommonFields();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(3);
    PLIVg_N_SVv = 3;
    view_hooks_.set({posted, drawn, nullptr});
    parts_.set(&PLIV_ViewerParts::set_light0_position, light);
    g_posted.clear();
    g_drawn.clear();
  }
  void TearDown() override {
    // The viewers go before the common fields, the reverse of the order in which SetUp made them.
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, 3);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_Free_CommonFields(PLIVg_CF);
    PLIVg_CF = nullptr;
  }
  // Runs one command for viewer sv with the fields given.
  static void run(int code, PLIV_SurfaceViewer *sv, int field = SEF_Empty, void *value = nullptr, int field2 = -1,
                  void *value2 = nullptr) {
    // One list element carries the whole command. A second field joins that same element (SEI_In,
    // el) instead of following it as a command of its own: for SE_SetRenderMode, SEF_vp brings the
    // surface and SEF_i the mode. The values are bare pointers, so their type has to match the
    // field, such as a float[3] for SEF_fv3.
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(code);
    DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, field, value, SES_Pliv, sv, false, SEI_AtTail, nullptr);
    if (field2 >= 0) PLIV_RegisterEngineListCommand(list, ED, field2, value2, SES_Pliv, sv, false, SEI_In, el);
    // A fatal assertion in a void helper returns from run only; the calling test goes on after a
    // failure here.
    ASSERT_TRUE(PLIV_Engine(&list));
  }
  PLIV_ViewCommandHooksScope view_hooks_;
  PLIV_ViewerPartsScope parts_;
};

std::string numbers(const float *v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(v[i]) + " ";
  return s;
}

using ViewCommands = ViewerFixture;

TEST_F(ViewCommands, LookAtTurnsTheViewOntoTheTargetInTenDrawnSteps) {
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  PLIV_GeomViewStruct *g = &sv->GVS[sv->StdView];
  const float from[3] = {10, -20, 300}, centre[3] = {1, 2, 3}, target[3] = {40, 25, -10};
  for (int k = 0; k < 3; ++k) g->ViewFrom[k] = from[k], g->ViewCenter[k] = centre[k];
  // Every step is a rotation followed by a drawing of the viewer.
  run(SE_SetLookAt, sv, SEF_fv3, const_cast<float *>(target));
  // The hook adds one entry for each immediate drawing, so ten entries mean ten steps. The loop
  // below checks that neither of the other two viewers was drawn.
  ASSERT_EQ(g_drawn.size(), 10u);
  for (PLIV_SurfaceViewer *v : g_drawn) EXPECT_EQ(v, sv);

  // The last rotation carries the target direction onto the eye direction.
  const float *q = g->currentQuat;
  // The script reads the quaternion as (x, y, z, w), scalar last, and builds its rotation matrix
  // R. It turns the unit form of target minus centre, (39, 23, -13), by R transposed, the inverse
  // of a rotation, and compares it with the unit form of eye minus centre, (9, -22, 297). It
  // prints the largest component error and the length of q.
  const ornu_test::RunResult r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "v = [float(x) for x in sys.argv[1:]]\n"
      "f, c, t, q = np.array(v[0:3]), np.array(v[3:6]), np.array(v[6:9]), np.array(v[9:13])\n"
      "x, y, z, w = q / np.linalg.norm(q)\n"
      "R = np.array([[1-2*(y*y+z*z), 2*(x*y-z*w), 2*(x*z+y*w)],\n"
      "              [2*(x*y+z*w), 1-2*(x*x+z*z), 2*(y*z-x*w)],\n"
      "              [2*(x*z-y*w), 2*(y*z+x*w), 1-2*(x*x+y*y)]])\n"
      "T = t - c; D = f - c\n"
      "a = R.T @ (T / np.linalg.norm(T))\n"
      "print(np.abs(a - D / np.linalg.norm(D)).max(), np.linalg.norm(q))\n",
      {std::to_string(from[0]), std::to_string(from[1]), std::to_string(from[2]), std::to_string(centre[0]),
       std::to_string(centre[1]), std::to_string(centre[2]), std::to_string(target[0]), std::to_string(target[1]),
       std::to_string(target[2]), std::to_string(q[0]), std::to_string(q[1]), std::to_string(q[2]),
       std::to_string(q[3])});
  ASSERT_TRUE(r.ok()) << r.out;
  const auto out = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  // std::to_string passes on only six decimals and q is a float, hence a tolerance instead of
  // equality.
  EXPECT_LT(out[0], 1e-4) << numbers(q, 4);
  // The script normalises q before building R, so a wrong length would not show in the first
  // number and is checked by itself.
  EXPECT_NEAR(out[1], 1.0, 1e-4);
}

TEST_F(ViewCommands, LookFromNodeAndLight) {
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[1];
  PLIV_GeomViewStruct *g = &sv->GVS[sv->StdView];
  struct Case {
    float node[6];  // position, normal
    float from[3];  // expected eye
  } cases[] = {
      // The eye at the old distance (5) along the unit normal.
      {{1, 2, 3, 0, 0, 2}, {1, 2, 8}},
      {{1, 2, 3, 3, 4, 0}, {4, 6, 3}},
      // A zero normal puts the eye at the origin.
      {{1, 2, 3, 0, 0, 0}, {0, 0, 0}},
  };
  for (const Case &c : cases) {
    // The command overwrites eye and centre, so every row starts again from an eye 5 away from the
    // centre. Normal (3, 4, 0) has length 5 and unit form (0.6, 0.8, 0); five units along it from
    // node (1, 2, 3) give (4, 6, 3).
    const float f0[3] = {0, 0, 5}, c0[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) g->ViewFrom[k] = f0[k], g->ViewCenter[k] = c0[k];
    // SEF_fv15 carries fifteen floats. Position and normal fill the first six and the rest stay
    // zero.
    float fv15[15] = {};
    for (int k = 0; k < 6; ++k) fv15[k] = c.node[k];
    testing::internal::CaptureStdout();
    run(SE_SetLookAtNode, sv, SEF_fv15, fv15);
    testing::internal::GetCapturedStdout();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(g->ViewFrom[k], c.from[k], 1e-5) << k;
      // The node itself becomes the new centre of the view, also in the row with a zero normal.
      EXPECT_FLOAT_EQ(g->ViewCenter[k], c.node[k]);
    }
  }
  float from[3] = {7, 8, 9};
  run(SE_SetLookFrom, sv, SEF_fv3, from);
  EXPECT_EQ(g->ViewFrom[2], 9.0f);

  float pos[3] = {1, -2, 3};
  run(SE_SetLight0Pos, sv, SEF_fv3, pos);
  EXPECT_EQ(g_light[1], -2.0f);
  // Both are read between setting and flipping. The flip takes (1, -2, 3) to (-1, 2, -3), keeps
  // the fourth component and changes the sign of lit_for.
  const int lit = sv->lit_for;
  const float w = sv->light0_position[3];
  run(SE_FlipLight0Pos, sv);
  EXPECT_EQ(sv->light0_position[0], -1.0f);
  EXPECT_EQ(sv->light0_position[1], 2.0f);
  EXPECT_EQ(sv->light0_position[3], w);
  // g_light is filled by the hook, so this shows that the flipped position was also sent on, not
  // just stored in the viewer.
  EXPECT_EQ(g_light[2], -3.0f);
  EXPECT_EQ(sv->lit_for, -lit);
}

TEST_F(ViewCommands, RenderModesAndSwitches) {
  PLIV_SurfaceObject so{};
  struct Case {
    int mode, poly;
    unsigned char show;
  } cases[] = {{0, 0, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 0}, {7, 0, 1}, {-1, 0, 1}};
  // The same surface goes through the rows in order. Modes 2 and 3 are taken as they are, 4 also
  // clears Show, and 7 and -1 fall back to 0. Since 7 comes right after 4, its row also shows that
  // Show returns to 1.
  for (const Case &c : cases) {
    int mode = c.mode;
    // No viewer is needed: the command works on the surface handed over in SEF_vp.
    run(SE_SetRenderMode, nullptr, SEF_vp, &so, SEF_i, &mode);
    EXPECT_EQ(so.PolyMode, c.poly) << c.mode;
    EXPECT_EQ(so.Show, c.show) << c.mode;
  }
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  const unsigned char fg = sv->ShowForeground;
  // Two toggles bring the flag back to its start. The text looked for is that of the first one:
  // with the foreground on at the start, it is the "Off" line.
  testing::internal::CaptureStdout();
  run(SE_ToggleForeground, sv);
  run(SE_ToggleForeground, sv);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sv->ShowForeground, fg);
  EXPECT_NE(out.find(fg ? "Foreground Colors Off.\n" : "Foreground Colors ON.\n"), std::string::npos) << out;
}

TEST_F(ViewCommands, AllViewerRedrawsLeaveThePointersViewerLast) {
  struct Case {
    int pointer;
    std::vector<int> order;
  } cases[] = {{1, {0, 2, 1}}, {-1, {0, 1, 2}}, {2, {0, 1, 2}}, {0, {1, 2, 0}}};
  for (const Case &c : cases) {
    int out[3];
    // The return value is the number of indices written to out. With the pointer in viewer 1 the
    // others keep their rising order, 0 and 2, and 1 goes last; -1 names no viewer and leaves 0,
    // 1, 2.
    ASSERT_EQ(PLIV_redisplay_order(3, c.pointer, out), 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), c.order) << c.pointer;
  }
  // Only viewers with a window are redrawn; here viewers 0 and 2.
  int shell = 0;
  // A non-null TOPLEVEL is what marks a viewer as having a window, so the address of a local
  // serves; it is no real widget.
  PLIVg_SVv[0].X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&shell);
  PLIVg_SVv[2].X->TOPLEVEL = reinterpret_cast<PLIV_Widget>(&shell);
  PLIVg_CF->PointerLastInViewer = 0;
  run(SE_Redisplay_AllVisible, nullptr);
  // With the pointer in viewer 0 the full order is 1, 2, 0. Viewer 1 has no window and drops out,
  // which leaves 2, then 0.
  EXPECT_EQ(g_posted, (std::vector<PLIV_SurfaceViewer *>{&PLIVg_SVv[2], &PLIVg_SVv[0]}));
  EXPECT_TRUE(PLIVg_SVv[2].ResetGLStateVariables);
  run(SE_RedisplayNow_AllOtherVisible, &PLIVg_SVv[0]);
  // This command draws at once and skips the viewer it is given. The single entry also shows that
  // the command before it only posted and drew nothing.
  EXPECT_EQ(g_drawn, (std::vector<PLIV_SurfaceViewer *>{&PLIVg_SVv[2]}));
  // The address of a local must not stay in the viewers, which TearDown frees after this function
  // has ended.
  PLIVg_SVv[0].X->TOPLEVEL = PLIVg_SVv[2].X->TOPLEVEL = nullptr;
}

// A field not filled for the command: SetLookFrom prints its own two-line
// form, the others the error report of the engine; nothing is logged.
TEST_F(ViewCommands, MisdestinedDataIsReportedInEachCommandsForm) {
  const struct {
    int code;
    std::string said;
  } cases[] = {
      {SE_SetLookFrom, "Error PLIV_Engine:\n Data not destined correctly for SetLookFrom (" +
                           std::to_string(SE_SetLookFrom) + ").\n"},
      {SE_SetLookAt, "Data not destined correctly for SetLookAt (" + std::to_string(SE_SetLookAt) + ").\n"},
      {SE_ResetOpenGLState,
       "Data not destined correctly for ResetOpenGLState (" + std::to_string(SE_ResetOpenGLState) + ").\n"},
      {SE_SetClip, "Data not destined correctly for SetClip (" + std::to_string(SE_SetClip) + ").\n"},
  };
  for (const auto &c : cases) {
    const int logged = PLIVg_CF->MessageList->size;
    testing::internal::CaptureStderr();
    // Without further arguments run sends SEF_Empty, so the field the command needs is not filled.
    // The engine still returns true, as run asserts; the error shows only on stderr.
    run(c.code, &PLIVg_SVv[0]);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    if (c.code != SE_SetLookFrom) {
      // Position 0 demands that the report's head opens the output, not merely that it occurs
      // somewhere.
      EXPECT_EQ(err.find("--     Error PLIV_Engine (view_commands.cpp:"), 0u) << err;
    }
    EXPECT_EQ(PLIVg_CF->MessageList->size, logged) << err;
  }
}

TEST_F(ViewCommands, ClipPlanesAreAddedReplacedAndDeletedWithoutLosingOthers) {
  PLIV_CommonFields *cf = PLIVg_CF;
  // Each plane has four coefficients. The all-zero equation asks for the deletion of the plane
  // named by the label.
  const float a[4] = {1, 0, 0, 1}, b[4] = {0, 1, 0, 2}, c[4] = {0, 0, 1, 3}, zero[4] = {0, 0, 0, 0};
  bool del = false;
  // The result is the index of the plane that was added, replaced or deleted, -1 for a delete that
  // finds no plane and -2 when the table is full.
  EXPECT_EQ(PLIV_SetClipPlane(cf, a, "alpha", 2, &del), 0);
  EXPECT_EQ(PLIV_SetClipPlane(cf, b, "beta_plane", 2, &del), 1);  // kept as "beta_pl"
  EXPECT_EQ(PLIV_SetClipPlane(cf, c, "gamma", 1, &del), 2);
  EXPECT_STREQ(cf->ClipPlaneName[1], "beta_pl");
  // The same label and kind replace; the same label of another kind adds.
  EXPECT_EQ(PLIV_SetClipPlane(cf, c, "beta_plane", 2, &del), 1);
  // The long label found the plane stored as "beta_pl", so labels are cut to seven characters
  // before they are compared. Equation c has taken the place of b, and the count stays at 3.
  EXPECT_EQ(cf->ClipPlaneEq[1][2], 1.0);
  EXPECT_EQ(cf->ClipPlaneCount, 3);
  // Deleting the middle plane keeps the one above it.
  EXPECT_EQ(PLIV_SetClipPlane(cf, zero, "beta_pl", 2, &del), 1);
  EXPECT_TRUE(del);
  ASSERT_EQ(cf->ClipPlaneCount, 2);
  // The plane above the gap moves down with its name and its equation: gamma was at index 2 and is
  // now at 1.
  EXPECT_STREQ(cf->ClipPlaneName[1], "gamma");
  EXPECT_EQ(cf->ClipPlaneEq[1][3], 3.0);
  // An empty label addresses plane 0.
  EXPECT_EQ(PLIV_SetClipPlane(cf, b, "", 2, &del), 0);
  EXPECT_EQ(cf->ClipPlaneEq[0][1], 1.0);
  // A delete that names no plane only warns, printed under the engine's
  // name and logged.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SetClipPlane(cf, zero, "nothere", 2, &del), -1);
  const std::string warned = testing::internal::GetCapturedStderr();
  EXPECT_NE(warned.find("oo     Warning PLIV_Engine (view_commands.cpp:"), std::string::npos) << warned;
  EXPECT_NE(warned.find("No plane to delete"), std::string::npos) << warned;
  // The same variable was true after the earlier delete, so a call that deletes nothing has to
  // write false to it.
  EXPECT_FALSE(del);
  EXPECT_EQ(cf->ClipPlaneCount, 2);
  // Six planes at most.
  for (int k = 0; k < 4; ++k) EXPECT_GE(PLIV_SetClipPlane(cf, a, ("p" + std::to_string(k)).c_str(), 1, &del), 0);
  testing::internal::CaptureStderr();
  // The two planes left and p0 to p3 fill the table, so one more label is refused and the count
  // stays at 6.
  EXPECT_EQ(PLIV_SetClipPlane(cf, a, "seventh", 1, &del), -2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(cf->ClipPlaneCount, 6);

  // Through the engine, a refused seventh plane still shows the table (and
  // queues the redraw); a delete that names no plane stops after its warning.
  const struct {
    const float *eq;
    const char *label;
    bool shown;
  } commands[] = {{a, "seventh", true}, {zero, "nothere", false}, {a, "p0", true}};
  for (const auto &k : commands) {
    SCOPED_TRACE(k.label);
    float fv15[15] = {k.eq[0], k.eq[1], k.eq[2], k.eq[3]};
    int kind = 1;
    // SetClip needs three fields in one element: the equation in the first four floats of
    // SEF_fv15, the label in SEF_s and the kind in SEF_i. The last two are joined to el.
    DList *list = PLIV_CreateList();
    EngineData *ED = PLIV_InitializeEngineListData(SE_SetClip);
    DListElmt *el = PLIV_RegisterEngineListCommand(list, ED, SEF_fv15, fv15, SES_Pliv, &PLIVg_SVv[0], false,
                                                   SEI_AtTail, nullptr);
    PLIV_RegisterEngineListCommand(list, ED, SEF_s, const_cast<char *>(k.label), SES_Pliv, &PLIVg_SVv[0], false,
                                   SEI_In, el);
    PLIV_RegisterEngineListCommand(list, ED, SEF_i, &kind, SES_Pliv, &PLIVg_SVv[0], false, SEI_In, el);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_Engine(&list));
    const std::string err = testing::internal::GetCapturedStderr();
    // The table is still full from above, and "p0" with kind 1 replaces its own plane, so the
    // count is 6 whenever the table is shown.
    EXPECT_EQ(err.find(" Number of Clip Planes: 6\n") != std::string::npos, k.shown) << err;
  }
}

}  // namespace
