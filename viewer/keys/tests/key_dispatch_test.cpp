// Which key handler a key press calls with which key string: a table of
// keys and modifier states, NumLock (Mod2) and the XKB group bit held
// throughout half of the cases, which must change nothing; and the text a
// handler's failure prints.
#include "viewer/keys/key_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/input/input_events.h"

namespace {

constexpr unsigned S = PLIV_ShiftMask, C = PLIV_ControlMask, A = PLIV_Mod1Mask;
constexpr unsigned kNumLock = PLIV_Mod2Mask | 0x2000u;

TEST(KeyDispatch, HandlersAndKeyStrings) {
  struct Case {
    int64_t keysym;
    unsigned state;
    bool dev, clip;
    const char *handler;  // null: nothing is called
    const char *key;
  };
  const std::vector<Case> cases = {
      {'9', 0, false, false, nullptr, ""},
      {'5', A | C, false, false, "PLIV_Numeral_Key", "Alt+Ctrl+5"},
      {'0', C, false, false, "PLIV_Numeral_Key", "Ctrl+0"},
      {'7', 0, false, false, "PLIV_Numeral_Key", "7"},
      {'B', C, false, false, nullptr, ""},
      {'B', C, true, false, "PLIV_B_Key", "Shift+ctrl+B"},
      {'g', C, false, false, nullptr, ""},
      {'m', C, true, false, "PLIV_M_Key", "ctrl+m"},
      {'d', 0, false, false, nullptr, ""},
      {'d', 0, true, false, "PLIV_D_Key", "d"},
      {'n', 0, false, false, nullptr, ""},
      {'e', A, false, false, nullptr, ""},
      {'D', A, true, false, nullptr, ""},
      {'M', A, false, false, nullptr, ""},
      {'M', A | C, false, false, "PLIV_M_Key", "alt+ctrl+M"},
      {0xff51, A, false, true, "PLIV_Left_Key", "Alt+left"},
      {0xff51, A, false, false, "PLIV_Left_Key", "alt+left"},
      {0xff52, A, false, true, "PLIV_Up_Key", "alt+up"},
      {0xff51, S | C | A, false, false, "PLIV_Left_Key", "ctrl+shift+left"},
      {0xff52, 0, false, false, "PLIV_Up_Key", "up"},
      {'o', A | C, false, false, "PLIV_O_Key", "alt+o"},
      {'l', A | C, false, false, "PLIV_L_Key", "ctrl+l"},
      {0xffca, 0, false, false, "PLIV_F13_Key", "F13"},
      {0xffc4, 0, false, false, "PLIV_F7_Key", "F7"},
      {'A', S, false, false, "PLIV_A_Key", "Shift+A"},
      {0x20, 0, false, false, "PLIV_space_Key", "SPACE"},
      {0xff1b, S, false, false, "PLIV_escape_key", "Shift+escape"},
      {'q', 0, false, false, nullptr, ""},
  };
  for (const auto &c : cases)
    for (unsigned extra : {0u, kNumLock}) {
      SCOPED_TRACE(std::to_string(c.keysym) + " state " + std::to_string(c.state | extra));
      PLIV_KeyCall call;
      const bool called = PLIV_KeyDispatchChoice(c.keysym, c.state | extra, c.dev, c.clip, &call);
      ASSERT_EQ(called, c.handler != nullptr);
      if (!called) continue;
      EXPECT_STREQ(call.row->handler, c.handler);
      EXPECT_EQ(call.key, c.key);
    }
}

// Without a viewer each handler fails its first check, and the press
// prints the failure text of its key after the handler's own message.
TEST(KeyDispatch, FailuresReportTheirText) {
  struct Case {
    int64_t keysym;
    const char *handler, *text;
  };
  for (const Case &c : {Case{0xff52, "PLIV_Up_Key", "Error in key func."},
                        Case{'@', "PLIV_at_Key", "Failed in Key function."},
                        Case{'p', "PLIV_P_Key", "Failed in key func."}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_DispatchKeyPress(nullptr, c.keysym, 0, false, false, nullptr, nullptr, nullptr), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t own = err.find(std::string("Error ") + c.handler), failure = err.find(c.text);
    EXPECT_NE(own, std::string::npos) << err;
    EXPECT_NE(failure, std::string::npos) << err;
    EXPECT_LT(own, failure) << err;
    EXPECT_NE(err.find("--     Error PLIV_input (key_dispatch.cpp:"), std::string::npos) << err;
  }
  // A key that does nothing calls nothing and prints nothing.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_DispatchKeyPress(nullptr, 'q', 0, false, false, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
