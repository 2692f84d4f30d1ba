// What the keys change in the viewer and the clipping planes: cycles,
// toggles, limits, notices, and the mends (bounded zoom gain, a drawing
// order kept when the text is bad, plane labels within their six slots,
// reports never replaced).

#include <unistd.h>

#include <cmath>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/box_ball_surfaces.h"
#include "tests/support/oracle.h"
#include "viewer/keys/tests/key_fixture.h"
#include "viewer/records/event_names.h"
#include "viewer/records/save_list.h"
#include "viewer/view/trackball.h"

namespace keys_test {
namespace {

// Runs f with both output streams captured, drops what went to stdout and returns what went to
// stderr. Google Test allows one capture of a stream at a time, so f must not capture either
// stream itself or call quiet_stderr again.
std::string quiet_stderr(const std::function<void()> &f) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  f();
  testing::internal::GetCapturedStdout();
  return testing::internal::GetCapturedStderr();
}

// Adds one view state to the viewer the base fixture makes, and selects it, so each test starts
// with VSv[0] present and iState at 0. A test that needs more states appends its own after this
// one.
class KeyStates : public Keys {
 protected:
  void SetUp() override {
    Keys::SetUp();
    ASSERT_TRUE(PLIV_New_ViewState(sv));
    sv->iState = 0;
  }
};

// Each case sets field of view, gain and projection, presses once and checks the new angle and the
// bells. The wanted values fit z dividing by 1 - gain and Z by 1 + gain: 30 / 0.5 = 60 and 30 /
// 1.5 = 20. A result past a limit stops at the limit and rings: 170 / 0.9 is about 189, so it
// stays at 179, or at 89.5 in the orthographic case.
TEST_F(KeyStates, ZoomStaysWithinItsLimitsWhateverTheGain) {
  struct Case {
    char key;
    float fov, gain;
    int ortho;
    float want;
    int bells;
  };
  const Case cases[] = {
      {'z', 170, 0.1f, 0, 179, 1},
      {'z', 30, 0.5f, 0, 60, 0},
      {'z', 80, 0.5f, 1, 89.5f, 1},
      {'Z', 0.0011f, 0.5f, 0, 0.001f, 1},
      {'Z', 30, 0.5f, 0, 20, 0},
      // A gain of magnitude 1 or more is taken as 0.99 of its sign: never
      // an infinite or negative field of view.
      {'z', 1, 1.0f, 0, 100, 0},
      {'z', 1, 3.0f, 0, 100, 0},
      {'Z', 1, -3.0f, 0, 100, 0},
      // No gain, no zoom.
      {'z', 30, 0.0f, 0, 30, 0},
      {'Z', 30, 0.0f, 0, 30, 0},
  };
  sv->ZoomCompensate = 0;
  for (const Case &c : cases) {
    sv->FOV[0] = c.fov;
    sv->KeyZoomGain = c.gain;
    sv->ortho = c.ortho;
    // Cleared for each case, so the count below belongs to this press alone.
    g_bells = 0;
    const char key[2] = {c.key, 0};
    EXPECT_EQ(PLIV_Z_Key(sv, key, "interactive"), 1);
    // The tolerance is a thousandth of the wanted value, so it stays meaningful from 0.001 up to
    // 179. It also absorbs the rounding of 1 - 0.99 in float, which a quotient of 100 magnifies.
    EXPECT_NEAR(sv->FOV[0], c.want, 1e-3 * c.want) << c.key << " " << c.fov << " " << c.gain;
    EXPECT_EQ(g_bells, c.bells) << c.key << " " << c.fov;
  }
  EXPECT_EQ(sv->ZoomCompensate, 0.0f);
}

// The rows run in order on one viewer and share its state, so a row that uses a field again begins
// where the earlier row left it. Shift+O starts from the 1 that the o row ended on, and
// ctrl+Shift+R from the 0 left by Shift+R. Reordering rows or changing the number of presses
// shifts the expected values of later ones.
TEST_F(KeyStates, CyclesOfTheViewerFields) {
  struct Case {
    Handler h;
    const char *key;
    // A closure rather than a pointer, because the watched fields differ in type and some belong
    // to the viewer, others to the common settings.
    std::function<int()> field;
    std::vector<int> seen;  // after each press
  };
  // Starting values for the table. PolyMode 4 makes the first p wrap to 1, and PryAx 3 makes F10
  // go down to 2 first.
  sv->TransMode = 1;
  sv->PolyMode = 4;
  sv->ShowWorldAxis = 0;
  sv->PryAx = 3;
  sv->Blend_Mode = 0;
  PLIVg_CF->TransparencyStep = 4;
  PLIVg_CF->DeveloperMode = 1;
  // 7 lies outside the 1 to 4 cycle on purpose: the first alt+r must bring it back in, to 3, and
  // the presses after that give 4, 1 and 2.
  PLIVg_CF->SnapshotOverSampling = 7;
  const Case cases[] = {
      {PLIV_O_Key, "o", [&] { return sv->TransMode; }, {5, 9, 13, 1}},
      {PLIV_O_Key, "Shift+O", [&] { return sv->TransMode; }, {13, 9, 5, 1, 13}},
      {PLIV_P_Key, "p", [&] { return sv->PolyMode; }, {1, 2, 3, 4, 1}},
      {PLIV_P_Key, "alt+p", [&] { return sv->DO_DrawMask; }, {1, 2, 3, 4, 5, 0}},
      {PLIV_F2_Key, "F2", [&] { return sv->ShowWorldAxis; }, {1, 2, 3, 4, 0}},
      {PLIV_F10_Key, "F10", [&] { return sv->PryAx; }, {2, 3, 2}},
      {PLIV_B_Key, "Shift+ctrl+B", [&] { return sv->Blend_Mode; }, {1, 2, 0}},
      {PLIV_B_Key, "Shift+B", [&] { return int(sv->BF_Cull); }, {1, 2, 0}},
      {PLIV_R_Key, "alt+r", [&] { return PLIVg_CF->SnapshotOverSampling; }, {3, 4, 1, 2}},
      {PLIV_R_Key, "Shift+R", [&] { return int(sv->Record); }, {1, 0}},
      {PLIV_R_Key, "ctrl+Shift+R", [&] { return int(sv->Record); }, {2, 0}},
      {PLIV_F7_Key, "F7", [&] { return PLIVg_CF->ColorMixingMode; }, {1, 0}},
  };
  for (const Case &c : cases) {
    for (size_t i = 0; i < c.seen.size(); ++i) {
      quiet_stderr([&] { EXPECT_EQ(c.h(sv, c.key, "pelvane"), 1) << c.key; });
      EXPECT_EQ(c.field(), c.seen[i]) << c.key << " press " << i + 1;
    }
  }
  // A start that is not on the 1, 5, 9, 13 track: 4 less the step of 4 is 0, and the press is
  // expected to wrap to 17, where the same step from 1 wrapped to 13.
  sv->TransMode = 4;
  PLIV_O_Key(sv, "O", "pelvane");
  EXPECT_EQ(sv->TransMode, 17);
  // ctrl+B outside developer mode changes nothing.
  PLIVg_CF->DeveloperMode = 0;
  // Blend_Mode stands at 0 after the three presses in the table, so a press that still acted would
  // show as 1.
  PLIV_B_Key(sv, "Shift+ctrl+B", "interactive");
  EXPECT_EQ(sv->Blend_Mode, 0);
}

// F6 and F8 must give back exactly what they found, while the a key returns to a fixed value. The
// checks inside the lambda look at the state after one press, without which two presses that did
// nothing would also pass.
TEST_F(KeyStates, TogglesComeBackInTwoPresses) {
  sv->clear_color[0] = 0.25f, sv->clear_color[1] = 0.5f, sv->clear_color[2] = 1.0f, sv->clear_color[3] = 0.7f;
  sv->Back_Modfact = 0.5f;
  sv->FOV[0] = 30;
  const int ortho = sv->ortho;
  quiet_stderr([&] {
    PLIV_F6_Key(sv, "F6", "");
    // Each colour channel becomes 1 minus itself, 0.25 to 0.75. The fourth component is left out
    // of the inversion, which the 0.7 check after the second press confirms.
    EXPECT_NEAR(sv->clear_color[0], 0.75f, 1e-6);
    PLIV_F6_Key(sv, "F6", "");
    PLIV_F8_Key(sv, "F8", "pelvane");
    EXPECT_EQ(sv->ortho, !ortho);
    PLIV_F8_Key(sv, "F8", "pelvane");
    PLIV_A_Key(sv, "a", "");
    EXPECT_EQ(sv->Back_Modfact, 0.0f);
    PLIV_A_Key(sv, "a", "");
  });
  EXPECT_NEAR(sv->clear_color[0], 0.25f, 1e-6);
  EXPECT_EQ(sv->clear_color[3], 0.7f);
  EXPECT_EQ(sv->ortho, ortho);
  EXPECT_EQ(sv->FOV[0], 30.0f);
  // The second press switches to 3, not to the 0.5 held before the first: the earlier factor is
  // not remembered.
  EXPECT_EQ(sv->Back_Modfact, 3.0f);
}

// The flag behind the notices lives as long as the process and is shared by both bracket keys. The
// checks hold even if another test has already set it, since hiding the left side adds the long
// text whether or not the flag is set.
TEST_F(KeyStates, HemisphereNoticesPopUpOnlyTheFirstTime) {
  const std::string first = quiet_stderr([&] { PLIV_bracketleft_Key(sv, "[", "pelvane"); });
  EXPECT_NE(first.find("Hiding Left side\nFurther notices for '[' or ']' keys will be echoed in the shell"),
            std::string::npos);
  EXPECT_EQ(sv->ShowLeft, 0);
  const std::string second = quiet_stderr([&] { PLIV_bracketleft_Key(sv, "[", "interactive"); });
  EXPECT_NE(second.find("Showing Left side\n"), std::string::npos);
  EXPECT_EQ(second.find("Further"), std::string::npos);
  // The newline straight after "side" shows that no suffix was added: the left key has already
  // used up the notice for the right one.
  const std::string right = quiet_stderr([&] { PLIV_bracketright_Key(sv, "]", "interactive"); });
  EXPECT_NE(right.find("Hiding right side\n"), std::string::npos);
}

// Follows both step sizes through doubling, halving and reset. Powers of two are exact in float,
// so the comparisons can be for equality.
TEST_F(KeyStates, ClippingStepsDoubleHalveAndReset) {
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  PLIV_plus_Key(sv, "+", "");
  EXPECT_EQ(s.scroll_inc, 1.0f);  // mode off: nothing
  s.clippingPlaneMode = 1;
  // Only the first 20 presses count. Doubling is refused once the step is 999999 or more: 524288
  // still passes and becomes 1048576, and the remaining ten presses change nothing.
  for (int i = 0; i < 30; ++i) PLIV_plus_Key(sv, "+", "");
  EXPECT_EQ(s.scroll_inc, 1048576.0f);
  EXPECT_EQ(s.tilt_inc, 1048576.0f);
  PLIV_equal_Key(sv, "=", "");
  // Ten halvings from 1 give 1/1024. The reset before them matters, since the step would otherwise
  // start from 1048576.
  for (int i = 0; i < 10; ++i) PLIV_minus_Key(sv, "-", "");
  EXPECT_EQ(s.scroll_inc, 1.0f / 1024);
  EXPECT_EQ(sv->ClipPlaneInc, 1.0f / 1024);
  PLIV_equal_Key(sv, "=", "");
  EXPECT_EQ(s.tilt_inc, 1.0f);
  EXPECT_EQ(sv->ClipPlaneInc, 1.0f);
}

// One long sequence in which every press builds on the planes left by the one before. Keys count
// planes from 1 and the arrays from 0, so key 3 is index 2.
TEST_F(KeyStates, DigitKeysSwitchSelectAndRestorePlanes) {
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  quiet_stderr([&] { PLIV_C_Key(sv, "Shift+Ctrl+C", "interactive"); });
  ASSERT_EQ(s.clippingPlaneMode, 1);
  ASSERT_EQ(PLIVg_CF->ClipPlaneCount, 6);
  // The first ctrl+C resets: plane 1 alone on and selected.
  EXPECT_EQ(s.planeActive[0], 1);
  for (int k = 1; k < 6; ++k) EXPECT_EQ(s.planeActive[k], 0) << k;
  // With ctrl the digit only selects: plane 3 becomes the selected one but stays off until the
  // plain 3 below turns it on.
  PLIV_Numeral_Key(sv, "Ctrl+3", "");
  EXPECT_EQ(s.selectedPlane, 2);
  EXPECT_EQ(s.planeActive[2], 0);
  PLIV_Numeral_Key(sv, "3", "");
  EXPECT_EQ(s.planeActive[2], 1);
  EXPECT_EQ(s.selectedPlane, 2);
  EXPECT_EQ(s.lastShownPlane, 2);
  // Off and on again leaves planes 1 and 3 showing, as before, but moves the selection to plane 1.
  // That is why selectedPlane is 0 at the end and not 2.
  PLIV_Numeral_Key(sv, "1", "");  // plane 1 off
  PLIV_Numeral_Key(sv, "1", "");  // and on again, selected
  // The first 7 turns every plane off and the second brings back just the ones that were on,
  // planes 1 and 3, rather than all six.
  PLIV_Numeral_Key(sv, "7", "");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(s.planeActive[k], 0) << k;
  PLIV_Numeral_Key(sv, "7", "");
  EXPECT_EQ(s.planeActive[0], 1);
  EXPECT_EQ(s.planeActive[2], 1);
  EXPECT_EQ(s.planeActive[1] + s.planeActive[3] + s.planeActive[4] + s.planeActive[5], 0);
  EXPECT_EQ(s.selectedPlane, 0);
  // The plane equations reached the engine: plane 3 at its offset, plane 2
  // (off) far away.
  EXPECT_LT(PLIVg_CF->ClipPlaneEq[2][3], 1e7);
  // An off plane keeps its equation but gets an offset of 1e8, so the fourth coefficient tells on
  // from off.
  EXPECT_EQ(PLIVg_CF->ClipPlaneEq[1][3], 1e8);
  // Relabelling with ctrl+alt+C writes only the six label slots.
  char guard[sizeof PLIVg_CF->ClipPlaneKind];
  // Copied before the press and compared byte by byte after it, so a label written outside its
  // slots and into ClipPlaneKind would show.
  std::memcpy(guard, PLIVg_CF->ClipPlaneKind, sizeof guard);
  PLIV_C_Key(sv, "Shift+Ctrl+Alt+C", "interactive");
  EXPECT_EQ(std::memcmp(guard, PLIVg_CF->ClipPlaneKind, sizeof guard), 0);
  EXPECT_STREQ(PLIVg_CF->ClipPlaneName[5], "6");
  // Leaving the mode.
  quiet_stderr([&] { PLIV_C_Key(sv, "Shift+Ctrl+C", "interactive"); });
  EXPECT_EQ(s.clippingPlaneMode, 0);
}

// ctrl+l multiplies each factor by 0.8 and ctrl+L divides by it, and a result outside 0.1 to 1
// jumps to the opposite end. Thus 0.9 goes down to 0.72, but up to 1.125 and so round to 0.1.
TEST_F(KeyStates, LightDimmingWrapsAround) {
  sv->LightDimFactors[0] = 0.12f;
  sv->LightDimFactors[1] = 0.9f;
  quiet_stderr([&] { PLIV_L_Key(sv, "ctrl+l", "", nullptr); });
  EXPECT_EQ(sv->LightDimFactors[0], 1.0f);  // 0.096 is below 0.1
  EXPECT_FLOAT_EQ(sv->LightDimFactors[1], 0.72f);
  sv->LightDimFactors[1] = 0.9f;
  quiet_stderr([&] { PLIV_L_Key(sv, "ctrl+L", "", nullptr); });
  EXPECT_FLOAT_EQ(sv->LightDimFactors[1], 0.1f);  // 1.125 is above 1
}

// The drawing order takes what the parse gives, its messages printed: a
// repeat or a text without a kind leaves no order to draw by.
TEST_F(KeyStates, ADrawingOrderTakesTheParsesCount) {
  // The two entries must stand in the order of the words in the text, graph first, since the array
  // is the drawing order itself.
  PLIV_F11_Key(sv, "F11", "pelvane", "gra,vol");
  ASSERT_EQ(sv->N_otseq, 2);
  EXPECT_EQ(sv->otseq[0], 24);
  EXPECT_EQ(sv->otseq[1], 15);
  const struct {
    const char *text;
    int count;
    const char *message;
  } cases[] = {
      {"surf,surf", 1, "Duplicate reference to surfaces"},
      {"", 0, ""},
      {"nothing", 0, "PLIV_ObjectDisplayOrder"},
  };
  for (const auto &c : cases) {
    // Set back to 2 before each text, so that a count of 1 or 0 must come from this parse and not
    // from the case before.
    sv->N_otseq = 2;
    const std::string err = quiet_stderr([&] { PLIV_F11_Key(sv, "F11", "pelvane", c.text); });
    EXPECT_EQ(sv->N_otseq, c.count) << c.text;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.text << ": " << err;
  }
  // The interactive call opens a prompt, so what is checked is the question and the default answer
  // it offers.
  PLIV_F11_Key(sv, "F11", "interactive", "gra,vol");
  EXPECT_NE(g_prompt_label.find("Set Object Display Order"), std::string::npos);
  EXPECT_STREQ(g_prompt.default_text, "VSG");
}

// The first two presses are answered 0 and close nothing. With the answer at 1 a plain Escape
// closes one viewer, and with the warning off Shift+Escape quits at once, so each counter ends at
// 1.
TEST_F(KeyStates, EscapeAsksAndClosesThroughTheWindowCode) {
  // Static, so the replacement window functions can reach them without capturing anything.
  static int closed = 0, quits = 0, answer = 0;
  PLIV_KeyWindowHooksScope scope;
  scope.edit([](PLIV_KeyWindowHooks &u) {
    u.ask_yes_no = [](PLIV_SurfaceViewer *, const char *) { return answer; };
    u.close_viewer = [](PLIV_SurfaceViewer *, PLIV_Widget, void *, void *) { ++closed; };
    u.quit = [] { ++quits; };
  });
  PLIVg_CF->X->WarnClose = 1;
  quiet_stderr([&] {
    PLIV_escape_key(sv, "escape", "", nullptr, nullptr, nullptr);
    PLIV_escape_key(sv, "Shift+escape", "", nullptr, nullptr, nullptr);
    answer = 1;
    PLIV_escape_key(sv, "escape", "", nullptr, nullptr, nullptr);
    PLIVg_CF->X->WarnClose = 0;
    PLIV_escape_key(sv, "Shift+escape", "", nullptr, nullptr, nullptr);
  });
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(quits, 1);
}

// Comma and period step over the hidden "TheShadow" states; with nothing
// selectable anywhere every other state is tried in turn.
TEST_F(KeyStates, CommaAndPeriodSkipHiddenStates) {
  static std::vector<int> visited;
  PLIV_KeyWindowHooksScope scope;
  scope.edit([](PLIV_KeyWindowHooks &u) {
    // The replacement must update iState and State as well as record the visit: the stepping code
    // reads both to find the next state and to notice that it is back at the start.
    u.switch_state = [](PLIV_SurfaceViewer *v, int istate, const char *) {
      visited.push_back(istate);
      v->iState = istate;
      v->State = v->VSv[istate].Name;
      return true;
    };
  });
  const char *const names[] = {"A", "TheShadowB", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    // SetUp has already made state 0, so only the other three are added here.
    if (i > 0) {
      ASSERT_TRUE(PLIV_New_ViewState(sv));
    }
    std::free(sv->VSv[i].Name);
    std::free(sv->VSv[i].Group);
    sv->VSv[i].Name = strdup(names[i]);
    sv->VSv[i].Group = strdup("ANY");
  }
  struct Case {
    const char *key;
    // From state 0, period passes over hidden state 1, visits 2 and 3, then comes round to 0 and
    // stops without switching to it. Comma goes the other way: 3, 2, over 1, and back to 0.
    std::vector<int> states;
  } const cases[] = {{"period", {2, 3}}, {"comma", {3, 2}}};
  for (const Case &c : cases) {
    sv->iState = 0;
    sv->State = sv->VSv[0].Name;
    visited.clear();
    quiet_stderr([&] {
      EXPECT_EQ((c.key[0] == 'p' ? PLIV_period_Key : PLIV_comma_Key)(sv, c.key, "interactive"), 1);
    });
    EXPECT_EQ(visited, c.states) << c.key;
    // One redisplay for the whole press, though two states were visited: the command is queued
    // after the stepping ends, not at each switch.
    EXPECT_EQ(ran(), std::vector<std::string>{"Redisplay"}) << c.key;
  }
  // State points at a Name that belongs to VSv, not at a copy of its own, so the borrowed pointer
  // is dropped before the fixture is taken down.
  sv->State = nullptr;
}

// The presses share one geometry view, so later expectations rest on earlier ones: the plain Down
// on the matrix display must cancel the shift made by shift+Up.
TEST_F(KeyStates, ArrowKeysTurnShiftAndJumpToCardinalViews) {
  PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  // A value no cardinal view has, so the check after ctrl+Up proves that the quaternion was
  // replaced and not merely left alone.
  for (float &q : g.currentQuat) q = 0.3f;
  PLIV_Up_Key(sv, "ctrl+Up", "");
  EXPECT_EQ(g.currentQuat[0], 0.0f);
  EXPECT_EQ(g.currentQuat[3], 1.0f);
  // With a rotation angle of 0 the arrow still records its spin distance, a tenth of the window
  // height, but the orientation stays at no rotation.
  sv->ArrowRotationAngle = 0;
  PLIV_Up_Key(sv, "Up", "");
  EXPECT_FLOAT_EQ(g.spinDeltaY, static_cast<float>(0.1 * sv->X->HEIGHT));
  EXPECT_NEAR(g.currentQuat[3], 1.0f, 1e-6);
  g.translateVec[1] = 0;
  g.ArrowtranslateDeltaY = 30;
  g.TranslateGain = 2;
  PLIV_Up_Key(sv, "shift+Up", "");
  EXPECT_FLOAT_EQ(g.translateVec[1], 30.0f / sv->X->HEIGHT * 2);
  // A matrix display swaps the shift: a plain arrow shifts.
  char gm[] = "GMATRIX_1";
  // The temporary name is a local array, so the old pointer has to be put back before the array
  // goes out of scope.
  char *saved = sv->State;
  sv->State = gm;
  PLIV_Down_Key(sv, "Down", "");
  sv->State = saved;
  EXPECT_NEAR(g.translateVec[1], 0.0f, 1e-6);
  // In clipping-plane mode without planes alt+Up moves the node instead,
  // while alt+Left still calls the tilt, which hands on the selected plane.
  PLIV_clip_planes()->clippingPlaneMode = 1;
  PLIVg_CF->ClipPlaneCount = 0;
  PLIV_Up_Key(sv, "alt+Up", "");
  EXPECT_TRUE(ran().empty());
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 0);
  PLIV_Left_Key(sv, "alt+Left", "");
  EXPECT_EQ(ran(), (std::vector<std::string>{"SetClip", "Redisplay_AllVisible"}));
  EXPECT_EQ(PLIVg_CF->ClipPlaneCount, 1);
}

// The timing key draws the viewer 20 times, each drawing done before the
// next; its report is written beside its name and moved there, replacing
// an older one (or a link, never written through) only under the
// overwrite switch.
TEST_F(KeyStates, TheTimingReportIsReplacedOnlyUnderTheOverwriteSwitch) {
  // The report has a fixed name in the current directory, so the test works inside a temporary
  // one. Results are gathered in variables and checked only after the old directory is restored.
  ornu_test::TempDir dir("keys_timing");
  static int drawn = 0;
  PLIV_KeyWindowHooksScope scope;
  scope.set(&PLIV_KeyWindowHooks::draw_and_finish, [](PLIV_SurfaceViewer *) { ++drawn; });
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  quiet_stderr([&] { PLIV_F12_Key(sv, "F12", "interactive"); });
  // Noted now because the counter is static and the later presses add to it.
  const int drawn_once = drawn;
  const bool none_interactively = access("__PLIV.speedtest.txt", F_OK) != 0;
  quiet_stderr([&] { PLIV_F12_Key(sv, "F12", "pelvane"); });
  const std::string report = ornu_test::read_file("__PLIV.speedtest.txt");
  ornu_test::write_file("__PLIV.speedtest.txt", "older");
  const std::string refused = quiet_stderr([&] { PLIV_F12_Key(sv, "F12", "pelvane"); });
  const std::string again = ornu_test::read_file("__PLIV.speedtest.txt");
  unlink("__PLIV.speedtest.txt");
  // The report's name is now a link to another file. Writing through it would change "precious";
  // replacing the link itself leaves that file as it was, which the last check confirms.
  ASSERT_EQ(symlink("precious", "__PLIV.speedtest.txt"), 0);
  ornu_test::write_file("precious", "precious");
  THD_set_overwrite(1);
  quiet_stderr([&] { PLIV_F12_Key(sv, "F12", "pelvane"); });
  // The switch is global to the process, so it is turned off again before other tests run.
  THD_set_overwrite(0);
  const std::string replaced = ornu_test::read_file("__PLIV.speedtest.txt");
  const std::string target = ornu_test::read_file("precious");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(drawn_once, 20);
  EXPECT_TRUE(none_interactively);
  // rfind with position 0 can match only at the start of the text, so this asks whether the report
  // begins with these words.
  EXPECT_EQ(report.rfind("Timing Display speed (20 displays):\nElapsed time: ", 0), 0u) << report;
  EXPECT_NE(report.find("displays/second.\n"), std::string::npos);
  EXPECT_EQ(again, "older");
  EXPECT_NE(refused.find("__PLIV.speedtest.txt exists or cannot be made; not written."), std::string::npos) << refused;
  EXPECT_EQ(replaced.rfind("Timing Display speed (20 displays):\n", 0), 0u) << replaced;
  EXPECT_EQ(target, "precious");
}

// An entry is known by its id alone: the second call has another type but the same "label:a", so
// it takes over the first entry and p2 replaces p1. A null type is refused with 0 and adds
// nothing, which leaves two entries.
TEST_F(KeyStates, TheSaveListKeepsOneEntryPerIdAndEmptiesOnCtrlW) {
  EXPECT_EQ(PLIV_Add_to_SaveList(&PLIVg_CF->SaveList, "sdset", "label:a", "p1"), 1);
  EXPECT_EQ(PLIV_Add_to_SaveList(&PLIVg_CF->SaveList, "other", "label:a", "p2"), 1);
  EXPECT_EQ(PLIV_Add_to_SaveList(&PLIVg_CF->SaveList, "sdset", "label:missing", "p3"), 1);
  EXPECT_EQ(PLIV_Add_to_SaveList(&PLIVg_CF->SaveList, nullptr, "x", "p"), 0);
  ASSERT_EQ(PLIVg_CF->SaveList->size, 2);
  const auto *e = static_cast<PLIV_SaveListElement *>(PLIVg_CF->SaveList->head->data);
  EXPECT_STREQ(e->prefix, "p2");
  // Neither entry can be saved, one for its type and one for its missing label, yet the key
  // returns 1 and the list is emptied. Failed entries are not kept for another try.
  const std::string err = quiet_stderr([&] { EXPECT_EQ(PLIV_W_Key(sv, "ctrl+Shift+W", ""), 1); });
  EXPECT_NE(err.find("Not setup for type other yet"), std::string::npos);
  EXPECT_NE(err.find("Failed to find dset labeled missing"), std::string::npos);
  EXPECT_EQ(PLIVg_CF->SaveList->size, 0);
  const std::string empty = quiet_stderr([&] { PLIV_W_Key(sv, "ctrl+Shift+W", ""); });
  EXPECT_NE(empty.find("Nothing in SaveList"), std::string::npos);
}

// The m key only switches momentum on or off; the movement happens in PLIV_MomentumStep. With
// MinIdleDelta at 1 a view at rest gives false, while a shift of 2 passes the threshold and is
// added to translateVec.
TEST_F(KeyStates, MomentumTurnsOnlyWhatMovedEnough) {
  PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  PLIV_M_Key(sv, "m", "");
  EXPECT_EQ(g.ApplyMomentum, 1);
  EXPECT_EQ(g.spinDeltaX, 0.0f);
  g.MinIdleDelta = 1;
  EXPECT_FALSE(PLIV_MomentumStep(sv));
  g.translateDeltaX = 2;
  g.translateVec[0] = 0;
  EXPECT_TRUE(PLIV_MomentumStep(sv));
  EXPECT_EQ(g.translateVec[0], 2.0f);
  PLIV_M_Key(sv, "m", "");
  EXPECT_EQ(g.ApplyMomentum, 0);
}

TEST(EventNames, ButtonsTypesAndTheRing) {
  PLIV_EventRecord ev{};
  ev.b1 = ev.b3 = 1;
  EXPECT_STREQ(PLIV_Event_name(&ev), "1&3");
  ev = PLIV_EventRecord{};
  ev.b1 = ev.b1m = 1;
  const char *first = PLIV_Event_name(&ev);
  EXPECT_STREQ(first, "1&1");
  // The returned text lives in a reused buffer, so a caller that needs it for longer must copy it:
  // after ten further calls the first text is gone.
  for (int i = 0; i < 10; ++i) PLIV_Event_name(nullptr);
  EXPECT_STREQ(first, "");  // the eleventh text reuses the first's buffer
  // Every flag counts, the motion flags' last (b5m) too: digits in the
  // order b1..b7, b1m..b5m.
  const struct {
    std::vector<unsigned char PLIV_EventRecord::*> set;
    const char *name;
  } flags[] = {{{&PLIV_EventRecord::b5m}, "5"},
               {{&PLIV_EventRecord::b1, &PLIV_EventRecord::b2, &PLIV_EventRecord::b3, &PLIV_EventRecord::b4,
                 &PLIV_EventRecord::b5, &PLIV_EventRecord::b6, &PLIV_EventRecord::b7, &PLIV_EventRecord::b1m,
                 &PLIV_EventRecord::b2m, &PLIV_EventRecord::b3m, &PLIV_EventRecord::b4m, &PLIV_EventRecord::b5m},
                "1&2&3&4&5&6&7&1&2&3&4&5"}};
  for (const auto &f : flags) {
    ev = PLIV_EventRecord{};
    for (auto m : f.set) ev.*m = 1;
    EXPECT_STREQ(PLIV_Event_name(&ev), f.name);
  }
  EXPECT_STREQ(PLIV_EventTypeName(2), "key");
  EXPECT_STREQ(PLIV_EventTypeName(3), "UNKNOWN");
  EXPECT_STREQ(PLIV_EventTypeName(6), "motion");
}

}  // namespace
}  // namespace keys_test

namespace keys_test {
namespace {

// The curvature key works on the focused surface, so the ball is registered and focused first. It
// is then pressed with developer mode off, on, and on again with the output file already present.
TEST_F(KeyStates, CurvatureOfABallIsItsInverseRadiusInDeveloperModeOnly) {
  const float hw[3] = {10, 10, 10};
  PLIV_SurfaceObject *ball = PLIV_ball_surface(hw, nullptr, nullptr, 1);
  ASSERT_NE(ball, nullptr);
  if (ball->FN == nullptr) ball->FN = PLIV_Build_FirstNeighb(ball->EL, ball->N_Node, nullptr, 0);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, ball, SO_type, PLIV_LOCAL));
  // The ball was just appended, so it has the last index.
  sv->Focus_DO_ID = PLIVg_N_DOv - 1;
  ornu_test::TempDir dir("keys_curv");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  PLIVg_CF->DeveloperMode = 0;
  PLIV_at_Key(sv, "@", "");
  const bool nothing_off = ball->SC == nullptr && access("Curvs_c.txt", F_OK) != 0;
  PLIVg_CF->DeveloperMode = 1;
  quiet_stderr([&] { PLIV_at_Key(sv, "@", ""); });
  const std::string first = ornu_test::read_file("Curvs_c.txt");
  // Stands in for an existing result: the second press must leave the file as it is.
  ASSERT_TRUE(ornu_test::write_file("Curvs_c.txt", "kept"));
  quiet_stderr([&] { PLIV_at_Key(sv, "@", ""); });
  const std::string second = ornu_test::read_file("Curvs_c.txt");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(nothing_off);
  ASSERT_NE(ball->SC, nullptr);
  EXPECT_EQ(second, "kept");
  // Both principal curvatures of most nodes are 1/10 in size.
  const std::vector<double> k = ornu_test::parse_numbers(first);
  ASSERT_EQ(k.size(), 2u * ball->N_Node);
  int near = 0;
  // The size of each value is compared, so the sign given to the curvature does not matter.
  // Anything from 0.08 to 0.12 counts as 1/10, and a tenth of the values may miss, since a mesh
  // only approximates a sphere.
  for (double v : k) near += std::fabs(std::fabs(v) - 0.1) < 0.02;
  EXPECT_GT(near, static_cast<int>(0.9 * k.size()));
}

}  // namespace
}  // namespace keys_test
