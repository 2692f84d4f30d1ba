/*
 * Checks the values of compiled expressions and the agreement between the scalar and vector
 * evaluators. Text is compiled into a record held by Code, then run for one point by
 * PARSER_evaluate_one or over arrays by PARSER_evaluate_vector, with one input slot per letter A
 * to Z. The eval helper runs both and compares them, so the table covers the two evaluators
 * together. Random functions draw from a generator whose state lasts between calls, so runs that
 * are compared start with PARSER_reseed_random. The last test covers the calls for series,
 * in-place transforms and strings.
 */
#include "numeric/expression_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "numeric/expression_parser.h"
#include "numeric/tests/py_oracle.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Frees the record when the scope ends; copying is deleted since two owners would free it twice.
// pc is null when the text does not compile, so it has to be checked before use.
struct Code {
  PARSER_codeblock* pc;
  explicit Code(const std::string& e) : pc(PARSER_generate_code(e.c_str())) {}
  ~Code() { std::free(pc); }
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
};

// Scalar and one-lane vector value of the expression with A, B, C given.
double eval(const std::string& e, double a = 0, double b = 0, double c = 0) {
  Code code(e);
  EXPECT_NE(code.pc, nullptr) << e;
  if (code.pc == nullptr) return -999;
  double v[26] = {0};
  v[0] = a;
  v[1] = b;
  v[2] = c;
  double s = PARSER_evaluate_one(code.pc, v);
  // Letters D to Z keep null arrays, which count as zeros and so match the zeros in v.
  const double* arr[26] = {nullptr};
  arr[0] = &v[0];
  arr[1] = &v[1];
  arr[2] = &v[2];
  // Preset to an unlikely value so that a vector call that writes nothing shows up as a mismatch
  // with s.
  double out = -12345;
  PARSER_evaluate_vector(code.pc, arr, 1, &out);
  if (std::isnan(s)) EXPECT_TRUE(std::isnan(out)) << e;
  else EXPECT_NEAR(out, s, 1e-15 * std::max(1.0, std::fabs(s))) << e << " vector vs scalar";
  return s;
}

bool same(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  // Equality is tested first because the difference of two equal infinities is NaN. The tolerance
  // is 1e-12 absolute for wanted values up to size 1 and relative beyond that.
  return x == y || std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(y));
}

}  // namespace

TEST(ExpressionEvaluation, TableOfValues) {
  const double e1 = std::exp(1.0);
  struct Case {
    const char* expr;
    // The wanted values also pin results outside the usual domains: division by zero gives 0,
    // sqrt(-16) is 4, asin(2) hands back its argument and exp(1000) stops at exp(87.5). With NaN
    // the argument order can matter: for a = NaN and b = 1, max(a,b) is 1 but max(b,a) is NaN.
    double a, b, want;
  } cases[] = {
      // Precedence, associativity and signs.
      {"1+2*3", 0, 0, 7}, {"a-b-1", 10, 3, 6}, {"a/b*2", 8, 4, 4}, {"2^3^2", 0, 0, 512},
      {"2**3**2", 0, 0, 512}, {"-2^2", 0, 0, -4}, {"2*-3", 0, 0, -6}, {"--a", 5, 0, 5},
      {"a^-b", 2, 1, 0.5}, {"-(a+b)*2", 1, 2, -6}, {"[a+b)*2", 1, 2, 6}, {"3*sin(a)+b", 0, 4, 4},
      {"a b", 7, 0, 7}, {"pi", 0, 0, M_PI}, {"x1+x2", 0, 0, 0},
      // Division, power and modulus outside their domains.
      {"5/0", 0, 0, 0}, {"a/b", 5, 0, 0}, {"mod(5,0)", 0, 0, 0}, {"mod(-7,3)", 0, 0, -1},
      {"0**0", 0, 0, 0}, {"0^a", -3, 0, 0}, {"(-8)**(1/3)", 0, 0, -8}, {"(-2)**3", 0, 0, -8},
      // Elementary functions.
      {"log(0)", 0, 0, 0}, {"log(-a)", e1, 0, 1}, {"log10(-100)", 0, 0, 2}, {"sqrt(-16)", 0, 0, 4},
      {"asin(2)", 0, 0, 2}, {"acos(1)", 0, 0, 0}, {"sinh(100)", 0, 0, 100},
      {"logcosh(-100)", 0, 0, -100}, {"logcosh(-80)", 0, 0, 80 - std::log(2.0)},
      {"exp(1000)", 0, 0, std::exp(87.5)}, {"atan2(0,0)", 0, 0, 0}, {"atan2(0,-1)", 0, 0, M_PI},
      {"int(-2.7)", 0, 0, -2}, {"sind(90)", 0, 0, std::sin(90 * 0.01745329251994)},
      {"max(a,b)", 1, 2, 2}, {"min(a,b)", 1, 2, 1}, {"asinh(-20)", 0, 0, std::asinh(-20.0)},
      {"asinh(0.5)", 0, 0, std::asinh(0.5)}, {"acosh(20)", 0, 0, std::acosh(20.0)},
      {"acosh(0.5)", 0, 0, 0.5}, {"atanh(0.5)", 0, 0, std::atanh(0.5)}, {"atanh(1)", 0, 0, 1},
      // Shapes, tests and logic.
      {"bell2(0.25)", 0, 0, 1 - 1.3333333333333333 * 0.0625}, {"bell2(1)", 0, 0, 0.666666666666667 * 0.25},
      {"bell2(2)", 0, 0, 0}, {"rect(0.5)", 0, 0, 1}, {"rect(0.6)", 0, 0, 0}, {"step(0)", 0, 0, 0},
      {"posval(-3)", 0, 0, 0}, {"posval(3)", 0, 0, 3}, {"tent(0.25)", 0, 0, 0.75},
      {"ztone(0.5)", 0, 0, 0.50212657 * (0 + 0.99576486)}, {"ztone(2)", 0, 0, 1},
      {"equals(a,b)", 3, 3, 1}, {"astep(-3,2)", 0, 0, 1}, {"ifelse(a,2,3)", 0, 0, 3},
      {"ifelse(a,2,3)", -1, 0, 2}, {"and(a,b)", 1, 0, 0}, {"or(a,b)", 0, 0, 0}, {"or(a,b)", 0, 2, 1},
      {"argnum(a,b,1)", 0, 2, 2}, {"not(a)", 0, 0, 1},
      {"choose(2,10,20,30)", 0, 0, 20}, {"choose(0.9,10,20)", 0, 0, 0}, {"choose(3,10,20)", 0, 0, 0},
      {"within(5,1,9)", 0, 0, 1}, {"within(0,1,9)", 0, 0, 0}, {"within(1,1,1)", 0, 0, 1},
      {"amongst(3,1,2,3)", 0, 0, 1}, {"amongst(3)", 0, 0, 0},
      // Variable argument lists of seven arguments leave one value.
      {"mean(1,2,3,4,5,6,7)+1", 0, 0, 5}, {"absextreme(-5,3)", 0, 0, 5}, {"gamp(a,b)*0+1", 5, 2, 1},
      // NaN and infinite arguments.
      {"equals(a,a)", kInf, 0, 0}, {"step(a)", kNaN, 0, 1}, {"isnegative(a)", kNaN, 0, 1},
      {"iszero(a)", kNaN, 0, 0}, {"and(a,1)", kNaN, 0, 1}, {"ifelse(a,2,3)", kNaN, 0, 2},
      {"within(a,1,2)", kNaN, 0, 1}, {"max(a,b)", kNaN, 1, 1}, {"max(b,a)", kNaN, 1, kNaN},
      {"bell2(a)", kNaN, 0, 0}, {"rect(a)", kNaN, 0, 0}, {"posval(a)", kNaN, 0, kNaN},
      {"choose(a,1,2)", kNaN, 0, 0}, {"exp(a)", kNaN, 0, kNaN}, {"a/b", 1, kNaN, kNaN},
      {"mod(a,b)", 1, kNaN, kNaN}, {"median(a,1,2,3)", kNaN, 0, 2.5}, {"asin(a)", kNaN, 0, kNaN},
  };
  for (const Case& k : cases) {
    double got = eval(k.expr, k.a, k.b);
    EXPECT_TRUE(same(got, k.want)) << k.expr << " (a=" << k.a << ", b=" << k.b << ") gave " << got
                                   << ", want " << k.want;
  }
  // The same helper treats 0 and -0 as equal, so the sign of a negated zero needs its own check.
  EXPECT_TRUE(std::signbit(eval("-a", 0.0)));
}

TEST(ExpressionEvaluation, UnimplementedFunctions) {
  for (const char* e : {"ai(1)", "bi(1)", "i0(1)", "i1(1)", "k0(1)", "k1(1)", "dai(1)", "dbi(1)"}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(eval(e), 0.0) << e;
    std::string out = testing::internal::GetCapturedStdout();
    // The line appears twice because eval runs the scalar and the vector evaluator, and each
    // prints it once.
    EXPECT_EQ(out, "*** PARSER: unimplemented function ***\n*** PARSER: unimplemented function ***\n") << e;
  }
}

TEST(ExpressionEvaluation, VectorOverArraysMatchesNumpy) {
  const int n = 130;  // two full blocks and a partial one
  std::vector<double> a(n), b(n);
  for (int i = 0; i < n; ++i) {
    a[i] = -3.0 + 0.05 * i;
    b[i] = (i % 7) - 3;  // includes zeros
  }
  const char* expr = "a*b - a/b + b/0 + a/4 + 3^b + sin(a)*cos(b) - a-b";
  Code code(expr);
  ASSERT_NE(code.pc, nullptr);
  const double* arr[26] = {a.data(), b.data()};
  std::vector<double> out(n, -1), half(n, -1);
  PARSER_evaluate_vector(code.pc, arr, n, out.data());
  // The same points in two calls (65 + 65) give the same values.
  PARSER_evaluate_vector(code.pc, arr, 65, half.data());
  // Shifted pointers make point 65 the first of the second call. The comparison below is exact,
  // because a result must not depend on where in a block its point falls.
  const double* arr2[26] = {a.data() + 65, b.data() + 65};
  PARSER_evaluate_vector(code.pc, arr2, n - 65, half.data() + 65);
  for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], half[i]) << i;
  // And the scalar evaluator agrees.
  for (int i = 0; i < n; ++i) {
    double v[26] = {a[i], b[i]};
    EXPECT_NEAR(PARSER_evaluate_one(code.pc, v), out[i], 1e-12) << i;
  }
  // Plain numpy division would give inf or nan where b is 0, so q divides by 1 there and then
  // takes 0.0 instead; the +0 in v stands for the b/0 term.
  auto want = py_numbers(
      "a=-3.0+0.05*np.arange(130); b=(np.arange(130)%7)-3.0\n"
      "q=np.where(b==0,0.0,a/np.where(b==0,1,b))\n"
      "v=a*b-q+0+a/4+3.0**b+np.sin(a)*np.cos(b)-a-b\n"
      "print(' '.join(repr(x) for x in v))");
  ASSERT_EQ(want.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i], want[i], 1e-12 * std::max(1.0, std::fabs(want[i]))) << i;
  // Missing arrays are zeros; n = 0 and an empty record write nothing.
  Code c2("a+b+7");
  double o2[3] = {-1, -1, -1};
  PARSER_evaluate_vector(c2.pc, nullptr, 3, o2);
  EXPECT_EQ(o2[0], 7);
  EXPECT_EQ(o2[2], 7);
  o2[0] = -1;
  PARSER_evaluate_vector(c2.pc, arr, 0, o2);
  EXPECT_EQ(o2[0], -1);
  // A zeroed record has num_code 0: the scalar call returns 0.0 without needing any values, and
  // the vector call leaves its output alone.
  PARSER_codeblock empty{};
  EXPECT_EQ(PARSER_evaluate_one(&empty, nullptr), 0.0);
  PARSER_evaluate_vector(&empty, arr, 3, o2);
  EXPECT_EQ(o2[0], -1);
}

TEST(ExpressionEvaluation, UnknownWordsAndMalformedCode) {
  Code c("a-b");
  ASSERT_NE(c.pc, nullptr);
  double v[26] = {5, 2};
  EXPECT_EQ(PARSER_evaluate_one(c.pc, v), 3.0) << "operand order kept";
  // An unknown word in the middle changes nothing.
  PARSER_codeblock* pc = c.pc;
  // a-b compiles to five words: PUSHSYM, A, PUSHSYM, B and -. Moving the last three up by one
  // opens slot 2, which lies between two complete pushes, so the unknown word is read as an
  // operator and not as an operand. The ranges overlap, hence memmove.
  std::memmove(pc->code[3], pc->code[2], 3 * 8);
  std::memcpy(pc->code[2], "NOSUCHOP", 8);
  pc->num_code += 1;
  EXPECT_EQ(PARSER_evaluate_one(pc, v), 3.0);
  const double* arr[26] = {&v[0], &v[1]};
  double out = 0;
  PARSER_evaluate_vector(pc, arr, 1, &out);
  EXPECT_EQ(out, 3.0);
  // Code that pops more than it pushed is refused, not run.
  std::memcpy(pc->code[0], "+       ", 8);
  pc->num_code = 1;
  EXPECT_EQ(PARSER_evaluate_one(pc, v), 0.0);
  // Reset so that the 0.0 expected below must have been written: refused code fills the output,
  // unlike an empty record.
  out = -1;
  PARSER_evaluate_vector(pc, arr, 1, &out);
  EXPECT_EQ(out, 0.0);
}

TEST(ExpressionEvaluation, RandomDrawsAreReproducible) {
  const int n = 100;
  std::vector<double> idx(n);
  for (int i = 0; i < n; ++i) idx[i] = i;
  const double* arr[26] = {idx.data()};
  auto scalar_run = [&](const char* e) {
    Code c(e);
    std::vector<double> r(n);
    for (int i = 0; i < n; ++i) {
      double v[26] = {idx[i]};
      r[i] = PARSER_evaluate_one(c.pc, v);
    }
    return r;
  };
  auto vector_run = [&](const char* e) {
    Code c(e);
    std::vector<double> r(n);
    PARSER_evaluate_vector(c.pc, arr, n, r.data());
    return r;
  };
  PARSER_reseed_random();
  auto s1 = scalar_run("uran(1)+a*0");
  PARSER_reseed_random();
  auto v1 = vector_run("uran(1)+a*0");
  EXPECT_EQ(s1, v1);
  PARSER_reseed_random();
  auto s2 = scalar_run("uran(1)+uran(1)");
  PARSER_reseed_random();
  auto v2 = vector_run("uran(1)+uran(1)");
  // With two draws per point the order matters. The scalar run takes both draws for a point before
  // moving on, so its first value is draw 1 plus draw 2, while the vector run works through blocks
  // of points. With one draw per point, as above, the two orders coincide.
  EXPECT_NE(s2, v2);
  PARSER_reseed_random();
  EXPECT_EQ(scalar_run("uran(1)+uran(1)"), s2) << "the same seed gives the same draws";
  for (double u : s1) {
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  // The process-wide drand48 stream is left alone.
  srand48(77);
  double before = drand48();
  // Seeding with 77 again rewinds the stream, so the next drand48 equals before only if the run in
  // between took nothing from it.
  srand48(77);
  (void)scalar_run("gran(0,1)+eran(1)+lran(1)+iran(5)");
  EXPECT_EQ(drand48(), before);
  EXPECT_EQ(eval("iran(0)"), 0.0);
}

TEST(ExpressionEvaluation, IranDrawsEachWholeNumberFromZeroToItsArgument) {
  // 8000 draws of iran(3): whole numbers 0..3, each about a quarter of the
  // time (a count's standard deviation is near 39).
  const int n = 8000;
  std::vector<double> idx(n, 0.0), out(n, -1.0);
  const double* arr[26] = {idx.data()};
  Code c("iran(3)+a*0");
  ASSERT_NE(c.pc, nullptr);
  PARSER_reseed_random();
  PARSER_evaluate_vector(c.pc, arr, n, out.data());
  int count[4] = {0, 0, 0, 0};
  for (double v : out) {
    // These checks are ASSERTs because v becomes an index into count: a value outside 0 to 3 has
    // to end the test first.
    ASSERT_EQ(v, std::floor(v));
    ASSERT_GE(v, 0.0);
    ASSERT_LE(v, 3.0);
    count[(int)v]++;
  }
  // The margin of 200 is about five standard deviations around the expected 2000. Draws limited to
  // 0, 1 and 2 would give about 2667 each and none for 3.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(count[k], n / 4, 200) << "value " << k;
}

TEST(ExpressionInterface, SymbolsSeriesAndTransforms) {
  EXPECT_EQ(PARSER_generate_code(""), nullptr);
  EXPECT_EQ(PARSER_generate_code("   "), nullptr);
  EXPECT_EQ(PARSER_generate_code("\t"), nullptr);
  EXPECT_EQ(PARSER_generate_code(nullptr), nullptr);
  {
    // The tab is dropped like a blank, so this is the single symbol AB, found under its first
    // letter only.
    Code ab("a\tb");
    ASSERT_NE(ab.pc, nullptr);
    EXPECT_EQ(PARSER_has_symbol("A", ab.pc), 1);
    EXPECT_EQ(PARSER_has_symbol("b", ab.pc), 0);
  }
  Code t("T*2");
  EXPECT_EQ(PARSER_has_symbol("t", t.pc), 1);
  EXPECT_EQ(PARSER_has_symbol("Tx", t.pc), 1);
  EXPECT_EQ(PARSER_has_symbol("x", t.pc), 0);
  EXPECT_EQ(PARSER_has_symbol("7", t.pc), 0);
  EXPECT_EQ(PARSER_has_symbol("", t.pc), 0);
  EXPECT_EQ(PARSER_has_symbol("t", nullptr), 0);
  Code xy("X1+Y");
  // Left uninitialised, so the loop also checks that the call writes 0 for unused letters and not
  // just 1 for used ones.
  int used[26];
  PARSER_flag_used_symbols(xy.pc, used);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(used[i], (i == 'X' - 'A' || i == 'Y' - 'A') ? 1 : 0) << i;

  float out[4];
  // The last two arguments are start and step, so t takes the values 1, 1.5, 2 and 2.5.
  ASSERT_EQ(PARSER_evaluate_series("t^2", 4, out, 1.0f, 0.5f), 1);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 2.25f);
  EXPECT_FLOAT_EQ(out[2], 4.0f);
  EXPECT_FLOAT_EQ(out[3], 6.25f);
  ASSERT_EQ(PARSER_evaluate_series("5", 4, out, 0, 1), 1);
  EXPECT_EQ(out[3], 5.0f);
  EXPECT_EQ(PARSER_evaluate_series("5+", 4, out, 0, 1), 0);

  float v[3] = {1, 2, 3};
  ASSERT_EQ(PARSER_transform_array("2*x", 3, v), 1);
  EXPECT_EQ(v[2], 6.0f);
  // Transforms work in place: v now holds 2, 4, 6, and adding the index 0, 1, 2 gives 2, 5, 8.
  ASSERT_EQ(PARSER_transform_array("x+i", 3, v), 1);
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[2], 8.0f);
  // With i as the only letter it is the data variable and not the index, so element 1 goes from 5
  // to 25.
  ASSERT_EQ(PARSER_transform_array("i^2", 3, v), 1);
  EXPECT_EQ(v[1], 25.0f);
  EXPECT_EQ(PARSER_transform_array("3", 3, v), 0);
  EXPECT_EQ(v[1], 25.0f);
  // The data variable is the first letter used in the order a, b, ..., z
  // with i last; i is then the index.
  const struct {
    const char *expr;
    float want[3];
  } transforms[] = {{"a+i", {1, 3, 5}}, {"a*a+b", {1, 4, 9}}, {"z-i", {1, 1, 1}}};
  for (const auto &t : transforms) {
    // Refilled for each expression because the transform overwrites it. In a*a+b the data goes to
    // a, and b counts as 0.
    float w[3] = {1, 2, 3};
    ASSERT_EQ(PARSER_transform_array(t.expr, 3, w), 1) << t.expr;
    for (int k = 0; k < 3; k++) EXPECT_EQ(w[k], t.want[k]) << t.expr << " at " << k;
  }

  EXPECT_EQ(PARSER_evaluate_string("2+3*4"), 14.0);
  EXPECT_EQ(PARSER_evaluate_string("a+1"), 1.0);
  EXPECT_EQ(PARSER_evaluate_string(""), 0.0);
  testing::internal::CaptureStdout();
  PARSER_set_error_printing(1);
  // An error yields 0.0, just as an empty text does, so only the printed message tells them apart.
  EXPECT_EQ(PARSER_evaluate_string("2+"), 0.0);
  PARSER_set_error_printing(0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("PARSER error   4"), std::string::npos);
}
