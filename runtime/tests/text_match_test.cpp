// Approximate string matching: distances, scores and rankings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/text_match.h"

namespace {

// Only the first four distances are compared one by one; the others reach the table test through
// the score.
std::vector<int> dims(const STR_DIFF& D) { return {D.dist[0], D.dist[1], D.dist[2], D.dist[3]}; }

}  // namespace

TEST(ApproxMatch, DistancesAndScores) {
  struct Case {
    const char* a;
    const char* b;
    unsigned char ci;
    std::vector<int> d;
    // The score is a weighted sum, with the weights that describe_str_diff prints. For {1, 1, 9,
    // 2} the weights 2, 1, 5 and 5 give 2 + 1 + 45 + 10 = 58, on top of 120000 from three more
    // distances that stand at 100000 with weights 1, 0.1 and 0.1.
    float score;
  } cases[] = {
      {"OrNu", "ornu", 1, {0, 0, 0, 0}, 120000.0f},
      {"OrNu", "ornu", 0, {2, 0, 9, 9}, 120094.0f},
      {"Bornu", "ornu", 0, {1, 1, 9, 2}, 120058.0f},
      {"Bornu", "ornu", 1, {1, 1, 0, 2}, 120013.0f},
  };
  for (const Case& c : cases) {
    STR_DIFF D = LevenshteinStringDistance(c.a, c.b, c.ci);
    EXPECT_EQ(dims(D), c.d) << c.a << " vs " << c.b << " ci=" << (int)c.ci;
    EXPECT_FLOAT_EQ(score_str_diff(&D, nullptr), c.score);
    EXPECT_EQ(D.dist[SD_MWI], 100000);
  }
}

TEST(ApproxMatch, SinglePrecisionFractionOfMissingCharacters) {
  // 7 of 10 characters of the target missing gives 6 (0.7f * 10 < 7)
  STR_DIFF D = LevenshteinStringDistance("abcXXXXXXX", "abcdefghij", 1);
  EXPECT_EQ(D.dist[SD_FCD], 6);
  D = LevenshteinStringDistance("a", "abcdefghij", 1);
  EXPECT_EQ(D.dist[SD_FCD], 8);
}

TEST(ApproxMatch, ShortTextsAndDashes) {
  STR_DIFF D = LevenshteinStringDistance("abc", "abcd", 0);
  // "abc" is a prefix of "abcd" and still gets 9, while the same relation between two texts that
  // start with a dash gets 0.
  EXPECT_EQ(D.dist[SD_PMD], 9);
  D = LevenshteinStringDistance("-ab", "-abc", 0);
  EXPECT_EQ(D.dist[SD_PMD], 0);
}

TEST(ApproxMatch, RankLinesOfAText) {
  char text[] =
      "The quick brown fox\n Jumped over the lazy dog\n\ndid he?\nHe did he did\n\n I tell you   "
      "\n\n ";
  int nl = 0;
  float* sc = nullptr;
  STR_DIFF* D = nullptr;
  char** ss = approx_str_sort_text(text, &nl, "dib", 1, &sc, nullptr, &D, 0);
  ASSERT_NE(ss, nullptr);
  // Five lines hold words; the blank ones together leave a single empty entry, which ranks last.
  ASSERT_EQ(nl, 6);
  EXPECT_STREQ(ss[0], "did he?");
  // With MWI filled in, the base falls from 120000 to 20000.
  EXPECT_FLOAT_EQ(sc[0], 20062.0f);
  EXPECT_EQ(D[0].dist[SD_MWI], 0);
  EXPECT_STREQ(ss[1], "He did he did");
  EXPECT_FLOAT_EQ(sc[1], 20063.0f);
  EXPECT_EQ(D[1].dist[SD_MWI], 1);
  EXPECT_STREQ(ss[5], "");
  // Every distance is at 100000 here, and the weights add up to 14.2.
  EXPECT_FLOAT_EQ(sc[5], 1420000.0f);
  // The caller owns the strings, the array holding them, the scores and the records.
  for (int i = 0; i < nl; ++i) std::free(ss[i]);
  std::free(ss);
  std::free(sc);
  std::free(D);
}

TEST(ApproxMatch, JoinedContinuationLines) {
  char text[] = "-opt1 first \\\n   continued here\n-opt2 other\n";
  int nl = 0;
  char** ss = approx_str_sort_text(text, &nl, "-opt1", 1, nullptr, nullptr, nullptr, '\\');
  ASSERT_EQ(nl, 2);
  // The joined line loses its newline but keeps the backslash and the leading blanks of the
  // continuation.
  EXPECT_STREQ(ss[0], "-opt1 first \\   continued here");
  for (int i = 0; i < nl; ++i) std::free(ss[i]);
  std::free(ss);
}

TEST(ApproxMatch, OutPlacesMustBeEmpty) {
  char a[] = "x";
  char* w[] = {a};
  float dummy = 0;
  // A non-null pointer in an out place makes the call refuse and return null.
  float* sc = &dummy;
  EXPECT_EQ(approx_str_sort(w, 1, "x", 0, &sc, 0, nullptr, nullptr), nullptr);
}

TEST(ApproxMatch, UniqueAndBestAndDescribe) {
  char b1[] = "b", a[] = "a", b2[] = "b";
  char* w[] = {b1, nullptr, a, b2};
  int nu = 0;
  int* perm = nullptr;
  char** u = unique_str(w, 4, 0, 0, &nu, &perm);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(nu, 2);
  EXPECT_STREQ(u[0], "a");
  EXPECT_STREQ(u[1], "b");
  // The null input is skipped, and the result keeps four slots with the unused ones null.
  EXPECT_EQ(u[2], nullptr);
  EXPECT_EQ(u[3], nullptr);
  // "a" stood at index 2 of the input.
  EXPECT_EQ(perm[0], 2);
  for (int i = 0; i < 4; ++i) std::free(u[i]);
  std::free(u);
  std::free(perm);

  // The union lets the test compare the returned float bit for bit.
  union {
    float f;
    unsigned u;
  } s;
  s.f = best_approx_str_match(nullptr, 0, "x", 0, nullptr);
  EXPECT_EQ(s.u, 0x57B0DCB0u);

  STR_DIFF D = LevenshteinStringDistance("OrNu", "ornu", 1);
  std::strcpy(D.source, "file.txt");
  EXPECT_STREQ(describe_str_diff(&D, nullptr),
               "(file.txt LEV 0x2.00 FLD 0x1.00 FCD 0x5.00 PMD 0x5.00 MWI 100000x1.00 "
               "MWL 100000x0.10 IWD 100000x0.10 )");
  EXPECT_STREQ(name_str_diff_dim(8), "FOOL, initialize me!");
}
