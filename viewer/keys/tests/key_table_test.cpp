// The key table against the two sites that read it: every window row is
// chosen by some modifier state and hands its routine its key string, every
// driver row is what the driver's key replay calls for the row's key text,
// and the driver's keys are those of its documented list.
#include "viewer/keys/key_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "viewer/input/input_events.h"
#include "viewer/keys/driver_keys.h"
#include "viewer/keys/key_dispatch.h"
#include "viewer/keys/key_press.h"
#include "viewer/keys/key_window.h"
#include "viewer/keys/tests/key_fixture.h"

namespace {

using keys_test::Keys;

constexpr unsigned kAllHeld = PLIV_KEY_SHIFT | PLIV_KEY_CTRL | PLIV_KEY_ALT | PLIV_KEY_DEV | PLIV_KEY_CLIP;

unsigned x_state(unsigned held) {
  unsigned s = 0;
  if (held & PLIV_KEY_SHIFT) s |= PLIV_ShiftMask;
  if (held & PLIV_KEY_CTRL) s |= PLIV_ControlMask;
  if (held & PLIV_KEY_ALT) s |= PLIV_Mod1Mask;
  return s;
}

std::string row_name(const PLIV_KeyRow &r) {
  return std::to_string(r.keysym) + " " + (r.key ? r.key : "(nothing)") + " need " + std::to_string(r.need);
}

std::string g_gl_caller;

class KeyTable : public Keys {};

TEST_F(KeyTable, EveryWindowRowIsChosenAndCallsItsRoutine) {
  PLIV_KeyWindowHooksScope windows;
  windows.set(&PLIV_KeyWindowHooks::gl_errors, [](const char *caller) { g_gl_caller = caller; });
  std::map<PLIV_PlainKeyRoutine, std::string> plain_names;
  for (const PLIV_KeyRow &row : PLIV_key_table()) {
    SCOPED_TRACE(row_name(row));
    // One routine, one name (and a row with nothing to call has neither).
    EXPECT_EQ(row.routine.empty(), row.handler == nullptr);
    EXPECT_EQ(row.routine.empty(), row.key == nullptr);
    if (row.routine.plain != nullptr) {
      const auto at = plain_names.emplace(row.routine.plain, row.handler).first;
      EXPECT_EQ(at->second, row.handler);
    }
    if ((row.flags & PLIV_KEY_IN_WINDOW) == 0) continue;
    // A held state that chooses this row; none means an earlier row of the
    // keysym hides it.
    int held = -1;
    for (unsigned h = 0; h <= kAllHeld && held < 0; ++h)
      if (PLIV_WindowKeyRow(row.keysym, h) == &row) held = static_cast<int>(h);
    ASSERT_GE(held, 0) << "no modifier state chooses this row";
    const unsigned state = x_state(held);
    const bool dev = (held & PLIV_KEY_DEV) != 0, clip = (held & PLIV_KEY_CLIP) != 0;
    PLIV_KeyCall call{};
    ASSERT_EQ(PLIV_KeyDispatchChoice(row.keysym, state, dev, clip, &call), row.key != nullptr);
    if (row.key == nullptr) continue;
    EXPECT_EQ(call.row, &row);
    std::string key = row.key;
    if (row.flags & PLIV_KEY_PREFIXED)
      key = std::string(held & PLIV_KEY_ALT ? "Alt+" : "") + (held & PLIV_KEY_CTRL ? "Ctrl+" : "") + row.key;
    EXPECT_EQ(call.key, key);
    // Without a viewer the handlers stop at their first check, under their
    // own name, and the press adds the row's failure text.
    g_gl_caller.clear();
    testing::internal::CaptureStderr();
    const int r = PLIV_DispatchKeyPress(nullptr, row.keysym, state, dev, clip, nullptr, nullptr, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    if (std::string(row.handler) == "PLIV_GL_ERRS") {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(g_gl_caller, "PLIV_input");
    } else if (r == 0) {
      EXPECT_NE(err.find(std::string("Error ") + row.handler + " "), std::string::npos) << err;
      EXPECT_NE(err.find(row.failure), std::string::npos) << err;
    }
  }
}

// Part of the driver's documented list, key text to routine, with the
// letters in both cases; every other key text is refused.
TEST_F(KeyTable, TheDriverCallsTheRoutineOfItsListForEachKey) {
  std::map<std::string, std::string> list = {
      {" ", "PLIV_space_Key"},        {"+", "PLIV_plus_Key"},   {",", "PLIV_comma_Key"},
      {"-", "PLIV_minus_Key"},        {".", "PLIV_period_Key"}, {"/", "PLIV_slash_Key"},
      {"=", "PLIV_equal_Key"},        {"[", "PLIV_bracketleft_Key"}, {"]", "PLIV_bracketright_Key"},
      {"left", "PLIV_Left_Key"},      {"up", "PLIV_Up_Key"},    {"right", "PLIV_Right_Key"},
      {"down", "PLIV_Down_Key"},
  };
  for (char d = '0'; d <= '9'; ++d) list[std::string(1, d)] = "PLIV_Numeral_Key";
  for (char c : std::string("abcdfghjlmnoprstuwz")) {
    const std::string name = std::string("PLIV_") + static_cast<char>(c - 'a' + 'A') + "_Key";
    list[std::string(1, c)] = name;
    list[std::string(1, static_cast<char>(c - 'a' + 'A'))] = name;
  }
  for (int f = 1; f <= 12; ++f) list["F" + std::to_string(f)] = "PLIV_F" + std::to_string(f) + "_Key";
  for (const auto &[text, handler] : list) {
    SCOPED_TRACE(text);
    const PLIV_KeyRow *row = PLIV_DriverKeyRow(static_cast<int64_t>(PLIV_KeyPress(text.c_str(), nullptr)));
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->handler, handler.c_str());
  }
  for (const char *refused : {"(", "*", "@", "escape", "home", "F13", "e", "Q"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(PLIV_DriverKeyRow(static_cast<int64_t>(PLIV_KeyPress(refused, nullptr))), nullptr);
  }
  // The table's driver rows: one per keysym, each in the list above.
  std::set<int64_t> keysyms;
  for (const PLIV_KeyRow &row : PLIV_key_table()) {
    if ((row.flags & PLIV_KEY_IN_DRIVER) == 0) continue;
    SCOPED_TRACE(row_name(row));
    EXPECT_TRUE(keysyms.insert(row.keysym).second) << "a second driver row for the keysym";
    ASSERT_NE(row.key, nullptr);
    EXPECT_EQ(PLIV_DriverKeyRow(static_cast<int64_t>(PLIV_KeyPress(row.key, nullptr))), &row);
  }
  size_t listed_keysyms = 0;
  for (const auto &[text, handler] : list) listed_keysyms += !(text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z');
  EXPECT_EQ(keysyms.size(), listed_keysyms);
}

// The replay presses the row's routine with the driver's caller name and
// the value text; a failure and a key outside the list are reported.
TEST_F(KeyTable, TheDriverPressesAndReports) {
  struct Case {
    const char *key, *expect, *then;
    bool ok;
  };
  for (const Case &c : {Case{"b", "", "", true},
                        Case{"F13", "Don't know how to deal with F13 in drive mode", "", false},
                        Case{"Q", "Key 'Q' not yet supported", "No good key for Q", false},
                        Case{"9", "Il ne faut pas ci dessous", "Failed in Key function.", false}}) {
    SCOPED_TRACE(c.key);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_DriveKey(sv, c.key, nullptr), c.ok);
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find(c.expect), then = err.find(c.then, first == std::string::npos ? 0 : first);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_NE(then, std::string::npos) << err;
  }
  // Without a viewer every driver row's routine fails under its own name.
  for (const PLIV_KeyRow &row : PLIV_key_table()) {
    if ((row.flags & PLIV_KEY_IN_DRIVER) == 0 || std::string(row.handler) == "PLIV_Numeral_Key") continue;
    SCOPED_TRACE(row_name(row));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_DriveKey(nullptr, row.key, "x"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("Error ") + row.handler + " "), std::string::npos) << err;
    EXPECT_NE(err.find("Failed in Key function."), std::string::npos) << err;
  }
}

}  // namespace
