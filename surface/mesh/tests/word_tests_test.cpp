// Word tests are real substring tests (the text aab contains ab), equality
// tests fold only A-Z, and the word swap never writes past its buffer.
#include "surface/log/word_tests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Both null gives -2 and one null gives -1, apart from 0 and 1 for a real answer. In "aab" the
// match begun at the first a breaks at the second, so the search must restart one character on,
// not after the broken part.
TEST(WordTests, TableOfCases) {
  struct Case {
    const char *text, *word;
    int in, in_ci;
  } cases[] = {
      {nullptr, nullptr, -2, -2},
      {"abc", nullptr, -1, -1},
      {nullptr, "a", -1, -1},
      {"brain.1D.dset", ".1D", 1, 1},
      {"brain.1D.dset", ".1d", 0, 1},
      {"ab", "abc", 0, 0},
      {"", "", 1, 1},
      {"xyz", "", 1, 1},
      // A partial match that breaks does not hide a later occurrence.
      {"aab", "ab", 1, 1},
      {"x.1.1D", ".1D", 1, 1},
      {"abab", "ab", 1, 1},
      {"xab", "ab", 1, 1},
      {"SHOW_LEFT", "left", 0, 1},
      {"\xC9t\xC9", "\xE9", 0, 0},  // only A-Z fold
  };
  for (const Case &c : cases) {
    EXPECT_EQ(PLIV_iswordin(c.text, c.word), c.in) << (c.text ? c.text : "NULL") << " / " << (c.word ? c.word : "NULL");
    EXPECT_EQ(PLIV_iswordin_ci(c.text, c.word), c.in_ci) << (c.text ? c.text : "NULL");
  }
  EXPECT_EQ(PLIV_iswordsame("abc", "abc"), 1);
  EXPECT_EQ(PLIV_iswordsame("abc", "ab"), 0);
  EXPECT_EQ(PLIV_iswordsame("abc", "ABC"), 0);
  EXPECT_EQ(PLIV_iswordsame_ci("ABC", "abc"), 1);
  // Containing the word is not enough here: the substring test accepts this same pair.
  EXPECT_EQ(PLIV_iswordsame_ci("aab", "ab"), 0);
  EXPECT_EQ(PLIV_iswordsame_ci(nullptr, nullptr), -2);
  EXPECT_EQ(PLIV_iswordsame(nullptr, "a"), -1);
}

TEST(WordTests, SwapIsLowerCasedAndBounded) {
  char out[32];
  std::strcpy(out, "untouched");
  EXPECT_EQ(PLIV_wordswap_ci("Show_Left", "left", "right", out, sizeof out), 1);
  EXPECT_STREQ(out, "show_right");
  // A null replacement deletes the word. The rest of the text is still lower-cased.
  EXPECT_EQ(PLIV_wordswap_ci("Show_Left", "LEFT", nullptr, out, sizeof out), 1);
  EXPECT_STREQ(out, "show_");
  // Resetting the buffer lets the check below prove that the results 0, -2 and -1 all leave it
  // alone.
  std::strcpy(out, "untouched");
  EXPECT_EQ(PLIV_wordswap_ci("Show_Left", "up", "down", out, sizeof out), 0);
  EXPECT_EQ(PLIV_wordswap_ci(nullptr, nullptr, "x", out, sizeof out), -2);
  EXPECT_EQ(PLIV_wordswap_ci("a", nullptr, "x", out, sizeof out), -1);
  EXPECT_STREQ(out, "untouched");
  // "show_right" needs 11 bytes: 10 is refused and nothing is written.
  char small[10];
  // Filling all ten bytes makes even a single stray write, such as a terminator, visible in the
  // loop below.
  std::memset(small, 'z', sizeof small);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_wordswap_ci("Show_Left", "left", "right", small, sizeof small), -3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLIV_wordswap_ci"), std::string::npos);
  for (char ch : small) EXPECT_EQ(ch, 'z');
  char exact[11];
  EXPECT_EQ(PLIV_wordswap_ci("Show_Left", "left", "right", exact, sizeof exact), 1);
  EXPECT_STREQ(exact, "show_right");
}

// Takes ownership of a malloc'd result: the text is copied before the free. Null becomes "<NULL>",
// so a null result can be compared like any other string.
std::string take(char *s) {
  std::string out = s ? s : "<NULL>";
  std::free(s);
  return out;
}

TEST(WordTests, DiffMatchAndPad) {
  // Position 2 differs, and the character comes from the first string. When one string is longer,
  // its tail counts as difference.
  EXPECT_EQ(take(PLIV_StringDiff("abcd", "abxd")), "c");
  EXPECT_EQ(take(PLIV_StringDiff("ab", "abcd")), "cd");
  EXPECT_EQ(take(PLIV_StringDiff(nullptr, "xyz")), "xyz");
  EXPECT_EQ(take(PLIV_StringDiff(nullptr, nullptr)), "<NULL>");
  // The third argument 0 puts the filler at each mismatch, and 1 stops at the first. A '\0' filler
  // drops the position instead, giving "abd".
  EXPECT_EQ(take(PLIV_StringMatch("abcd", "abxd", 0, '*')), "ab*d");
  EXPECT_EQ(take(PLIV_StringMatch("abcd", "abxd", 1, '*')), "ab");
  EXPECT_EQ(take(PLIV_StringMatch("abcd", "abxd", 0, '\0')), "abd");
  EXPECT_EQ(take(PLIV_StringMatch("abc", "abcde", 0, '-')), "abc--");
  EXPECT_EQ(take(PLIV_StringMatch("abc", nullptr, 0, '-')), "<NULL>");
  // The number is the total width, so "ab" gets three stars for 5. The last argument 0 pads in
  // front and 1 behind; a width no larger than the text changes nothing.
  EXPECT_EQ(take(PLIV_pad_str("ab", '*', 5, 0)), "***ab");
  EXPECT_EQ(take(PLIV_pad_str("ab", '*', 5, 1)), "ab***");
  EXPECT_EQ(take(PLIV_pad_str("ab", '*', 2, 1)), "ab");
  EXPECT_EQ(take(PLIV_pad_str("abcdef", '*', -3, 0)), "abcdef");
  testing::internal::CaptureStderr();
  EXPECT_EQ(take(PLIV_pad_str("ab", '*', 5, 2)), "<NULL>");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("--     Error PLIV_pad_str"), std::string::npos);
  EXPECT_NE(err.find("Wrong opt parameter, only (0,1) allowed\n"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(take(PLIV_pad_str(nullptr, '*', 5, 0)), "<NULL>");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLIV_pad_str"), std::string::npos);
}

}  // namespace
