// The key handler runner: every handler the key dispatch can choose, for any
// key and modifiers, is one it knows; a name it does not know is refused.
#include "viewer/keys/key_runner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "viewer/input/input_events.h"

namespace {

TEST(KeyRunner, EveryDispatchedHandlerIsKnown) {
  // The list covers 95 printable characters, seven special keys and the 13 function keys from
  // 0xffbe to 0xffca, 115 keysyms in all.
  std::vector<int64_t> keysyms;
  for (int64_t k = 0x20; k <= 0x7e; ++k) keysyms.push_back(k);
  for (int64_t k : {0xff1b, 0xff50, 0xff51, 0xff52, 0xff53, 0xff54, 0xfe51}) keysyms.push_back(k);
  for (int64_t k = 0xffbe; k <= 0xffca; ++k) keysyms.push_back(k);
  const unsigned states[] = {0,
                             PLIV_ShiftMask,
                             PLIV_ControlMask,
                             PLIV_Mod1Mask,
                             PLIV_ShiftMask | PLIV_ControlMask,
                             PLIV_ControlMask | PLIV_Mod1Mask,
                             PLIV_ShiftMask | PLIV_ControlMask | PLIV_Mod1Mask};
  // Many combinations lead to the same handler and key string, so each pair is run once.
  std::set<std::string> seen;
  for (int64_t ks : keysyms)
    for (unsigned st : states)
      for (bool dev : {false, true})
        for (bool clip : {false, true}) {
          PLIV_KeyCall call;
          // The form is tested before the name is used: a GL error call can have a null handler,
          // as in the next test, and building a std::string from null is undefined.
          if (!PLIV_KeyDispatchChoice(ks, st, dev, clip, &call) || call.form == PLIV_KEY_GL_ERRORS) continue;
          if (!seen.insert(std::string(call.handler) + "|" + call.key).second) continue;
          // Without a viewer each handler stops at its first check.
          testing::internal::CaptureStderr();
          // The result is ignored, since a null viewer makes the handler fail anyway; what matters
          // is which message appears.
          PLIV_RunKeyHandler(nullptr, &call, nullptr, nullptr, nullptr);
          const std::string err = testing::internal::GetCapturedStderr();
          EXPECT_EQ(err.find("No key handler named"), std::string::npos) << call.handler << " for " << call.key;
        }
  // Guards against an empty pass: if the dispatch chose nothing, the loop would check nothing and
  // still succeed.
  EXPECT_GT(seen.size(), 60u);
}

TEST(KeyRunner, UnknownNamesAndTheGLErrorForm) {
  PLIV_KeyCall unknown{"PLIV_Q_Key", "q", PLIV_KEY_PLAIN, ""};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_RunKeyHandler(nullptr, &unknown, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No key handler named 'PLIV_Q_Key'"), std::string::npos);
  testing::internal::CaptureStderr();
  // A null call is refused with 0 like an unknown name.
  EXPECT_EQ(PLIV_RunKeyHandler(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  (void)testing::internal::GetCapturedStderr();
  // This form succeeds with neither a handler name nor a viewer, so it must be recognised before
  // any lookup by name.
  PLIV_KeyCall gl{nullptr, "", PLIV_KEY_GL_ERRORS, ""};
  EXPECT_EQ(PLIV_RunKeyHandler(nullptr, &gl, nullptr, nullptr, nullptr), 1);
}

}  // namespace
