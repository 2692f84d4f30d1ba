// Text helpers and permutation sorts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/permutation_sorts.h"
#include "runtime/text_helpers.h"

namespace {

// The helpers take a mutable char*, so the literal is copied into a writable buffer, the + 1
// taking in its terminating NUL. The result becomes a std::string before b is destroyed, because f
// may return a pointer into it. strlen rules out a null input here, which is why null is tested
// directly.
std::string run(char* (*f)(char*), const char* in) {
  std::vector<char> b(in, in + std::strlen(in) + 1);
  return f(b.data());
}

}  // namespace

TEST(TextHelpers, TrimmingTable) {
  struct Case {
    const char* in;
    const char* deblank;
    const char* punct;
  } cases[] = {
      {"   ", "", "   "},
      {"x", "x", "x"},
      {"  a b \t", "a b", "  a b \t"},
      {"(x),", "(x),", "x"},
      {"'a-b.'", "'a-b.'", "'a-b.'"},
      {"[]", "[]", ""},
      {"", "", ""},
  };
  // The two trims are independent: deblanking leaves punctuation alone, and the punctuation trim
  // leaves "   " as it is. Brackets and commas go, so "(x)," becomes "x", but single quotes and
  // the full stop inside them stay.
  for (const Case& c : cases) {
    EXPECT_EQ(run(deblank_str, c.in), c.deblank) << c.in;
    EXPECT_EQ(run(trim_punct_str, c.in), c.punct) << c.in;
  }
  EXPECT_EQ(deblank_str(nullptr), nullptr);
}

TEST(TextHelpers, BlanksSlashesQuotes) {
  char s1[] = "  a  b\tc ";
  // Both calls drop the blanks at the ends. Squeezing then writes one '_' per run of blanks, while
  // replacing writes one per blank, so the two spaces after a give "a__b_c" below.
  EXPECT_STREQ(squeeze_blanks(s1, '_'), "a_b_c");
  char s2[] = "  a  b\tc ";
  EXPECT_STREQ(replace_blanks(s2, '_'), "a__b_c");
  char s3[] = "a/b\\c";
  EXPECT_STREQ(replace_slashes(s3, '_'), "a_b_c");
  char q1[] = "\"hello\"";
  EXPECT_STREQ(unquote_str(q1, 0), "hello");
  char q2[] = "hello\"";
  EXPECT_STREQ(unquote_str(q2, 0), "hello\"");
  char q3[] = "''";
  EXPECT_STREQ(unquote_str(q3, 0), "");
  char q4[] = "xab'";
  // With an explicit quote character the leading x is dropped as well, although it is not a quote.
  EXPECT_STREQ(unquote_str(q4, '\''), "ab");

  char b1[] = "say \"hi there\" now";
  // A closed pair yields an allocated copy that the caller frees. Otherwise the result points into
  // the argument, just past a lone quote (b2 + 5) or at its start, and must not be freed.
  char* inner = between_quotes(b1);
  EXPECT_STREQ(inner, "hi there");
  std::free(inner);
  char b2[] = "one \"quote";
  EXPECT_EQ(between_quotes(b2), b2 + 5);
  char b3[] = "none";
  EXPECT_EQ(between_quotes(b3), b3);
}

TEST(TextHelpers, PrefixSuffixAndArrays) {
  char t[] = "abc.nii.gz";
  EXPECT_EQ(ends_with(t, ".nii.gz", 0), 1);
  EXPECT_EQ(ends_with(t, "abc.nii.gz", 0), 1);
  // The suffix has 11 characters and the text 10, so it cannot match.
  EXPECT_EQ(ends_with(t, "xabc.nii.gz", 0), 0);
  EXPECT_EQ(begins_with(t, "", 0), 1);
  EXPECT_EQ(begins_with(t, "abd", 0), 0);
  char u[] = "  -opt ";
  // A last argument of 1 trims the blanks of u in place before comparing.
  EXPECT_EQ(begins_with(u, "-opt", 1), 1);
  EXPECT_STREQ(u, "-opt");
  EXPECT_EQ(begins_with(nullptr, "a", 0), 0);

  char a0[] = "x", a2[] = "y";
  char* arr[] = {a0, nullptr, a2};
  // The null entry is passed over but still counts as a position, so "y" is at 2.
  EXPECT_EQ(find_str_in_array(arr, 3, "y"), 2);
  EXPECT_EQ(find_str_in_array(arr, 3, "z"), -1);
  EXPECT_EQ(find_str_in_array(arr, 0, "x"), -1);
  EXPECT_STREQ(int3_str(-1), "---");
  EXPECT_STREQ(int3_str(7), "  7");
  EXPECT_STREQ(int3_str(12345), "12345");
}

TEST(PermutationSorts, PermutationSorts) {
  int a[] = {3, 1, 2};
  int* p = z_idqsort(a, 3);
  EXPECT_EQ(std::vector<int>(a, a + 3), (std::vector<int>{3, 2, 1}));
  // Entry i of the permutation is the old index of the value now at i: 3, 2, 1 came from places 0,
  // 2, 1. The values are sorted in place and the permutation is the caller's to free.
  EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{0, 2, 1}));
  std::free(p);
  int b[] = {3, 1, 2};
  p = z_idqsort_asc(b, 3);
  EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{1, 2, 0}));
  std::free(p);

  char sb[] = "b", sa[] = "a";
  char* s[] = {sb, nullptr, sa};
  p = z_istrqsort(s, 3);
  // Null pointers sort ahead of all text.
  EXPECT_EQ(s[0], nullptr);
  EXPECT_STREQ(s[1], "a");
  EXPECT_STREQ(s[2], "b");
  EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{1, 2, 0}));
  std::free(p);

  double d[] = {0.5, 2.5, -1.0};
  p = z_idoubleqsort(d, 3);
  EXPECT_EQ(d[0], 2.5);
  EXPECT_EQ(p[0], 1);
  std::free(p);

  p = z_iqsort(nullptr, 0);
  ASSERT_NE(p, nullptr);  // an empty permutation, not a failure
  std::free(p);
}

TEST(TextHelpers, TrimStringForDisplay) {
  char shortname[] = "abc";
  EXPECT_EQ(TrimString(shortname, 0), shortname);  // fits: the name itself
  char path[] = "/some/long/directory/name/file.nii";
  EXPECT_STREQ(TrimString(path, 0), "file.nii");
  char longname[] = "averyveryverylongdatasetname_with_more+tlrc.HEAD";
  std::string t = TrimString(longname, 12);
  // The limit of 12 includes the '~' that marks the cut.
  EXPECT_EQ(t.size(), 12u);
  EXPECT_EQ(t[0], '~');
  testing::internal::CaptureStderr();
  std::string big(150, 'x');
  std::vector<char> b(big.begin(), big.end());
  b.push_back('\0');
  EXPECT_EQ(std::strlen(TrimString(b.data(), 200)), 128u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Max trim length is 128"), std::string::npos);
}
