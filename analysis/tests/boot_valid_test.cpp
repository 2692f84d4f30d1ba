// Paired-bootstrap draws with three distinct subjects against the numpy
// bootstrap oracle's own SplitMix64 tables, and the Monte-Carlo tail share.
#include "analysis/boot_valid.h"

#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/monte_carlo_tail.h"
#include "analysis/tests/script_oracle.h"

namespace {

const char *kOracle = R"(
import quorrel_boot_oracle as q
n, N, seed, strat = (int(word()) for _ in range(4))
strata = [int(word()) for _ in range(n)] if strat else None
print(*q.superiority_table(n, N, seed, strata).ravel())
)";

// Four subjects give about one draw in three with fewer than three
// distinct subjects, so the kept draws are not simply the first N
// candidates.
TEST(BootValid, KeepsTheOracleDraws) {
  struct Case {
    int n, N;
    unsigned seed;
    std::vector<int> strata;
  } cases[] = {{4, 40, 7, {}}, {4, 25, 123456789, {}}, {6, 30, 5, {1, 1, 2, 2, 2, 1}}};
  for (const Case &c : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + " seed " + std::to_string(c.seed));
    THD_boot_set *set = THD_boot_set_build_valid(c.n, c.N, c.seed, c.strata.empty() ? nullptr : c.strata.data());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->nboot, c.N);
    std::ostringstream os;
    os << c.n << ' ' << c.N << ' ' << c.seed << ' ' << !c.strata.empty() << '\n' << atest::join(c.strata);
    const std::vector<double> want = atest::run_oracle(kOracle, os.str());
    ASSERT_EQ(want.size(), (size_t)c.n * c.N);
    for (int i = 0; i < c.n * c.N; i++) ASSERT_EQ(set->index[i], (int)want[i]) << "entry " << i;
    THD_boot_set_free(set);
  }
  // Too few subjects; three subjects, where only 2 draws in 9 qualify, so
  // 80 candidates cannot give 40; too many draws for the candidate table.
  EXPECT_EQ(THD_boot_set_build_valid(2, 10, 1, nullptr), nullptr);
  EXPECT_EQ(THD_boot_set_build_valid(3, 40, 7, nullptr), nullptr);
  EXPECT_EQ(THD_boot_set_build_valid(5, 1073741824, 1, nullptr), nullptr);
  // A stratum per subject: every draw is the identity, and valid.
  const int own[3] = {1, 2, 3};
  THD_boot_set *id = THD_boot_set_build_valid(3, 4, 1, own);
  ASSERT_NE(id, nullptr);
  for (int i = 0; i < 12; i++) EXPECT_EQ(id->index[i], i % 3);
  THD_boot_set_free(id);
}

TEST(MonteCarloTail, CountsTiesAndTheObservedDraw) {
  const float null[5] = {0.1f, 0.2f, 0.2f, 0.5f, 0.9f};
  struct Case {
    float x, want;
  } cases[] = {{0.0f, 6.0f / 6}, {0.2f, 5.0f / 6}, {0.3f, 3.0f / 6}, {0.9f, 2.0f / 6}, {1.0f, 1.0f / 6}};
  for (const Case &c : cases) EXPECT_FLOAT_EQ(THD_monte_carlo_tail_fraction(null, 5, c.x), c.want) << c.x;
  EXPECT_EQ(THD_monte_carlo_tail_fraction(null, 0, 0.3f), 1.0f);
  EXPECT_EQ(THD_monte_carlo_tail_fraction(nullptr, 5, 0.3f), 1.0f);
}

}  // namespace
