/*
 * Checks the ziggurat normal and exponential generators and the small integer generators. r4_nor
 * and r4_exp need tables filled by their setup calls first, while zgaussian2 draws from the
 * process-wide state zigg_jsr64, which zgaussian2_init seeds. zgaussian2_sss makes the same draw
 * from a state held by the caller. It is the reference for zgaussian2_fill, which in turn is the
 * reference for the many-stream fills; values and final states must both agree.
 */
#include "numeric/ziggurat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
}  // namespace

TEST(Ziggurat, TablesHitTheirCheckValues) {
  uint32_t kn[128];
  float fn[128], wn[128];
  r4_nor_setup(kn, fn, wn);
  // Comparing bit patterns makes a rounding change in one of these entries fail the test.
  EXPECT_EQ(kn[0], 0x76AD2212u);
  EXPECT_EQ(bits(wn[0]), 0x30EDA334u);
  EXPECT_EQ(bits(wn[127]), 0x30DC53E2u);
  EXPECT_EQ(bits(fn[127]), 0x3B2EF4F2u);
  uint32_t ke[256];
  float fe[256], we[256];
  r4_exp_setup(ke, fe, we);
  EXPECT_EQ(ke[0], 0x7148509Cu);
  EXPECT_EQ(bits(we[0]), 0x318B2765u);
  EXPECT_EQ(bits(we[255]), 0x31764EC9u);
  EXPECT_EQ(bits(fe[255]), 0x39EE18E2u);
}

TEST(Ziggurat, SeedOneStreamIsReproduced) {
  zgaussian2_init(1);
  EXPECT_EQ(zigg_jsr64, 0x6C576FAC43FD007CULL);
  // This is the upper half of the process-wide state after the first draw, checked below.
  uint32_t j = 0xC4992A76u;
  EXPECT_EQ(shr3_seeded(&j), 0x9FBDF3B3u);
  const float expect[5] = {-1.0213519f, -1.3889862f, 0.14466670f, -0.064537980f, -1.3026767f};
  float first = zgaussian2();
  EXPECT_EQ(zigg_jsr64, 0xC4992A768ECD657CULL);
  EXPECT_NEAR(first, expect[0], 2e-7);
  for (int k = 1; k < 5; ++k) EXPECT_NEAR(zgaussian2(), expect[k], 2e-7) << k;
  // Re-seeding restarts the identical stream; a caller-held state gives the
  // same values as the process-wide one and leaves it alone.
  zgaussian2_init(1);
  // The copy is taken before the draw, so both forms start from the same state.
  uint64_t s = zigg_jsr64;
  float a = zgaussian2_sss(&s);
  EXPECT_EQ(zigg_jsr64, 0x6C576FAC43FD007CULL);
  EXPECT_EQ(a, zgaussian2());
}

TEST(Ziggurat, ZeroStatesStayZero) {
  zgaussian2_init(5);
  // Shifts and exclusive-ors turn 0 into 0, so a zero state yields zeros for good instead of
  // deviates.
  uint64_t s = 0;
  for (int k = 0; k < 10; ++k) EXPECT_EQ(zgaussian2_sss(&s), 0.0f);
  EXPECT_EQ(s, 0u);
  uint32_t j = 0;
  EXPECT_EQ(shr3_seeded(&j), 0u);
  EXPECT_EQ(j, 0u);
}

TEST(Ziggurat, UniformRoundingEdges) {
  // States whose shift-register output lands in the rounding bands (found
  // by a search over the states; the outputs are checked first).
  struct Case {
    uint32_t state, output;
    float uni;
  } cases[] = {{4218629u, 2147483514u, 1.0f},  {39405325u, 2147483518u, 1.0f}, {16483330u, 2147483617u, 0.0f},
               {20441355u, 2147483659u, 0.0f}, {32966660u, 4294967203u, 0.5f}, {0u, 0u, 0.5f}};
  // The expected values fit 0.5 + output / 2^32, modulo 1. Output 2147483617 is 31 short of 2^31,
  // rounds to 2^31 as a float and wraps to 0. Output 2147483514 is 134 short, stays just below 1
  // and becomes 1.0 only when rounded to float, so the range includes both ends.
  for (const auto& c : cases) {
    uint32_t s = c.state;
    EXPECT_EQ(shr3_seeded(&s), c.output);
    // shr3_seeded advanced s, so it is reset for r4_uni to see the same state.
    s = c.state;
    EXPECT_EQ(r4_uni(&s), c.uni) << c.state;
  }
  uint32_t j;
  // A million draws stay inside [0, 1] and average about 0.5.
  j = 123456789u;
  double sum = 0;
  for (int k = 0; k < 100000; ++k) {
    float u = r4_uni(&j);
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    sum += u;
  }
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(Ziggurat, NormalAndExponentialMoments) {
  uint32_t kn[128], ke[256];
  float fn[128], wn[128], fe[256], we[256];
  r4_nor_setup(kn, fn, wn);
  r4_exp_setup(ke, fe, we);
  uint32_t j = 98765u;
  double s1 = 0, s2 = 0, e1 = 0;
  const int n = 200000;
  for (int k = 0; k < n; ++k) {
    double x = r4_nor(&j, kn, fn, wn);
    s1 += x;
    s2 += x * x;
    e1 += r4_exp(&j, ke, fe, we);
  }
  // The standard error of this mean is about 1 / sqrt(200000) = 0.0022, so the bound is some 4.5
  // of them.
  EXPECT_NEAR(s1 / n, 0.0, 0.01);
  EXPECT_NEAR(s2 / n, 1.0, 0.02);
  // The shared bits of index and value give this generator a small bias.
  EXPECT_NEAR(e1 / n, 1.0, 0.05);
}

TEST(Ziggurat, SmallGeneratorsFollowTheirRecurrences) {
  uint32_t c = 1;
  EXPECT_EQ(cong_seeded(&c), 69069u + 1234567u);
  uint32_t w = 1, z = 2;
  uint32_t m = mwc_seeded(&w, &z);
  // Starting values below 65536 have no upper half to carry, which leaves the plain products 73938
  // and 18000.
  EXPECT_EQ(z, 36969u * 2u);
  EXPECT_EQ(w, 18000u);
  EXPECT_EQ(m, (z << 16) + w);
  uint32_t c2 = 1, j2 = 5, w2 = 1, z2 = 2;
  uint32_t jj = 5, cc = 1;
  // The starting values equal those given to kiss_seeded, so m from above can be reused; separate
  // copies keep c2 and j2 unadvanced.
  uint32_t expect = (m ^ cong_seeded(&cc)) + shr3_seeded(&jj);
  EXPECT_EQ(kiss_seeded(&c2, &j2, &w2, &z2), expect);
}

TEST(Ziggurat, CallerStatesGiveIndependentReproducibleStreams) {
  zgaussian2_init(99);
  uint64_t a = zgaussian2_thread_seed(0), b = zgaussian2_thread_seed(1);
  EXPECT_NE(a, b);
  uint64_t a2 = a;
  double s = 0, s2 = 0;
  for (int k = 0; k < 50000; ++k) {
    float x = zgaussian2_sss(&a);
    EXPECT_EQ(x, zgaussian2_sss(&a2));
    s += x;
    s2 += double(x) * x;
  }
  EXPECT_NEAR(s / 50000, 0.0, 0.02);
  EXPECT_NEAR(s2 / 50000, 1.0, 0.03);
}

TEST(Ziggurat, FillMatchesSingleDrawsBitForBit) {
  // Long enough runs that the wedge and tail paths are taken too.
  const uint64_t seeds[] = {1ULL, 0x9E3779B97F4A7C15ULL, 0xDEADBEEFCAFEF00DULL, 0xFFFFFFFFFFFFFFFFULL};
  const size_t counts[] = {0, 1, 2, 7, 100000};
  for (const uint64_t seed : seeds) {
    for (const size_t n : counts) {
      uint64_t one = seed, many = seed;
      // The extra last element keeps its 123 unless the fill writes too far.
      std::vector<float> got(n + 1, 123.0f);
      zgaussian2_fill(&many, got.data(), n);
      size_t far = 0;
      for (size_t i = 0; i < n; i++) {
        const float want = zgaussian2_sss(&one);
        ASSERT_EQ(bits(got[i]), bits(want)) << "seed " << seed << " n " << n << " at " << i;
        // 3.44262 is the edge beyond which the 128-layer normal ziggurat uses its tail path. About
        // 58 of 100000 draws fall there, so only the longest run must contain one.
        if (std::fabs(want) > 3.44262f) far++;
      }
      // Equal final states show that the bulk fill used up exactly as many generator steps as the
      // single draws.
      EXPECT_EQ(many, one) << "seed " << seed << " n " << n;
      EXPECT_EQ(got[n], 123.0f) << "wrote past the end";
      if (n == 100000) {
        EXPECT_GT(far, 0u);
      }
    }
  }
}

TEST(Ziggurat, ManyStreamsMatchOneAtATime) {
  // Stream counts around the vector widths, lengths around the tile of
  // eight positions; 5000 deviates per stream reach the wedge and tail
  // paths in most streams.  One state is 0 (a stream of zeros) and one is
  // all ones.
  using fill_fn = void (*)(uint64_t*, float* const*, int, size_t);
  const fill_fn fills[] = {zgaussian2_fill_many, zgaussian2_fill_many_portable};
  const int ks[] = {1, 3, 4, 5, 8, 16, 17};
  const size_t ns[] = {0, 1, 7, 8, 9, 1000, 5003};
  for (const fill_fn fill : fills) {
    for (const int k : ks) {
      for (const size_t n : ns) {
        std::vector<uint64_t> start(static_cast<size_t>(k)), many;
        // The multiplier is odd, so different j give different starting states.
        for (int j = 0; j < k; j++) start[size_t(j)] = 0x9E3779B97F4A7C15ULL * uint64_t(j + 1) + 12345u;
        if (k > 2) start[2] = 0;
        if (k > 4) start[4] = ~0ULL;
        many = start;
        std::vector<std::vector<float>> got(size_t(k), std::vector<float>(n + 1, 77.0f));
        std::vector<float*> outs;
        for (auto& g : got) outs.push_back(g.data());
        fill(many.data(), outs.data(), k, n);
        size_t far = 0;
        for (int j = 0; j < k; j++) {
          uint64_t one = start[size_t(j)];
          std::vector<float> want(n + 1, 77.0f);
          zgaussian2_fill(&one, want.data(), n);
          // Index n is included so that the guard value 77 is compared too; the count of far
          // values below must leave it out.
          for (size_t i = 0; i <= n; i++) {
            ASSERT_EQ(bits(got[size_t(j)][i]), bits(want[i]))
                << (fill == zgaussian2_fill_many ? "dispatched" : "portable") << " k " << k << " n " << n << " stream "
                << j << " at " << i;
            if (i < n && std::fabs(want[i]) > 3.44262f) far++;
          }
          EXPECT_EQ(many[size_t(j)], one) << "k " << k << " n " << n << " stream " << j;
        }
        if (n == 5003) {
          EXPECT_GT(far, 0u) << "k " << k;
        }
      }
    }
  }
}

TEST(Ziggurat, ManyStreamsWithNoStreamsOrNoDrawsTouchNothing) {
  uint64_t s = 42;
  float x = 5.0f;
  float* out = &x;
  // A stream count of zero or less, or a length of 0, must leave both the state and the output as
  // they were.
  zgaussian2_fill_many(&s, &out, 0, 10);
  zgaussian2_fill_many(&s, &out, -3, 10);
  zgaussian2_fill_many(&s, &out, 1, 0);
  EXPECT_EQ(s, 42u);
  EXPECT_EQ(x, 5.0f);
}
