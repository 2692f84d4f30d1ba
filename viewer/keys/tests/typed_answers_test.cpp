// Numbers typed into the key prompts that no viewer state can take: one
// beyond the float range reads as an infinity, an index beyond the int
// range cannot be converted.  Each is unreadable: the bell rings and
// nothing changes (no command runs, no node moves, no centre is stored).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/keys/tests/key_fixture.h"

namespace keys_test {
namespace {

const std::string kHuge = "1" + std::string(40, '0');  // 41 digits: an infinity as a float

TEST_F(Keys, AnswersBeyondTheNumberRangesAreRefused) {
  so->Group = ::strdup("subj");
  so->LocalDomainParentID = ::strdup(so->idcode_str);
  std::free(sv->CurGroupName);
  sv->CurGroupName = ::strdup("subj");
  auto J = [](PLIV_SurfaceViewer *s, const char *k, const char *m) { return PLIV_J_Key(s, k, m, nullptr); };
  struct Case {
    Handler h;
    const char *key;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {J, "alt+j", "3000000000"},    {J, "alt+j", "-3000000000"}, {J, "alt+j", "2147483648"},
      {J, "alt+j", "1e30"},          {J, "alt+j", "R" + kHuge},   {J, "Shift+J", "3000000000"},
      {J, "Shift+J", "-1e30"},       {J, "Shift+J", kHuge},       {J, "ctrl+j", "1e39 0 0"},
      {J, "ctrl+j", "0 0 " + kHuge}, {PLIV_O_Key, "alt+o", "1e39 0 0"}, {PLIV_O_Key, "alt+o", "0 -" + kHuge + " 0"},
      {PLIV_M_Key, "ctrl+m", "1e39 0 0"}, {PLIV_M_Key, "ctrl+m", kHuge + " 0 0"},
  };
  const std::vector<float> nodes(so->NodeList, so->NodeList + 12);
  float *centre = sv->GVS[sv->StdView].RotaCenter;
  const float centre0[3] = {centre[0], centre[1], centre[2]};
  testing::internal::CaptureStderr();
  int bells = g_bells;
  for (const Case &c : cases) {
    g_prompt = PLIV_KeyPrompt{};
    EXPECT_EQ(c.h(sv, c.key, "interactive"), 1) << c.key;
    answer(c.answer.c_str());
    EXPECT_TRUE(ran().empty()) << c.key << " " << c.answer;
    EXPECT_EQ(g_bells, ++bells) << c.key << " " << c.answer;
    EXPECT_EQ(std::vector<float>(so->NodeList, so->NodeList + 12), nodes) << c.key << " " << c.answer;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(centre[k], centre0[k]) << c.key << " " << c.answer;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("-2147483648"), std::string::npos) << err;
  EXPECT_EQ(err.find("inf"), std::string::npos) << err;

  // Numbers within the ranges still act.
  EXPECT_EQ(PLIV_J_Key(sv, "alt+j", "interactive", nullptr), 1);
  answer("2");
  EXPECT_EQ(ran(), std::vector<std::string>{"SetSelectedNode"});
  EXPECT_EQ(PLIV_M_Key(sv, "ctrl+m", "interactive"), 1);
  testing::internal::CaptureStderr();
  answer("5 0 0");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(so->NodeList[0], nodes[0] + 5.0f);
  EXPECT_EQ(PLIV_O_Key(sv, "alt+o", "interactive"), 1);
  answer("1e30 2 3");
  EXPECT_EQ(centre[0], 1e30f);
}

}  // namespace
}  // namespace keys_test
