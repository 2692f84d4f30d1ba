/*
 * Checks the compiler that turns expression text into postfix code made of eight-byte words. The
 * compile helper returns a word count with its buffer, and words decodes that buffer into strings
 * so a test can compare a whole program at once. A count of 0 means no code was produced. The
 * reason is then read through parser_last_error, which reports on an earlier compile, so it has to
 * be queried before the next one. The last test pushes text length, nesting and value depth past
 * their limits.
 */
#include "numeric/expression_compiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "numeric/expression_parser.h"

namespace {

// Owns the buffer that parser_compile fills. Only the first n words mean anything, because new
// leaves the char array uninitialised, and a word has no terminating NUL.
struct Compiled {
  std::unique_ptr<char[][8]> code{new char[PARSER_MAX_CODE][8]};
  int n = 0;
};

Compiled compile(const std::string& text, int print = 0) {
  Compiled c;
  c.n = parser_compile(text.c_str(), static_cast<int>(text.size()), print, c.code.get());
  return c;
}

// The words of the code, operands shown as "sym:X" or "num:<value>".
std::vector<std::string> words(const Compiled& c) {
  std::vector<std::string> w;
  // An operand takes a whole word after its PUSHSYM or PUSHNUM, so both branches advance i once
  // more; otherwise the operand would be read as an operator.
  for (int i = 0; i < c.n; ++i) {
    std::string s(c.code[i], 8);
    if (s == "PUSHSYM ") {
      w.push_back("sym:" + std::string(c.code[i + 1], 8));
      ++i;
    } else if (s == "PUSHNUM ") {
      double v;
      // The word holds the raw bytes of a double, so they are copied out rather than read through
      // a cast pointer. %g then keeps six significant digits, which is why pi shows as 3.14159.
      std::memcpy(&v, c.code[i + 1], 8);
      char buf[40];
      std::snprintf(buf, sizeof buf, "num:%g", v);
      w.push_back(buf);
      ++i;
    } else {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      w.push_back(s);
    }
  }
  return w;
}

using W = std::vector<std::string>;

}  // namespace

TEST(ExpressionCompiler, PostfixCode) {
  EXPECT_EQ(words(compile("a+b*c")), (W{"sym:A       ", "sym:B       ", "sym:C       ", "*", "+"}));
  Compiled c = compile("3*sin(a)+b");
  // A push takes two words and an operator one: 2 for 3, 2 for A, SIN, *, 2 for B and + make 9,
  // although words lists six entries.
  EXPECT_EQ(c.n, 9);
  EXPECT_EQ(words(c), (W{"num:3", "sym:A       ", "SIN", "*", "sym:B       ", "+"}));
  EXPECT_EQ(words(compile("-a^2")), (W{"sym:A       ", "num:2", "**", "--"}));
  // A function with a variable argument list gets its argument count pushed just before its name,
  // even when there is only one argument.
  EXPECT_EQ(words(compile("median(a,b,c)")),
            (W{"sym:A       ", "sym:B       ", "sym:C       ", "num:3", "MEDIAN"}));
  EXPECT_EQ(words(compile("median(a)")), (W{"sym:A       ", "num:1", "MEDIAN"}));
  EXPECT_EQ(words(compile("+a")), words(compile("a")));
  EXPECT_EQ(words(compile("a b")), (W{"sym:AB      "}));
  EXPECT_EQ(words(compile("xray_long$name")), (W{"sym:XRAY_LON"}));
  EXPECT_EQ(words(compile("pi")), (W{"num:3.14159"}));
  EXPECT_EQ(words(compile("pi2+e")), (W{"sym:PI2     ", "sym:E       ", "+"}));
  EXPECT_EQ(words(compile("isPositive(a)+absextreme(b)")),
            (W{"sym:A       ", "ISPOSITI", "sym:B       ", "num:1", "ABSEXTRE", "+"}));
  EXPECT_EQ(words(compile("[a+b)*2")), (W{"sym:A       ", "sym:B       ", "+", "num:2", "*"}));
  // Numbers: fraction, exponent with D, a trailing E that is a symbol.
  EXPECT_EQ(words(compile("1.5E-3+2D2+5.+.25")), (W{"num:0.0015", "num:200", "+", "num:5", "+", "num:0.25", "+"}));
  EXPECT_EQ(words(compile("2E")), W{}) << "2E is the number 2 followed by the symbol E";
  EXPECT_EQ(words(compile("1.2.3")), W{});
  // Trailing blanks and NULs do not count; an empty text gives nothing.
  EXPECT_EQ(compile(std::string("a  \0\0", 5)).n, 2);
  EXPECT_EQ(compile("   ").n, 0);
}

TEST(ExpressionCompiler, UsesSymbol) {
  Compiled c = compile("x1+x2*pushnum");
  // The third symbol is itself named PUSHNUM, so its operand word looks like an instruction; a
  // scan has to step over operands to read this code correctly.
  EXPECT_TRUE(parser_code_uses_symbol('X', c.n, c.code.get()));
  EXPECT_TRUE(parser_code_uses_symbol('P', c.n, c.code.get()));
  EXPECT_FALSE(parser_code_uses_symbol('Y', c.n, c.code.get()));
  // A constant whose bytes begin with a letter is not a symbol.
  double v;
  char b[8] = {'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 'Q', 0x40};
  std::memcpy(&v, b, 8);
  Compiled k = compile("1.5");
  std::memcpy(k.code[1], &v, 8);
  EXPECT_FALSE(parser_code_uses_symbol('Q', k.n, k.code.get()));
}

TEST(ExpressionCompiler, ErrorsAndTheirReport) {
  struct Case {
    const char* text;
    int err;
    // One-based; when the text ends too early it points one past the end, as 3 for "(a".
    int pos;
    // Number of characters marked: 3 for the name in "a*2sin(b)", 0 when the text has run out.
    int len;
    const char* msg;
  } cases[] = {
      {"a=1", 1, 2, 1, "Can't interpret symbol"},
      {"sin(a,b)", 12, 6, 1, "Wrong number of arguments"},
      {"atan2(a)", 12, 8, 1, "Wrong number of arguments"},
      {"max(a,b,c)", 12, 8, 1, "Wrong number of arguments"},
      {"(a", 2, 3, 0, "Expected a \")\""},
      {"(a,b)", 2, 3, 1, "Expected a \")\""},
      {"sin+a", 2, 4, 1, "Expected a \"(\""},
      {"a+", 4, 3, 0, "Unexpected end of input"},
      {"2a", 5, 2, 1, "Expected an operator"},
      {"(a)b", 5, 4, 1, "Expected an operator"},
      {"a*2sin(b)", 6, 4, 3, "Expected an operator"},
      {"max(a,2b)", 5, 8, 1, "Expected an operator"},
      {"a+*b", 8, 3, 1, "Illegal arithmetic syntax"},
      {"^a", 9, 1, 1, "Illegal arithmetic syntax"},
      {"max(a,,b)", 10, 7, 1, "Expected an expression"},
      {"a(b)", 11, 2, 1, "Expected an operator"},
      {"sin()", 13, 5, 1, "Expected an expression"},
      {"a+)", 13, 3, 1, "Expected an expression"},
      {"a)", 15, 2, 1, "Expected end of input"},
      {"a,b", 15, 2, 1, "Expected end of input"},
      {"within(a,b)", 12, 11, 1, "Wrong number of arguments"},
      {".", 1, 1, 1, "Can't interpret symbol"},
      {"a\xe9", 1, 2, 1, "Can't interpret symbol"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(compile(k.text).n, 0) << k.text;
    const char* msg;
    int pos, len;
    EXPECT_EQ(parser_last_error(&msg, &pos, &len), k.err) << k.text;
    EXPECT_EQ(pos, k.pos) << k.text;
    EXPECT_EQ(len, k.len) << k.text;
    EXPECT_STREQ(msg, k.msg) << k.text;
  }
  // The report: three lines on standard output, only with printing on.
  testing::internal::CaptureStdout();
  compile("a=1", 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  compile("a = 1", 1);
  // The text is echoed in upper case, without its inner blanks and after one leading blank, so
  // position 2 of A=1 is marked in column 3: two dots, then #.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " PARSER error   1: Can't interpret symbol        \n A=1 \n..#\n");
  testing::internal::CaptureStdout();
  compile("a+", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " PARSER error   4: Unexpected end of input       \n A+ \n...#\n");
}

TEST(ExpressionCompiler, Limits) {
  // Length: 9,999 characters pass the length check, 10,000 give nothing.
  std::string num99(99, '1'), num100(100, '1');
  EXPECT_GT(compile(num99).n, 0);
  EXPECT_EQ(compile(num100).n, 0);
  const char* msg;
  EXPECT_EQ(parser_last_error(&msg, nullptr, nullptr), 1);
  std::string sum = "a";
  while (sum.size() + 2 <= 9999) sum += "+a";
  // sum holds 5,000 symbols and 4,999 plus signs, 9,999 characters. The added blank is trimmed
  // before the length check, so the text passes it and fails only on its 5,000 * 2 + 4,999 =
  // 14,999 words of code.
  EXPECT_EQ(compile(sum + " ").n, 0) << "code array overflow is refused";
  EXPECT_EQ(parser_last_error(&msg, nullptr, nullptr), 16);
  EXPECT_STREQ(msg, "Expression too complex");
  testing::internal::CaptureStdout();
  EXPECT_EQ(compile(std::string(10000, 'a'), 1).n, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "too long: no message";
  // Nesting beyond the open-call stack, the parse stack and the value stack.
  std::string deep;
  for (int i = 0; i < 21; ++i) deep += "sin(";
  deep += "a" + std::string(21, ')');
  EXPECT_EQ(compile(deep).n, 0);
  EXPECT_EQ(parser_last_error(&msg, nullptr, nullptr), 16);
  std::string brackets = std::string(600, '(') + "a" + std::string(600, ')');
  EXPECT_EQ(compile(brackets).n, 0);
  EXPECT_EQ(parser_last_error(&msg, nullptr, nullptr), 16);
  std::string minus(5000, '-');
  EXPECT_EQ(compile(minus + "a").n, 0);
  EXPECT_EQ(parser_last_error(&msg, nullptr, nullptr), 16);
  // a^(a^(...)) needs one value per level: more than the evaluators hold.
  std::string pw = "a";
  // Powers group to the right, so no ** can run until the last operand is pushed: 120 rounds need
  // 121 values at once, and the 90 rounds below need 91.
  for (int i = 0; i < 120; ++i) pw = "a^" + pw;
  EXPECT_EQ(compile(pw).n, 0);
  EXPECT_EQ(parser_last_error(&msg, nullptr, nullptr), 16);
  std::string pw_ok = "a";
  for (int i = 0; i < 90; ++i) pw_ok = "a^" + pw_ok;
  EXPECT_GT(compile(pw_ok).n, 0);
  EXPECT_EQ(parser_code_stack_depth(compile(pw_ok).n, compile(pw_ok).code.get()), 91);
}
