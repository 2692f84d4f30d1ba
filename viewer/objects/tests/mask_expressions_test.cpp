// The mask-expression evaluator against Python's own Boolean evaluation,
// its colour blending, refusal of malformed text (run under ASan: no read
// past the end) and the truth table.

#include "viewer/objects/mask_expressions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// Python's reading of an evaluation-form expression.
const char *kOracle = R"(
import sys, re
exprs = sys.argv[1].split(';')
vecs = sys.argv[2].split(',')   # 26 strings of 0/1, '-' for a null mask
n = int(sys.argv[3])
out = []
for e in exprs:
    p = e.replace('&&', ' and ').replace('||', ' or ').replace('AND', ' and ').replace('OR', ' or ')
    p = p.replace('&', ' and ').replace('|', ' or ').replace('!', ' not ')
    for i in range(n):
        env = {chr(97 + k): (True if vecs[k] == '-' else vecs[k][i] == '1') for k in range(26)}
        out.append('1' if eval(p, {}, env) else '0')
print(''.join(out))
)";

// Evaluates each expression over 64 nodes of pseudo-random masks, has Python evaluate the same
// expressions on the same masks, and compares the two strings of 0s and 1s. The masks travel to
// Python as text in vecarg, so vecs and vecarg must be filled in step.
TEST(MaskExpressions, AgreesWithPythonOverATableOfExpressions) {
  const std::vector<std::string> exprs = {
      "a",           "! a",           "!! a",          "a | b & c",       "a & b | c",        "( a | b ) & c",
      "! ( a & b )", "a && b || ! c", "a AND b OR c",  "a | b | c & d & e", "! a | ! b & ! c", "( ( a ) )",
      "a | a",       "z & y | x & w", "g & ! ( h | i ) | j & k", "1 & a", "0 | b", "! ( ! a | ! ( b & c ) )",
      "l & m & n & o & p & q & r & s & t & u & v & w & x & y & z & a & b & c"};
  const int N = 64;
  std::vector<std::vector<unsigned char>> data(26, std::vector<unsigned char>(N));
  // A fixed seed gives the same masks in each run, so a failure can be repeated.
  unsigned seed = 12345;
  std::string vecarg;
  unsigned char *vecs[26] = {};
  for (int k = 0; k < 26; ++k) {
    if (k > 0) vecarg += ',';
    // vecs[2] stays null while '-' holds its place in the text, so that the letters after c still
    // line up with their masks.
    if (k == 2) {  // letter c has no mask: true everywhere
      vecarg += '-';
      continue;
    }
    for (int i = 0; i < N; ++i) {
      seed = seed * 1103515245u + 12345u;
      data[k][i] = (seed >> 16) & 1u ? 7 : 0;  // any non-zero byte is membership
      vecarg += data[k][i] ? '1' : '0';
    }
    vecs[k] = data[k].data();
  }
  std::string joined;
  // The expressions are joined with ';', which none of them contains, so one Python process can
  // answer them all.
  for (const auto &e : exprs) joined += (joined.empty() ? "" : ";") + e;
  const auto r = ornu_test::run_python(kOracle, {joined, vecarg, std::to_string(N)});
  ASSERT_TRUE(r.ok());
  // Cuts off the newline that print adds, leaving 64 digits for each of the 19 expressions, 1216
  // in all.
  const std::string want = r.out.substr(0, exprs.size() * N);
  std::string got;
  for (const auto &e : exprs) {
    // The 9 marks bytes the evaluation did not write: they would show up as '9' and match neither
    // digit.
    std::vector<unsigned char> res(N, 9);
    ASSERT_TRUE(PLIV_bool_mask_eval(N, 26, vecs, e.c_str(), res.data(), nullptr, nullptr, nullptr)) << e;
    for (unsigned char v : res) got += static_cast<char>('0' + v);
  }
  // Each expression's 64 digits are compared on their own, so that a failure names the expression.
  for (size_t k = 0; k < exprs.size(); ++k)
    EXPECT_EQ(got.substr(k * N, N), want.substr(k * N, N)) << exprs[k];
}

// The rows are chosen so that a wrong precedence shows. "1 || 0 && 0" is 1 || (0 && 0) = 1, where
// plain left-to-right reading gives (1 || 0) && 0 = 0.
TEST(MaskExpressions, DigitTextsFollowPrecedenceAndNegation) {
  const struct {
    const char *text;
    int value;
  } cases[] = {{"1 || 0 && 0", 1}, {"0 && 1 || 1", 1}, {"!!1", 1},        {"!(1 && 1)", 0},
               {"1 AND 0 OR 1", 1}, {"1 & 0", 0},       {"0 | 0 | 1", 1},   {"((( 1 && 0 && 0) || 1) && ((0 || 1) && 1))", 1},
               {"!(0 || (1 && 0)) || !1 && 0", 1}};
  for (const auto &c : cases) {
    unsigned char v = 9;
    PLIV_bool_eval_string(c.text, &v);
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(MaskExpressions, BlendsTheColoursOfTheHoldingLetters) {
  // Together the three masks spell the node's index in binary, a for 4, b for 2 and d for 1, so
  // the eight nodes cover each combination once. Node 5 is in a and d.
  unsigned char a[8] = {0, 0, 0, 0, 1, 1, 1, 1}, b[8] = {0, 0, 1, 1, 0, 0, 1, 1}, d[8] = {0, 1, 0, 1, 0, 1, 0, 1};
  unsigned char *vecs[26] = {};
  vecs[0] = a;
  vecs[1] = b;
  vecs[3] = d;
  // Four bytes of red, green, blue and alpha for each of 26 letters, 104 in all: a is red, b
  // green, d blue. The entry of c is not used by these expressions.
  unsigned char varcol[104] = {255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255};
  unsigned char res[8], col[32];
  char bufs[8][27], *strs[8];
  for (int i = 0; i < 8; ++i) strs[i] = bufs[i];
  ASSERT_TRUE(PLIV_bool_mask_eval(8, 26, vecs, "a | (b & d)", res, varcol, col, strs));
  // Nodes 0 to 2 fail the expression and get grey with alpha 0. At node 5 a is red and d is blue,
  // giving 255, 0, 255: d contributes although b & d is false there, because what counts is
  // whether the letter itself holds.
  const unsigned char want[8][4] = {{128, 128, 128, 0}, {128, 128, 128, 0}, {128, 128, 128, 0}, {0, 255, 255, 255},
                                    {255, 0, 0, 255},   {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 255}};
  const char *letters[8] = {"", "", "", "bd", "a", "ad", "ab", "abd"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(res[i], i >= 3) << i;
    EXPECT_EQ(std::memcmp(col + 4 * i, want[i], 4), 0) << i;
    EXPECT_STREQ(strs[i], letters[i]) << i;
  }
  // A letter written twice counts twice; half-alpha weights.
  varcol[3] = 128;
  ASSERT_TRUE(PLIV_bool_mask_eval(8, 26, vecs, "a | a | b", res, varcol, col, strs));
  EXPECT_STREQ(strs[6], "aab");
  // sums: r = 2*255*128, g = 255*255, alpha = 128+128+255, mean 170.33
  const float m = (128.0f + 128 + 255) / 3;
  // Node 6 starts at byte 24. Red is 65280 / 170.33 = 383, clamped to 255; green is 65025 / 170.33
  // = 381, clamped as well. Alpha is the mean cut to 170.
  EXPECT_EQ(col[24], static_cast<unsigned char>(std::min(255.0f, 2 * 255 * 128 / m)));
  EXPECT_EQ(col[25], static_cast<unsigned char>(std::min(255.0f, 255 * 255 / m)));  // clamped as r
  EXPECT_EQ(col[27], static_cast<unsigned char>(m));
  // "!a" where a is false holds, yet no letter contributes.
  ASSERT_TRUE(PLIV_bool_mask_eval(8, 26, vecs, "! a", res, varcol, col, strs));
  // The node holds the expression but gets a colour of all zeros, unlike the grey 128 of nodes
  // that fail it.
  EXPECT_EQ(res[0], 1);
  EXPECT_EQ(col[0] | col[1] | col[2] | col[3], 0);
  EXPECT_STREQ(strs[0], "");
}

TEST(MaskExpressions, RefusesBadArgumentsAndMalformedTextWithoutReadingPastIt) {
  unsigned char res[4] = {9, 9, 9, 9}, col[16], varcol[104] = {};
  char buf[27], *strs[4] = {buf, buf, buf, buf};
  const struct {
    int nvars;
    unsigned char *res, *varcol, *col;
    char **strs;
    const char *msg;
  } bad[] = {{25, res, nullptr, nullptr, nullptr, "mask must be an array of 26 byte * pointers"},
             {26, nullptr, nullptr, nullptr, nullptr, "Need return pointer"},
             {26, res, nullptr, col, nullptr, "Need rescol for varcol"},
             {26, res, varcol, nullptr, strs, "resstr not good without rescol"}};
  // Each row breaks one requirement: the number of masks, the result array, colours in and out
  // given together, and letter strings only along with colours. The message shows which check
  // refused the call.
  for (const auto &b : bad) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_bool_mask_eval(4, b.nvars, nullptr, "a", b.res, b.varcol, b.col, b.strs));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(b.msg), std::string::npos) << b.msg;
  }
  // Texts such as "a A" and "a O" end inside a word operator, where matching AND or OR without
  // checking for the end would read beyond the text. "a &b" lacks the blank after its operator and
  // "a & B" uses a capital letter.
  for (const char *text : {"1 &", "a &", "a A", "a O", "a |", "& a", "a b", "(a", "a)", "a &b", "", "a & B", "!"}) {
    // exact-size heap copies, so that ASan sees any read past the end
    const size_t n = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[n]);
    std::memcpy(copy.get(), text, n);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_bool_mask_eval(4, 26, nullptr, copy.get(), res, nullptr, nullptr, nullptr)) << text;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Malformed mask expression"), std::string::npos);
    unsigned char v = 0;
    // The digit evaluator gets the same text and has no failure result, so the check is on where
    // it stops: at the terminator, copy + n - 1, at the latest.
    const char *end = PLIV_bool_eval_string(copy.get(), &v);
    EXPECT_LE(end, copy.get() + n - 1) << text;
  }
  EXPECT_EQ(res[0], 9);  // nothing written
}

// However deep the parentheses (a file's expression can hold any number),
// the evaluation keeps to its own storage: 300,000 levels evaluate, and the
// whole mask evaluation takes them as well.
TEST(MaskExpressions, DeepParenthesesEvaluateWithoutRunningOutOfStack) {
  const size_t depth = 300000;
  for (const char *inner : {"1", "0", "! 0 & 1", "0 | 1"}) {
    // "0" is the only false one of the four: "! 0 & 1" negates just the 0 and gives 1 & 1.
    const unsigned char want = std::strcmp(inner, "0") != 0;
    const std::string text = std::string(depth, '(') + inner + std::string(depth, ')');
    unsigned char v = 9;
    const char *end = PLIV_bool_eval_string(text.c_str(), &v);
    EXPECT_EQ(v, want) << inner;
    // The returned pointer must be at the end of the text, so all the closing parentheses were
    // consumed too.
    EXPECT_EQ(end, text.c_str() + text.size()) << inner;
    // negated at every level: an even count leaves the value
    std::string negated;
    for (size_t k = 0; k < depth; ++k) negated += "! (";
    negated += std::string(inner) + std::string(depth, ')');
    v = 9;
    PLIV_bool_eval_string(negated.c_str(), &v);
    EXPECT_EQ(v, want) << inner;
  }
  // Node 0 gives 1 & (0 | 0) = 0 and node 1 gives 1 & (1 | 0) = 1. The letters not listed in vecs
  // are null.
  const std::string masks = "a & " + std::string(depth, '(') + "b | c" + std::string(depth, ')');
  unsigned char a[2] = {1, 1}, b[2] = {0, 1}, c[2] = {0, 0};
  unsigned char *vecs[26] = {a, b, c};
  unsigned char res[2] = {9, 9};
  ASSERT_TRUE(PLIV_bool_mask_eval(2, 26, vecs, masks.c_str(), res, nullptr, nullptr, nullptr));
  EXPECT_EQ(res[0], 0);
  EXPECT_EQ(res[1], 1);
}

// Rows count upwards in binary with the first letter as the highest digit: two letters give four
// rows, from 0 0 to 1 1.
TEST(MaskExpressions, TruthTableStreamsRowsAndBoundsTheLength) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_bool_eval_truth_table("a | b", 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Truth Table for a | b:\na b : a | b = ?\n----------------\n"
            "0 0 : 0 | 0 = 0\n0 1 : 0 | 1 = 1\n1 0 : 1 | 0 = 1\n1 1 : 1 | 1 = 1\n");
  std::string e = "a";
  while (e.size() + 4 <= 512) e += " | a";
  // The loop stops at 509 characters, 1 + 127 * 4, and blanks fill the rest up to exactly 512, the
  // longest text accepted. Since a is the only letter, the table stays at two rows.
  e.resize(512, ' ');
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_bool_eval_truth_table(e.c_str(), 1));
  // One more blank makes 513 characters, which is refused for its length alone, as the expression
  // itself is unchanged.
  e += ' ';
  EXPECT_FALSE(PLIV_bool_eval_truth_table(e.c_str(), 1));
  EXPECT_FALSE(PLIV_bool_eval_truth_table("a |", 1));
  EXPECT_FALSE(PLIV_bool_eval_truth_table("a or b", 0));  // no conversion installed
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL expression or too long a string"), std::string::npos);
}

}  // namespace
