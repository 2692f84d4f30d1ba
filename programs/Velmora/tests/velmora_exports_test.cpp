// The exported error functions against the C library's.
#include "programs/Velmora/velmora_exports.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(VelmoraExports, ErrorFunctionsByAddress) {
  for (double x : {-3.0, -0.5, 0.0, 1e-8, 0.7, 2.0, 6.0}) {
    EXPECT_NEAR(derf_(&x), std::erf(x), 1e-14 + 1e-13 * std::fabs(std::erf(x))) << x;
    EXPECT_NEAR(derfc_(&x), std::erfc(x), 1e-300 + 1e-12 * std::erfc(x)) << x;
  }
}

}  // namespace
