// The searchlight text grammar: accepted forms and the exact refusals.
#include <gtest/gtest.h>

#include <string>

#include "analysis/searchlight.h"

namespace {

// The parser turns a text into a shape kind and its sizes, returning 0 on success and -1 with a
// reason on refusal. A bare number and SPHERE(r) must give the same result, keywords match in
// either case, and .3e1 reads as 3. Message buffers start with junk where an empty message is
// expected, to show that success clears them.
TEST(SearchlightParse, AcceptedForms) {
  for (const char *t : {"3", "3.0", "SPHERE(3)", "sphere( 3)", ".3e1"}) {
    THD_searchlight_shape s{};
    char msg[200] = "junk";
    EXPECT_EQ(THD_searchlight_parse_shape(t, msg, sizeof msg, &s), 0) << t;
    EXPECT_EQ(s.kind, SEARCHLIGHT_SPHERE) << t;
    EXPECT_FLOAT_EQ(s.a, 3.0f) << t;
    EXPECT_STREQ(msg, "");
  }
  // A null message buffer of size 0 is allowed when the caller does not want the reason.
  THD_searchlight_shape s{};
  ASSERT_EQ(THD_searchlight_parse_shape("rect(1,2.5,3)", nullptr, 0, &s), 0);
  EXPECT_EQ(s.kind, SEARCHLIGHT_RECT);
  EXPECT_FLOAT_EQ(s.b, 2.5f);
  EXPECT_FLOAT_EQ(s.c, 3.0f);
  ASSERT_EQ(THD_searchlight_parse_shape("RHDD(4)", nullptr, 0, &s), 0);
  EXPECT_EQ(s.kind, SEARCHLIGHT_RHDD);
  ASSERT_EQ(THD_searchlight_parse_shape("Tohd(2)", nullptr, 0, &s), 0);
  EXPECT_EQ(s.kind, SEARCHLIGHT_TOHD);
}

TEST(SearchlightParse, Refusals) {
  const std::string radius = "-searchlight radius must be one finite number > 0";
  const std::string sphere = "malformed SPHERE(r): r must be finite and > 0";
  const std::string rect = "malformed RECT(a,b,c): dimensions must be finite and > 0";
  // An empty msg marks a text that must be accepted; the loop then checks only the return code.
  // 1e999 is too large for a floating-point number and fails the finite test, while a trailing
  // blank after the closing bracket is enough to refuse a RECT.
  const struct {
    const char *text;
    std::string msg;
  } cases[] = {
      {"3mm", radius},
      {"1e999", radius},
      {"0", radius},
      {"SPHERE(3", sphere},
      {"SPHERE(0)", sphere},
      {"SPHEREX(3)", sphere},
      {"SPHERE(nan)", sphere},
      {"RECT(1,2)", rect},
      {"RECT(1,2,3) ", rect},
      {"RECT(1, 2,3)", rect.substr(0, 0) + ""},  // leading blanks before a number are allowed
      {"RECT(1 ,2,3)", rect},
      {"RHDD()", "malformed RHDD(r): r must be finite and > 0"},
      {"TOHD(-1)", "malformed TOHD(r): r must be finite and > 0"},
      {"", "empty searchlight neighborhood"},
      {nullptr, "empty searchlight neighborhood"},
      {"+3",
       "unknown -searchlight neighborhood '+3'.  Use a radius in\n"
       "       mm, or SPHERE(r) / RECT(a,b,c) / RHDD(r) / TOHD(r)."},
  };
  for (const auto &c : cases) {
    char msg[300];
    THD_searchlight_shape s{};
    int rc = THD_searchlight_parse_shape(c.text, msg, sizeof msg, &s);
    if (c.msg.empty()) {
      EXPECT_EQ(rc, 0) << c.text;
      continue;
    }
    // The null text is replaced before printing, because streaming a null char pointer is
    // undefined.
    EXPECT_EQ(rc, -1) << (c.text ? c.text : "(null)");
    EXPECT_EQ(std::string(msg), c.msg) << (c.text ? c.text : "(null)");
  }
  char small[8];
  // The shape pointer may be null here because the text is refused.
  EXPECT_EQ(THD_searchlight_parse_shape("3mm", small, sizeof small, nullptr), -1);
  EXPECT_STREQ(small, "-search");  // truncated to the buffer
}

}  // namespace
