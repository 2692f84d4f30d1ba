/*
 * Tests a one-dimensional grid minimiser, a fit of t^p exp(-t/q) to a peak and width, growable
 * typed lists and the seeding of a private random state. The objective functions share the counter
 * g_evals, which a test sets to 0 before the calls whose evaluations it counts. In the lists, num
 * is the number of entries in use and nall the number allocated, and the tests follow both through
 * adding, appending, resizing, clearing and freeing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "numeric/gamma_fit.h"
#include "numeric/minimize_1d.h"
#include "numeric/typed_lists.h"

namespace {
int g_evals = 0;
double parabola(int, double* x) {
  ++g_evals;
  return (x[0] - 1.234) * (x[0] - 1.234);
}
double rising(int, double* x) {
  ++g_evals;
  return x[0];
}
double falling(int, double* x) {
  ++g_evals;
  return -x[0];
}
double constant(int, double*) {
  ++g_evals;
  return 7.0;
}
// NaN at 0 and rising elsewhere. Comparisons with NaN are false, so a NaN taken as the first best
// value is not displaced by later points, which agrees with the expected answer of 0.0.
double nan_first(int, double* x) {
  ++g_evals;
  return x[0] == 0.0 ? NAN : x[0];
}

// FWHM of t^p exp(-t/q) found by bisection on both sides of the peak.
double curve_fwhm(double p, double q) {
  double t0 = p * q;
  // Log of the curve over its peak value, plus log 2: zero at half height, positive between the
  // two half-height points. At t0 it is p - p + log 2, about 0.693.
  auto lf = [&](double t) { return p * std::log(t / t0) + p - t / q + std::log(2.0); };
  auto root = [&](double lo, double hi) {
    for (int k = 0; k < 200; ++k) {
      double mid = 0.5 * (lo + hi);
      // Keeping the end whose sign matches lo lets one routine find both the falling crossing on
      // the right and the rising one on the left.
      if ((lf(mid) > 0) == (lf(lo) > 0))
        lo = mid;
      else
        hi = mid;
    }
    return 0.5 * (lo + hi);
  };
  // The left bracket starts just above 0 because lf takes a logarithm of t.
  return root(t0, 100 * t0) - root(1e-12 * t0, t0);
}
}  // namespace

TEST(Minimize1D, GridPassesAndEdges) {
  g_evals = 0;
  EXPECT_NEAR(minimize_in_1D(parabola, -3, 5), 1.234, 1e-3);
  EXPECT_EQ(g_evals, 130);
  EXPECT_EQ(minimize_in_1D(falling, 0, 2), 2.0);
  EXPECT_EQ(minimize_in_1D(rising, -1, 2), -1.0);
  // On a flat function the lower bound wins, so ties keep the first point.
  EXPECT_EQ(minimize_in_1D(constant, 3, 4), 3.0);
  EXPECT_EQ(minimize_in_1D(nan_first, 0, 1), 0.0);
  g_evals = 0;
  // An empty interval or a null function returns -666 without a single evaluation.
  EXPECT_EQ(minimize_in_1D(parabola, 2, 2), -666.0);
  EXPECT_EQ(minimize_in_1D(nullptr, 0, 1), -666.0);
  EXPECT_EQ(g_evals, 0);
  // a NaN bound is not refused: the grid runs and gives NaN
  EXPECT_TRUE(std::isnan(minimize_in_1D(parabola, std::nan(""), 1)));
  // The refused calls left the counter at 0, so all 130 evaluations belong to the NaN run.
  EXPECT_EQ(g_evals, 130);
}

TEST(GammaFit, PeakAndWidthAreMatched) {
  struct Case {
    double peak, fwhm, p, q, fwhm_tol;
  } cases[] = {{5, 4, 8.741, 0.5720, 1e-5}, {10, 2, 138.7, 0.07209, 1e-5}, {2, 10, 0.2867, 6.976, 2e-3}};
  for (auto& c : cases) {
    gam_pq r = gam_find_pq(c.peak, c.fwhm);
    // The table's p and q are rounded to four digits (8.741 * 0.5720 = 4.99985 for a peak of 5),
    // hence the loose bound; the returned pair itself must multiply to the peak within 1e-12.
    EXPECT_NEAR(r.p, c.p, 2e-3 * c.p);
    EXPECT_NEAR(r.q, c.q, 2e-3 * c.q);
    EXPECT_NEAR(r.p * r.q, c.peak, 1e-12 * c.peak);
    EXPECT_NEAR(curve_fwhm(r.p, r.q), c.fwhm, c.fwhm_tol * c.fwhm);
  }
  gam_pq bad = gam_find_pq(0, 3);
  EXPECT_EQ(bad.p, -1);
  EXPECT_EQ(bad.q, -1);
  EXPECT_EQ(gam_find_pq(4, -1).p, -1);
}

TEST(TypedLists, GrowthAppendClearResizeFree) {
  int_list il;
  EXPECT_EQ(init_int_list(&il, 0), 0);
  EXPECT_EQ(il.list, nullptr);
  EXPECT_EQ(add_to_int_list(&il, 5, 16), 1);
  EXPECT_EQ(il.nall, 16);
  int_list one;
  init_int_list(&one, 1);
  add_to_int_list(&one, 1, 0);
  // An increment below 1 acts as 1: the full list must grow by one slot each time.
  for (int inc : {0, 1, -5}) {
    int before = one.nall;
    add_to_int_list(&one, 2, inc);
    EXPECT_EQ(one.nall, before + 1);
  }
  int_list empty;
  init_int_list(&empty, 0);
  EXPECT_EQ(append_int_list(&il, &empty), 1);
  // il holds 5 and one holds 1, 2, 2, 2, so the total is five and the last entry is 2.
  EXPECT_EQ(append_int_list(&il, &one), 5);
  EXPECT_EQ(il.list[4], 2);
  int_list r;
  init_int_list(&r, 4);
  add_to_int_list(&r, 9, 1);
  // Growing from 4 to 6 zero-fills the new slots and leaves num at 1. Resizing to 0 releases the
  // array, which is why r is not freed below.
  EXPECT_EQ(resize_int_list(&r, 6), 6);
  EXPECT_EQ(r.num, 1);
  EXPECT_EQ(r.list[4], 0);
  EXPECT_EQ(r.list[5], 0);
  EXPECT_EQ(resize_int_list(&r, 0), 0);
  EXPECT_EQ(r.list, nullptr);
  EXPECT_EQ(add_to_int_list(nullptr, 1, 1), -1);
  free_int_list(&il);
  free_int_list(&one);
  free_int_list(&empty);

  float_list fl;
  init_float_list(&fl, 256);
  add_to_float_list(&fl, 1.5f, 256);
  clear_float_list(&fl);
  EXPECT_EQ(fl.num, 0);
  EXPECT_EQ(fl.nall, 256);
  free_float_list(&fl);

  string_list src, dst, ref;
  init_string_list(&src, 2, 1);
  init_string_list(&dst, 0, 1);
  init_string_list(&ref, 0, 0);
  add_to_string_list(&src, "alpha", 1);
  add_to_string_list(&src, "beta", 1);
  add_to_string_list(&src, nullptr, 1);
  EXPECT_EQ(append_string_list(&dst, &src), 3);
  // Freed before dst is read, so the strings in dst must be its own copies.
  free_string_list(&src);
  EXPECT_STREQ(dst.list[0], "alpha");
  EXPECT_STREQ(dst.list[1], "beta");
  EXPECT_EQ(dst.list[2], nullptr);
  char word[] = "kept";
  add_to_string_list(&ref, word, 4);
  EXPECT_EQ(ref.list[0], word);
  free_string_list(&ref);  // releases only the pointer array
  EXPECT_STREQ(word, "kept");
  clear_string_list(&dst);
  EXPECT_EQ(dst.num, 0);
  free_string_list(&dst);
  double_list dl;
  EXPECT_EQ(init_double_list(&dl, 3), 3);
  EXPECT_EQ(free_double_list(&dl), 0);
}

#include <cstdlib>

#include "numeric/private_random.h"

// a and b share both the environment value and the number; c differs only in the first, d only in
// the second. The variable has to be read at each call, or c would equal a.
TEST(PrivateRandom, StateFollowsTheProcessSeed) {
  unsigned short a[3], b[3], c[3], d[3];
  setenv("ORNU_RANDOM_SEEDVAL", "42", 1);
  numeric_seed_private_state(a, 7);
  numeric_seed_private_state(b, 7);
  numeric_seed_private_state(d, 8);
  setenv("ORNU_RANDOM_SEEDVAL", "43", 1);
  numeric_seed_private_state(c, 7);
  unsetenv("ORNU_RANDOM_SEEDVAL");
  EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]);
  EXPECT_FALSE(a[0] == c[0] && a[1] == c[1] && a[2] == c[2]);
  EXPECT_FALSE(a[0] == d[0] && a[1] == d[1] && a[2] == d[2]);
}
