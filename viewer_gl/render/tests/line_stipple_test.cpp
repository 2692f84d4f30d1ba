// Random line-stipple patterns.
#include "viewer_gl/render/line_stipple.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>

#include "runtime/startup.h"

namespace {

TEST(LineStipple, PatternsLeaveOutTheirShareInWholeRuns) {
  struct Case {
    int off, chunk, bits;
  } cases[] = {{0, 1, 16}, {16, 1, 0}, {1, 1, 15}, {15, 1, 1}, {8, 4, 8}, {8, 0, 8}, {8, 17, 8}, {20, 1, 8},
               {-2, 1, 8}, {4, 3, 9}};
  for (const Case &c : cases) {
    const unsigned short p = PLIV_StippleMask_rand(c.off, c.chunk, 0);
    EXPECT_EQ(std::bitset<16>(p).count(), static_cast<size_t>(c.bits)) << c.off << " " << c.chunk;
    EXPECT_EQ(PLIV_StippleMask_rand(c.off, c.chunk, 0), p);  // the same every time
  }
  // Runs of four start on multiples of four.
  const unsigned short p = PLIV_StippleMask_rand(8, 4, 0);
  for (int run = 0; run < 4; ++run) {
    const unsigned nibble = (p >> (4 * run)) & 0xF;
    EXPECT_TRUE(nibble == 0 || nibble == 0xF) << std::hex << p;
  }
  EXPECT_EQ(PLIV_StippleMask_rand(20, 1, 0), PLIV_StippleMask_rand(8, 1, 0));
  // The chunk order is the random-order routine's for seed 1111.
  EXPECT_EQ(PLIV_StippleMask_rand(1, 1, 0), 0xFF7F);
}

TEST(LineStipple, LeavesTheProcessGeneratorAlone) {
  ORNU_seed_rand48(42);  // the program's start-up has seeded it
  srand48(42);
  const double expected = drand48();
  srand48(42);
  for (int k = 0; k < 5; ++k) PLIV_StippleMask_rand(k, 1, k % 2);
  EXPECT_EQ(drand48(), expected);
}

}  // namespace
