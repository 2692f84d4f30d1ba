// Sets read on the subjects that have data at a location: an enumerated
// group stays exact, strata and the identity row are kept, sign flips and
// shifts follow their subjects, and bad subject lists are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "analysis/perm_sets.h"
#include "analysis/resample_sets.h"
#include "analysis/subject_subsets.h"

namespace {

THD_perm_set *build(int n, int kind, int nperm, const int *blocks) {
  THD_perm_scheme *sc = THD_perm_scheme_new(n);
  if (sc == nullptr) return nullptr;
  sc->kind = kind, sc->prefer_exact = 0, sc->nperm = nperm, sc->seed = 11;
  if (blocks != nullptr) THD_perm_scheme_set_blocks(sc, blocks);
  THD_perm_set *s = THD_perm_set_build(sc);
  THD_perm_scheme_free(sc);
  return s;
}

TEST(SubjectSubsets, EnumeratedGroupOfSixOnFourKeptGivesEachOrderThirtyTimes) {
  THD_perm_set *all = build(6, PERM_KIND_RELABEL, 1000, nullptr);  // 720 orders, enumerated
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->nperm, 720);
  const int kept[] = {0, 2, 3, 5};
  THD_perm_set *sub = THD_perm_set_restrict(all, 4, kept);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->n, 4);
  EXPECT_EQ(sub->nperm, 720);
  std::map<std::vector<int>, int> seen;
  for (int r = 0; r < sub->nperm; r++) seen[std::vector<int>(sub->perm + r * 4, sub->perm + r * 4 + 4)]++;
  ASSERT_EQ(seen.size(), 24u);  // every order of the 4 ...
  for (const auto &e : seen) EXPECT_EQ(e.second, 30) << "an order of the kept subjects drawn unevenly";
  EXPECT_EQ(std::vector<int>(sub->perm, sub->perm + 4), (std::vector<int>{0, 1, 2, 3}));  // the identity stays
  THD_perm_set_free(sub);
  THD_perm_set_free(all);
}

TEST(SubjectSubsets, DrawsKeepTheirStrataAndSignsFollowTheirSubjects) {
  const int blocks[] = {0, 0, 0, 1, 1, 1, 1, 0};
  THD_perm_set *all = build(8, PERM_KIND_RELABEL | PERM_KIND_SIGN, 200, blocks);
  ASSERT_NE(all, nullptr);
  const int kept[] = {1, 2, 4, 6, 7};
  THD_perm_set *sub = THD_perm_set_restrict(all, 5, kept);
  ASSERT_NE(sub, nullptr);
  for (int r = 0; r < sub->nperm; r++)
    for (int a = 0; a < 5; a++) {
      const int src = kept[sub->perm[r * 5 + a]];
      EXPECT_EQ(blocks[src], blocks[kept[a]]) << "row " << r << " moves a subject across strata";
      EXPECT_EQ(sub->sign[r * 5 + a], all->sign[r * 8 + kept[a]]);
    }
  THD_perm_set_free(sub);
  THD_perm_set_free(all);
}

TEST(SubjectSubsets, ShiftsRowsAndRefusals) {
  THD_shift_set *ss = THD_shift_set_build(5, 20, 30, 2, 9);
  ASSERT_NE(ss, nullptr);
  const int kept[] = {1, 4};
  THD_shift_set *sub = THD_shift_set_restrict(ss, 2, kept);
  ASSERT_NE(sub, nullptr);
  for (int d = 0; d < 30; d++)
    for (int a = 0; a < 2; a++) EXPECT_EQ(sub->shift[d * 2 + a], ss->shift[d * 5 + kept[a]]);
  THD_shift_set_free(sub);
  THD_shift_set_free(ss);

  const float rows[] = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 rows of 2
  const int two[] = {1, 3};
  float out[4];
  THD_rows_restrict(2, rows, 2, two, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{3, 4, 7, 8}));

  // Kept subjects out of order, repeated or beyond the set are refused.
  THD_perm_set *all = build(4, PERM_KIND_RELABEL, 10, nullptr);
  ASSERT_NE(all, nullptr);
  for (const std::vector<int> &bad : {std::vector<int>{2, 1}, std::vector<int>{1, 1}, std::vector<int>{0, 4}})
    EXPECT_EQ(THD_perm_set_restrict(all, 2, bad.data()), nullptr);
  THD_perm_set_free(all);
}

TEST(SubjectSubsets, FlatValues) {
  const float zeros[] = {0, 0, 0, 0}, one[] = {2.5f, 2.5f, 2.5f}, some[] = {0, 0, 1e-30f, 0};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float with_nan[] = {1, nan, 1};
  EXPECT_TRUE(THD_values_flat(4, zeros));
  EXPECT_TRUE(THD_values_flat(3, one));
  EXPECT_FALSE(THD_values_flat(4, some));  // partly zero holds data
  EXPECT_FALSE(THD_values_flat(3, with_nan));
}

}  // namespace
