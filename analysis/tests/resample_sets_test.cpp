// Bootstrap, circular-shift and phase sets: SplitMix64 streams checked
// against an independent python computation, and the range rules.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "analysis/resample_sets.h"
#include "analysis/tests/numpy_oracle.h"

namespace {

// The script rebuilds the generator from the seed, so the test pins the exact stream: the constant
// mixed into the seed, the order of draws (replicate by replicate, unit by unit) and the rejection
// step. That step redraws values at or above the largest usable multiple of k, which keeps the
// remainder unbiased.
TEST(ResampleSets, BootstrapMatchesPythonSplitMix) {
  const int n = 7, nboot = 5;
  const uint64_t seed = 42;
  THD_boot_set *b = THD_boot_set_build(n, nboot, seed);
  ASSERT_NE(b, nullptr);
  const std::string py = R"(
M = (1 << 64) - 1
s = 42 ^ 0xd1b54a32d192ed03
def nxt():
    global s
    s = (s + 0x9e3779b97f4a7c15) & M
    z = s
    z = ((z ^ (z >> 30)) * 0xbf58476d1ce4e5b9) & M
    z = ((z ^ (z >> 27)) * 0x94d049bb133111eb) & M
    return z ^ (z >> 31)
def below(k):
    L = M - (M % k)
    while True:
        z = nxt()
        if z < L: return z % k
print(' '.join(str(below(7)) for _ in range(35)))
)";
  std::vector<double> ref = atest::run_python(py, "");
  ASSERT_EQ(ref.size(), 35u);
  for (int i = 0; i < 35; i++) EXPECT_EQ(b->index[i], (int)ref[i]) << i;
  // Null strata mean one stratum of all units, and must consume the stream exactly as the plain
  // build does.
  THD_boot_set *b2 = THD_boot_set_build_strata(n, nboot, seed, nullptr);
  ASSERT_NE(b2, nullptr);
  for (int i = 0; i < 35; i++) EXPECT_EQ(b2->index[i], b->index[i]);
  THD_boot_set_free(b2);
  THD_boot_set_free(b);
  // Fewer than two units, or no replicates, is refused.
  EXPECT_EQ(THD_boot_set_build(1, 5, 1), nullptr);
  EXPECT_EQ(THD_boot_set_build(3, 0, 1), nullptr);
}

TEST(ResampleSets, BootstrapStaysInsideStrata) {
  THD_boot_set *two = THD_boot_set_build(2, 50, 3);
  for (int i = 0; i < 100; i++) EXPECT_TRUE(two->index[i] == 0 || two->index[i] == 1);
  THD_boot_set_free(two);
  // Codes are plain labels, neither sorted nor starting at 0. Units 0 and 1 form one stratum,
  // units 2 to 4 the other, and each position draws only from its own.
  const int codes[5] = {7, 7, 3, 3, 3};
  THD_boot_set *b = THD_boot_set_build_strata(5, 200, 9, codes);
  ASSERT_NE(b, nullptr);
  std::set<int> seen_a, seen_b;
  for (int r = 0; r < 200; r++)
    for (int i = 0; i < 5; i++) {
      int v = b->index[r * 5 + i];
      if (i < 2) {
        EXPECT_TRUE(v == 0 || v == 1);
        seen_a.insert(v);
      } else {
        EXPECT_TRUE(v >= 2 && v <= 4);
        seen_b.insert(v);
      }
    }
  // Staying inside the stratum is not enough: every member must also turn up, which 200 replicates
  // make practically certain.
  EXPECT_EQ(seen_a.size(), 2u);
  EXPECT_EQ(seen_b.size(), 3u);
  THD_boot_set_free(b);
}

TEST(ResampleSets, ShiftRangesAndRefusals) {
  // Arguments are units, series length, draws, smallest shift and seed. Shifts are circular, so
  // the smallest distance counts from both ends: 4 to 10 - 4 = 6. Draw 0 is the identity.
  THD_shift_set *s = THD_shift_set_build(3, 10, 100, 4, 5);
  ASSERT_NE(s, nullptr);
  for (int u = 0; u < 3; u++) EXPECT_EQ(s->shift[u], 0);
  std::set<int> seen;
  for (int d = 1; d < 100; d++)
    for (int u = 0; u < 3; u++) {
      int v = s->shift[d * 3 + u];
      EXPECT_GE(v, 4);
      EXPECT_LE(v, 6);
      seen.insert(v);
    }
  EXPECT_EQ(seen.size(), 3u);
  THD_shift_set_free(s);
  // The smallest shift must be below half the length: 5 of 10 is refused although 5 to 5 would
  // hold one shift. The next calls refuse one unit, a length of 2, no draws and a smallest shift
  // of 0.
  EXPECT_EQ(THD_shift_set_build(3, 10, 10, 5, 5), nullptr);
  EXPECT_EQ(THD_shift_set_build(1, 10, 10, 1, 5), nullptr);
  EXPECT_EQ(THD_shift_set_build(3, 2, 10, 1, 5), nullptr);
  EXPECT_EQ(THD_shift_set_build(3, 10, 0, 1, 5), nullptr);
  EXPECT_EQ(THD_shift_set_build(3, 10, 10, 0, 5), nullptr);
  // With a single draw the set holds the identity alone.
  THD_shift_set *one = THD_shift_set_build(2, 10, 1, 1, 5);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->shift[0], 0);
  EXPECT_EQ(one->shift[1], 0);
  THD_shift_set_free(one);
}

// The enumeration lists the identity and each shift the random build can
// draw, once, the same for every unit.
TEST(ResampleSets, ShiftEnumerationListsEveryAlignmentOnce) {
  // Smallest shift 1 allows 1 to 9, ten alignments with the identity; 4 allows 4 to 6, four
  // alignments.
  for (int K : {1, 4}) {
    // 400 draws are there so that unit 0, the one read below, meets every allowed shift.
    THD_shift_set *r = THD_shift_set_build(3, 10, 400, K, 5);
    THD_shift_set *e = THD_shift_set_enumerate(3, 10, K);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(e, nullptr);
    std::set<int> drawn{0}, listed;
    for (int d = 0; d < r->ndraw; d++) drawn.insert(r->shift[d * 3]);
    for (int d = 0; d < e->ndraw; d++) {
      listed.insert(e->shift[d * 3]);
      for (int u = 1; u < 3; u++) EXPECT_EQ(e->shift[d * 3 + u], e->shift[d * 3]);
    }
    EXPECT_EQ(e->shift[0], 0);
    EXPECT_EQ(listed, drawn);
    // The set drops repeats, so equal sizes prove that no alignment is listed twice.
    EXPECT_EQ(e->ndraw, int(listed.size()));
    EXPECT_EQ(THD_shift_alignments(10, K), e->ndraw);
    THD_shift_set_free(r);
    THD_shift_set_free(e);
  }
  // The count reports an impossible range as 0, where the builders return null.
  EXPECT_EQ(THD_shift_alignments(10, 5), 0);
  EXPECT_EQ(THD_shift_set_enumerate(3, 10, 5), nullptr);
  EXPECT_EQ(THD_shift_set_enumerate(1, 10, 1), nullptr);
}

// Drawn alignments: the identity and every shift of the enumeration, each
// about equally often, the same for every unit; draw 0 the identity.
TEST(ResampleSets, AlignmentDrawsIncludeTheIdentity) {
  // Shifts 2 to 8 and the identity make 8 alignments. One draw beyond 4000 is taken because draw 0
  // is fixed, leaving 4000 / 8 = 500 expected for each.
  const int T = 10, K = 2, ndraw = 4001;
  THD_shift_set *d = THD_shift_set_draw_alignments(3, T, ndraw, K, 9);
  THD_shift_set *e = THD_shift_set_enumerate(3, T, K);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(e, nullptr);
  std::map<int, int> seen;
  // Counting starts at draw 1, since the fixed identity of draw 0 would bias the tally of shift 0.
  for (int r = 1; r < ndraw; r++) {
    seen[d->shift[r * 3]]++;
    for (int u = 1; u < 3; u++) EXPECT_EQ(d->shift[r * 3 + u], d->shift[r * 3]);
  }
  for (int u = 0; u < 3; u++) EXPECT_EQ(d->shift[u], 0);
  ASSERT_EQ(int(seen.size()), e->ndraw);
  const double each = (ndraw - 1.0) / e->ndraw;  // 500 draws, sd about 21
  // The tolerance of 90 is a little over four standard deviations.
  for (int a = 0; a < e->ndraw; a++) EXPECT_NEAR(seen[e->shift[a * 3]], each, 90) << "shift " << e->shift[a * 3];
  THD_shift_set_free(d);
  THD_shift_set_free(e);
  EXPECT_EQ(THD_shift_set_draw_alignments(3, 10, 20, 5, 1), nullptr);
  EXPECT_EQ(THD_shift_set_draw_alignments(1, 10, 20, 1, 1), nullptr);
}

TEST(ResampleSets, PhaseAnglesFromCounters) {
  // Only bins strictly between zero frequency and the Nyquist frequency get a phase: length 4 has
  // one, length 5 has two.
  THD_phase_set *p4 = THD_phase_set_build(2, 4, 3, 1);
  THD_phase_set *p5 = THD_phase_set_build(2, 5, 3, 1);
  EXPECT_EQ(p4->nbin, 1);
  EXPECT_EQ(p5->nbin, 2);
  float c = 0, s = 0;
  // Triples are draw, unit, bin. In turn they break the rules: bin 0, bin above 2, draw 0 (the
  // identity), draw past the end, unit past the end, negative unit. Each must give the zero angle,
  // cosine 1 and sine 0.
  const int bad[][3] = {{1, 0, 0}, {1, 0, 3}, {0, 0, 1}, {3, 0, 1}, {1, 2, 1}, {1, -1, 1}};
  for (const auto &b : bad) {
    // The 7s show that both outputs are really written.
    c = 7;
    s = 7;
    THD_phase_set_angle(p5, b[0], b[1], b[2], &c, &s);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(s, 0.0f);
  }
  THD_phase_set_angle(nullptr, 1, 0, 1, &c, &s);
  EXPECT_EQ(c, 1.0f);
  THD_phase_set_free(p4);
  THD_phase_set_free(p5);

  // 3 units, T = 9 gives 4 bins; (draw 2, unit 0, bin 1) is counter 12.
  const uint64_t seed = 123456789;
  THD_phase_set *p = THD_phase_set_build(3, 9, 4, seed);
  ASSERT_EQ(p->nbin, 4);
  EXPECT_EQ(p->seed, seed ^ 0xe7037ed1a0b428dbULL);
  // An angle depends only on its counter, so it can be computed without those before it. The
  // counter is ((draw - 1) * 3 + unit) * 4 + bin - 1: draw 3, unit 2, bin 4 gives 8 * 4 + 3 = 35,
  // the last of the set. The top 53 bits are scaled to a turn.
  const std::string py = R"(
import math
M = (1 << 64) - 1
s = 123456789 ^ 0xe7037ed1a0b428db
for c in (12, 0, 35):
    st = (s + (c + 1) * 0x9e3779b97f4a7c15) & M
    z = st
    z = ((z ^ (z >> 30)) * 0xbf58476d1ce4e5b9) & M
    z = ((z ^ (z >> 27)) * 0x94d049bb133111eb) & M
    z = z ^ (z >> 31)
    a = (z >> 11) * 2 * math.pi * 2.0 ** -53
    print('%.9g %.9g' % (math.cos(a), math.sin(a)))
)";
  std::vector<double> ref = atest::run_python(py, "");
  ASSERT_EQ(ref.size(), 6u);
  // Same order as the script's counters 12, 0 and 35.
  const int at[3][3] = {{2, 0, 1}, {1, 0, 1}, {3, 2, 4}};
  for (int k = 0; k < 3; k++) {
    THD_phase_set_angle(p, at[k][0], at[k][1], at[k][2], &c, &s);
    EXPECT_NEAR(c, ref[2 * k], 1e-6) << k;
    EXPECT_NEAR(s, ref[2 * k + 1], 1e-6) << k;
    EXPECT_NEAR(c * c + s * s, 1.0f, 1e-6);
  }
  THD_phase_set_free(p);
}

// Pins the generator itself, apart from any seed mixing: the first output from state 0.
TEST(ResampleSets, SplitMixKnownFirstValue) {
  uint64_t st = 0;
  EXPECT_EQ(THD_splitmix64_next(&st), 0xe220a8397b1dcdafULL);
}

}  // namespace
