// Node weights of a point in a triangle, against numpy in single precision.
#include "surface/mapping/node_triangle_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// Takes twelve numbers, the three corners and then the point. On each axis it computes six
// auxiliary coordinates, switching to a second formula where two corners coincide and the first
// would divide by zero. Each corner's weight is the share of the triangle's area left after
// removing the area spanned by that corner and its two auxiliary points; the weights are then
// divided by their sum.
const char *kWeights = R"(
import numpy as np, sys
f = np.float32
n = [np.array([float(x) for x in sys.argv[1 + 3 * k: 4 + 3 * k]], dtype=f) for k in range(4)]
n0, n1, n2, p = n
aux = {k: np.zeros(3, f) for k in "ABCDEF"}
for k in range(3):
    a, b, c, q = n0[k], n1[k], n2[k], p[k]
    aux["A"][k] = ((b-a)*q-(b-c)*a)/(c-a) if a != c else ((a-b)*q-(b-c)*b)/(a+c-b-b)
    aux["B"][k] = ((a-c)*q-(b-c)*c)/(a-b) if b != a else ((c-a)*q-(b-c)*a)/(c+c-b-a)
    aux["C"][k] = ((b-a)*q-(c-a)*a)/(b-c) if c != b else ((a-b)*q-(c-a)*b)/(a+a-c-b)
    aux["D"][k] = ((c-b)*q-(c-a)*b)/(a-b) if b != a else ((b-c)*q-(c-a)*c)/(b+a-c-c)
    aux["E"][k] = ((a-c)*q-(a-b)*c)/(b-c) if c != b else ((c-a)*q-(a-b)*a)/(c+b-a-a)
    aux["F"][k] = ((c-b)*q-(a-b)*b)/(c-a) if a != c else ((b-c)*q-(a-b)*c)/(b+b-a-c)
def area(x, y, z):
    side = lambda u, v: f(np.sqrt(np.sum((u.astype(np.float64) - v.astype(np.float64)) ** 2)))
    l1, l2, l3 = side(x, y), side(y, z), side(z, x)
    s = (l1 + l2 + l3) / f(2)
    return np.sqrt(s * (s - l1) * (s - l2) * (s - l3))
T = area(n0, n1, n2)
w = [(T - area(n0, aux["A"], aux["B"])) / T, (T - area(n1, aux["C"], aux["D"])) / T,
     (T - area(n2, aux["F"], aux["E"])) / T]
S = w[1] + w[0] + w[2]
print(" ".join(repr(float(x / S)) for x in w))
)";

}  // namespace

TEST(NodeTriangleSearch, DetWeightFollowsItsCornerAreas) {
  // The corners differ from each other on each axis, so the script stays on its first formulas
  // here.
  const float n0[3] = {0.f, 0.f, 0.5f}, n1[3] = {2.f, 0.25f, 0.f}, n2[3] = {0.5f, 1.5f, 1.f};
  const float p[3] = {0.75f, 0.5f, 0.4f};
  std::vector<std::string> args;
  for (const float *v : {n0, n1, n2, p})
    for (int k = 0; k < 3; ++k) args.push_back(std::to_string(v[k]));
  const ornu_test::RunResult r = ornu_test::run_python(kWeights, args);
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> expect = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(expect.size(), 3u);
  float *w = PLIV_detWeight(n0, n1, n2, p);
  ASSERT_NE(w, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], expect[k], 1e-6) << k;
  EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-6);
  std::free(w);

  // A triangle in the plane z = 1 divides 0 by 0 on that axis.
  const float f0[3] = {0.f, 0.f, 1.f}, f1[3] = {1.f, 0.f, 1.f}, f2[3] = {0.f, 1.f, 1.f}, q[3] = {.2f, .2f, 1.f};
  // With equal z on all corners the second formula's denominator, 1 + 1 - 1 - 1, is 0 as well. The
  // NaN passes through the areas into all three weights, yet the result is still an allocated
  // array, so a null test does not detect this case.
  w = PLIV_detWeight(f0, f1, f2, q);
  ASSERT_NE(w, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isnan(w[k])) << k;
  std::free(w);
}
