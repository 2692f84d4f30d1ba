// The record of the last input event: the double-click flag against the
// previously recorded event, drag modes and zoom deltas, buttons under the
// swap setting, and modifier predicates that NumLock does not change.
#include "viewer/input/event_recording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "viewer/common_fields.h"
#include "viewer/input/input_events.h"

namespace {

// Builds an event from zeroed storage, so a field without a parameter, such as keysym or transl,
// stays zero until the caller sets it. The types used here are 2 key press, 4 button press, 5
// release and 6 motion.
PLIV_InputEvent ev(int type, unsigned state, uint64_t time, int x = 0, int y = 0, int button = 0) {
  PLIV_InputEvent e{};
  e.type = type;
  e.state = state;
  e.time = time;
  e.x = x;
  e.y = y;
  e.button = button;
  return e;
}

TEST(EventRecording, DoubleClickDragModesAndDeltas) {
  // The recorder remembers the last event between calls, so an event left by another test could
  // turn the first press into a double click.
  PLIV_ForgetPreviousEvent();
  PLIV_EventRecord r{};
  struct Step {
    PLIV_InputEvent e;
    int double_click, mbutton, delta, dx;
  };
  // The steps form one sequence, since each expectation can depend on the events before it. A
  // double click is timed from the last release, not the last press: 1349 - 1100 = 249 counts,
  // 1610 - 1360 = 250 does not. Plain drags report zero deltas but still update the stored time
  // and position, so the final zoom step gives 1770 - 1760 = 10 and 16 - 14 = 2.
  const Step steps[] = {
      {ev(4, 0, 1000, 5, 5, 1), 0, 0, 0, 0},
      {ev(5, PLIV_Button1Mask, 1100, 5, 5, 1), 0, 0, 0, 0},
      {ev(4, 0, 1349, 5, 5, 1), 1, 0, 0, 0},  // 249 ms after the release
      {ev(5, PLIV_Button1Mask, 1360, 5, 5, 1), 0, 0, 0, 0},
      {ev(4, 0, 1610, 5, 5, 1), 0, 0, 0, 0},  // 250 ms after the release
      // After a release (mTime 0) a zoom motion's delta is its own time.
      {ev(5, PLIV_Button1Mask, 1700, 5, 5, 1), 0, 0, 0, 0},
      {ev(6, PLIV_Button1Mask | PLIV_Button2Mask, 1720, 9, 5), 0, 0, 1720, 4},
      {ev(6, PLIV_Button1Mask | PLIV_Button2Mask, 1730, 12, 5), 0, 0, 10, 3},
      {ev(6, PLIV_Button3Mask, 1740, 14, 5), 0, 4, 0, 0},
      {ev(6, PLIV_Button1Mask, 1750, 14, 5), 0, 2, 0, 0},
      {ev(6, PLIV_Button2Mask, 1760, 14, 5), 0, 3, 0, 0},
      {ev(6, PLIV_ShiftMask | PLIV_Button2Mask, 1770, 16, 5), 0, 0, 10, 2},
  };
  int k = 0;
  for (const auto &s : steps) {
    SCOPED_TRACE("step " + std::to_string(k++));
    ASSERT_EQ(PLIV_RecordEvent(&s.e, &r), &r);
    EXPECT_EQ(r.set, 1);
    EXPECT_EQ(r.DoubleClick, s.double_click);
    EXPECT_EQ(r.mButton, s.mbutton);
    EXPECT_EQ(r.mDelta, s.delta);
    EXPECT_EQ(r.mDeltaX, s.dx);
  }
  // Button 7 comes from the event's button number, while b5 comes from the held mask in its state.
  const PLIV_InputEvent b7 = ev(4, PLIV_Button5Mask, 2000, 0, 0, 7);
  PLIV_RecordEvent(&b7, &r);
  EXPECT_TRUE(r.b7 && !r.b6 && r.b5);
}

TEST(EventRecording, PredicatesIgnoreNumLock) {
  struct Case {
    unsigned state;
    int ctrl, shift, plain, alt, shift_ctrl;
  };
  const Case cases[] = {
      {PLIV_ControlMask, 1, 0, 0, 0, 0},
      {PLIV_ShiftMask, 0, 1, 0, 0, 0},
      {0, 0, 0, 1, 0, 0},
      {PLIV_Mod1Mask, 0, 0, 0, 1, 0},
      {PLIV_ShiftMask | PLIV_ControlMask, 0, 0, 0, 0, 1},
      {PLIV_ShiftMask | PLIV_ControlMask | PLIV_Mod1Mask, 0, 0, 0, 0, 0},
  };
  // Each state is recorded bare and again with the extra bits, and both must give the same
  // answers. The predicates are exclusive: Shift with Ctrl satisfies only the combined one, and
  // adding Mod1 satisfies none of the five.
  for (const auto &c : cases)
    for (unsigned extra : {0u, PLIV_Mod2Mask | 0x2000u}) {
      PLIV_EventRecord r{};
      const PLIV_InputEvent e = ev(4, c.state | extra, 10, 0, 0, 3);
      PLIV_RecordEvent(&e, &r);
      SCOPED_TRACE("state " + std::to_string(c.state | extra));
      EXPECT_EQ(PLIV_Event_Ctrl(&r), c.ctrl);
      EXPECT_EQ(PLIV_Event_Shift(&r), c.shift);
      EXPECT_EQ(PLIV_Event_Plain(&r), c.plain);
      EXPECT_EQ(PLIV_Event_Alt(&r), c.alt);
      EXPECT_EQ(PLIV_Event_ShiftCtrl(&r), c.shift_ctrl);
      // This takes the raw state and looks at Mod1 alone, so it holds for Shift+Ctrl+Alt, where
      // PLIV_Event_Alt gives 0.
      EXPECT_EQ(PLIV_StateHasAlt(c.state | extra), (c.state & PLIV_Mod1Mask) != 0);
    }
  // A record that never received an event has set at 0, and must not pass for an event without
  // modifiers.
  PLIV_EventRecord unset{};
  EXPECT_EQ(PLIV_Event_Plain(&unset), 0);
}

TEST(EventRecording, SwappedButtonsAndDumps) {
  PLIV_CommonFields *saved = PLIVg_CF;
  PLIV_CommonFields cf{};
  cf.SwapButtons_1_3 = 1;
  // The global points at a local until it is restored below. The checks in between are EXPECTs,
  // which do not return early and so cannot skip the restore.
  PLIVg_CF = &cf;
  PLIV_EventRecord r{};
  const PLIV_InputEvent e = ev(4, PLIV_Button3Mask, 10, 0, 0, 1);
  PLIV_RecordEvent(&e, &r);
  EXPECT_EQ(r.b1, 1);
  EXPECT_EQ(r.b3, 0);
  // Motions under the swap rule: the first three drag rows exchange b1m and b3m, the Button2 and
  // Button1 rows keep the held flags.
  const struct {
    unsigned state;
    int mButton, b1m, b3m;
  } drags[] = {{PLIV_Button2Mask | PLIV_Button3Mask, 0, 1, 0},
               {PLIV_ShiftMask | PLIV_Button2Mask | PLIV_Button1Mask, 0, 0, 1},
               {PLIV_Button3Mask, 2, 1, 0},
               {PLIV_Button2Mask | PLIV_Button1Mask, 3, 1, 0},
               {PLIV_Button1Mask, 4, 1, 0},
               {PLIV_Button4Mask | PLIV_Button1Mask, 4, 1, 0}};
  // With the swap on, Button3 alone gives mButton 2 and Button1 alone gives 4, the reverse of the
  // unswapped test. Zoom (mButton 0) moves likewise: Button2 with Button3 zooms, while Button2
  // with Button1 is an ordinary Button2 drag, 3.
  for (const auto &d : drags) {
    const PLIV_InputEvent m = ev(6, d.state, 50);
    PLIV_RecordEvent(&m, &r);
    SCOPED_TRACE("state " + std::to_string(d.state));
    EXPECT_EQ(r.mButton, d.mButton);
    EXPECT_EQ(r.b1m, d.b1m);
    EXPECT_EQ(r.b3m, d.b3m);
  }
  PLIVg_CF = saved;
  // A key press's keysym prints as the 64-bit number it is.
  PLIV_InputEvent k = ev(2, 0, 20);
  // 0xff51 is 65361 in decimal, the form both dump texts are searched for.
  k.keysym = 0xff51;
  std::strcpy(k.transl, "x");
  PLIV_RecordEvent(&k, &r);
  // One capture spans all three calls, so the checks show that each text appears, not which call
  // printed it. A null heading is accepted, and a null record still prints its heading before
  // "NULL ev".
  testing::internal::CaptureStderr();
  PLIV_ShowEvent(&r, 1, "head\n");
  PLIV_ShowEvent(&r, 0, nullptr);
  PLIV_ShowEvent(nullptr, 1, "again\n");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("head\nInput Event"), std::string::npos);
  EXPECT_NE(err.find("sym>>65361<<"), std::string::npos);
  EXPECT_NE(err.find("keysym 65361"), std::string::npos);
  EXPECT_NE(err.find("again\nNULL ev"), std::string::npos);
  // A mouse press names its buttons and every set modifier, then both states.
  const PLIV_InputEvent m = ev(4, PLIV_Button1Mask | PLIV_Mod2Mask | PLIV_Mod5Mask | 0x2000u, 9000, 0, 0, 1);
  PLIV_RecordEvent(&m, &r);
  testing::internal::CaptureStderr();
  PLIV_ShowEvent(&r, 1, nullptr);
  const std::string mouse = testing::internal::GetCapturedStderr();
  // The expected text is built from the same mask, which the dump must print in decimal twice,
  // once for each state.
  const unsigned st = PLIV_Button1Mask | PLIV_Mod2Mask | PLIV_Mod5Mask | 0x2000u;
  EXPECT_NE(mouse.find("Mouse 1 press: b1 Mod2 (command on mac) Mod5 Apple Alt/Opt k/mstate [" + std::to_string(st) +
                       "/" + std::to_string(st) + "]\n\n"),
            std::string::npos)
      << mouse;
}

}  // namespace
