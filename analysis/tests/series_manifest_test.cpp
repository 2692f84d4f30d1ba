// Model-series manifest fields: every name a writer quotes reads back whole,
// a plain manifest reads as white-space words cut at "#", and the condition
// line is told from other comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/series_manifest.h"

namespace {

using Words = std::vector<std::string>;

TEST(SeriesManifest, QuotedFieldsReadBack) {
  const Words names = {"plain.1D", "my run_t0000.1D", "x#1_t0000.1D", "\"lead", "tab\there", "back\\slash \"q\"", ""};
  std::string line;
  for (const std::string &n : names) line += THD_manifest_field(n) + " ";
  line += "# trailing comment\n";
  Words got;
  ASSERT_TRUE(THD_manifest_words(line.c_str(), {511}, got)) << line;
  EXPECT_EQ(got, names) << line;
  EXPECT_EQ(THD_manifest_field("plain.1D"), "plain.1D");    // unchanged where nothing needs quoting
  EXPECT_EQ(THD_manifest_field("a\"b"), "a\"b");            // a quote inside a word is plain text
}

TEST(SeriesManifest, PlainLinesAndWidths) {
  struct Case {
    const char *line;
    Words want;
  } cases[] = {
      {"  t1 a.1D   # first\n", {"t1", "a.1D"}},
      {"t1 a#b.1D\n", {"t1", "a"}},           // unquoted text ends at "#"
      {"t1 a\"b c\n", {"t1", "a\"b", "c"}},   // as before quoting: a mid-word quote is text
      {"abcdef xyz\n", {"abc", "def", "xyz"}},  // a word past its width spills into the next
      {"\"abcdef\" x\n", {"abc", "def", "x"}},
  };
  for (const Case &c : cases) {
    Words got;
    EXPECT_TRUE(THD_manifest_words(c.line, {3, 4095}, got)) << c.line;
    EXPECT_EQ(got, c.want) << c.line;
  }
  Words got;
  EXPECT_FALSE(THD_manifest_words("t1 \"open.1D\n", {511}, got));
  EXPECT_FALSE(THD_manifest_words("t1 \"open\\\n", {511}, got));
}

TEST(SeriesManifest, ConditionLine) {
  Words lab;
  EXPECT_EQ(THD_manifest_condition_line("# condition_order: animal \"big car\" tool\n", lab), 1);
  EXPECT_EQ(lab, (Words{"animal", "big car", "tool"}));
  EXPECT_EQ(THD_manifest_condition_line("  #condition_order:a b", lab), 1);
  EXPECT_EQ(lab, (Words{"a", "b"}));
  EXPECT_EQ(THD_manifest_condition_line("# conditions sorted: a b\n", lab), 0);
  EXPECT_EQ(THD_manifest_condition_line("t1 a.1D # condition_order: a b\n", lab), 0);
  EXPECT_EQ(THD_manifest_condition_line("# condition_order: \"a b\n", lab), -1);
}

}  // namespace
