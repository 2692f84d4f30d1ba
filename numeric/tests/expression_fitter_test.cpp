/*
 * Checks PARSER_fitter, which adjusts the free letters of an expression until it matches sampled
 * data. Fit builds the samples and holds the bounds and results, and its run method hands them to
 * the fitter. A successful call returns a fitted curve that the caller must free; refused input
 * gives a null pointer, with the reasons on standard error.
 */
#include "numeric/expression_fitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "numeric/expression_parser.h"

namespace {

struct Fit {
  std::vector<float> t, y;
  // Indexed by letter, 0 for A up to 25 for Z. The constructor presets out to -7, so an entry the
  // fitter skipped would be noticed: letters that are not parameters must come back as 0.
  float bot[26] = {0}, top[26] = {0}, out[26];
  Fit(int n, double (*f)(double)) {
    for (int i = 0; i < n; ++i) {
      t.push_back(0.5f * i);
      y.push_back(static_cast<float>(f(0.5 * i)));
    }
    for (float& o : out) o = -7;
  }
  float* run(const char* expr, const char* indet, int meth = 2, const float* w = nullptr) {
    return PARSER_fitter(static_cast<int>(t.size()), t.data(), y.data(), expr, indet, bot, top, out, meth, w);
  }
};

double line(double t) { return 2 * t + 1; }

}  // namespace

TEST(ExpressionFitter, RecoversLineParameters) {
  for (int meth : {1, 2}) {
    Fit f(12, line);
    f.bot[0] = 0;
    f.top[0] = 10;
    f.bot[1] = -5;
    f.top[1] = 5;
    float* r = f.run("a*t+b", "t", meth);
    ASSERT_NE(r, nullptr) << meth;
    EXPECT_NEAR(f.out[0], 2, 2e-3) << meth;
    EXPECT_NEAR(f.out[1], 1, 5e-3) << meth;
    for (int i = 2; i < 26; ++i) EXPECT_EQ(f.out[i], 0) << i;
    for (size_t i = 0; i < f.t.size(); ++i) EXPECT_NEAR(r[i], f.y[i], 2e-2);
    std::free(r);
  }
  // One free parameter and a fixed one (equal bounds); indet in upper case.
  Fit g(8, line);
  g.bot[0] = 0;
  g.top[0] = 5;
  // Equal bounds pin C at 1, the true intercept, which leaves only the slope to find.
  g.bot[2] = g.top[2] = 1;
  float* r = g.run("a*t+c", "T");
  ASSERT_NE(r, nullptr);
  EXPECT_NEAR(g.out[0], 2, 1e-3);
  EXPECT_EQ(g.out[2], 1);
  std::free(r);
  // Weights that are all zero are ignored with a warning: same result.
  std::vector<float> w(8, 0.0f);
  testing::internal::CaptureStderr();
  r = g.run("a*t+c", "t", 2, w.data());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("PARSER_fitter: wtar has no positive values ==> ignoring it!"), std::string::npos);
  ASSERT_NE(r, nullptr);
  EXPECT_NEAR(g.out[0], 2, 1e-3);
  std::free(r);
  // Weights pick the points that count: only the first four (line 2t+1),
  // the rest are moved off the line.
  Fit h(8, line);
  for (int i = 4; i < 8; ++i) h.y[i] += 50;
  h.bot[0] = 0;
  // Wide enough for the unweighted run further down: with b held at 1, least squares over the
  // raised points would give a slope of 2 + 550/35, about 17.7.
  h.top[0] = 30;
  h.bot[1] = h.top[1] = 1;
  std::vector<float> w2 = {1, 1, 1, 1, 0, 0, 0, 0};
  r = h.run("a*t+b", "t", 2, w2.data());
  ASSERT_NE(r, nullptr);
  EXPECT_NEAR(h.out[0], 2, 1e-3);
  std::free(r);
  r = h.run("a*t+b", "t", 2, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_GT(h.out[0], 5) << "the next call is unweighted";
  std::free(r);
}

TEST(ExpressionFitter, RefusesBadInputWithEveryMessage) {
  Fit f(6, line);
  f.bot[0] = 0;
  f.top[0] = 1;
  // Works on f by reference, so a bad value planted there reaches the next call and stays until it
  // is reset. Standard output is captured only to keep it out of the test log.
  auto errors = [&](int n, const char* expr, const char* indet) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    float* r = PARSER_fitter(n, f.t.data(), f.y.data(), expr, indet, f.bot, f.top, f.out, 2, nullptr);
    (void)testing::internal::GetCapturedStdout();
    std::string e = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, nullptr) << expr;
    std::free(r);
    return e;
  };
  // A single call has to report both problems, so checking must not stop at the first.
  std::string e = errors(2, "a*t", "1");
  EXPECT_NE(e.find("PARSER_fitter: nval=2"), std::string::npos) << e;
  EXPECT_NE(e.find("PARSER_fitter: indet is invalid"), std::string::npos) << e;
  e = errors(6, "2*t", "t");
  EXPECT_NE(e.find("PARSER_fitter: expr has no free parameters to fit"), std::string::npos) << e;
  e = errors(6, "a*b", "t");
  EXPECT_NE(e.find("PARSER_fitter: expr doesn't use indet symbol 't'"), std::string::npos) << e;
  e = errors(6, "a*+", "t");
  EXPECT_NE(e.find("PARSER_fitter: invalid expression"), std::string::npos) << e;
  f.y[4] = NAN;
  e = errors(6, "a*t", "t");
  EXPECT_NE(e.find("PARSER_fitter: depval[4] = nan"), std::string::npos) << e;
  // Made finite again before the bound of B is spoiled, so that the next refusal is due to the
  // bound alone.
  f.y[4] = 1;
  f.top[1] = INFINITY;
  e = errors(6, "a*t+b", "t");
  EXPECT_NE(e.find("PARSER_fitter: parbot[1] = 0  partop = inf"), std::string::npos) << e;
  testing::internal::CaptureStderr();
  // The weights are null here too, but no message is expected for them because they are optional.
  EXPECT_EQ(PARSER_fitter(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr), nullptr);
  e = testing::internal::GetCapturedStderr();
  for (const char* m : {"indval=NULL", "depval=NULL", "expr=NULL", "indet=NULL", "parbot=NULL", "partop=NULL",
                        "parout=NULL"})
    EXPECT_NE(e.find(m), std::string::npos) << m;
  // The printing switch outlives a call, so it is left off for tests that run later.
  PARSER_set_error_printing(0);
}
