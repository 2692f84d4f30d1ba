#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "programs/Dravik/dravik_pair_summary.h"
#include "programs/Dravik/dravik_split_rows.h"
#include "programs/Dravik/dravik_studentised.h"

namespace {

// A symmetric n x n correlation matrix: coarse values (many ties) or
// continuous ones, with a few subjects of higher correlation.
std::vector<float> matrix(int n, bool coarse, std::mt19937 &rng) {
  std::vector<float> mat(size_t(n) * n, 1.0f);
  std::uniform_int_distribution<int> step(-8, 12);
  std::normal_distribution<float> noise(0.2f, 0.15f);
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      float r = coarse ? float(step(rng)) / 13.0f : noise(rng) + (i % 5 == 0 ? 0.2f : 0.0f);
      r = std::clamp(r, -0.99f, 0.99f);
      mat[size_t(i) * n + j] = mat[size_t(j) * n + i] = r;
    }
  return mat;
}

}  // namespace

// Every relabelling row's z from the rows' split equals the Welch z of the
// row's two lists as isc_stud_groups forms them, bit for bit, for medians
// (odd and even pair counts, tied values, tables of at most and of more
// than 256 pairs) and Fisher means; with a cut, a row is either that z or
// 0 where the z lies below the cut.
TEST(DravikSplitRows, EveryRowMatchesTheTwoListsStatistics) {
  std::mt19937 rng(5);
  for (int n : {6, 7, 13, 20, 23, 26, 40})
    for (bool coarse : {true, false})
      for (int summary : {1, 2}) {
        const std::vector<float> mat = matrix(n, coarse, rng);
        std::vector<int> gcode(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) gcode[size_t(i)] = i < (n + 1) / 2 - (n % 4 == 1) ? 0 : 1;
        const int nrow = 37;
        std::vector<int> rows(size_t(nrow) * n);
        for (int r = 0; r < nrow; r++) {
          std::iota(rows.begin() + long(r) * n, rows.begin() + long(r + 1) * n, 0);
          if (r > 0) std::shuffle(rows.begin() + long(r) * n, rows.begin() + long(r + 1) * n, rng);
        }
        isc_split_rows sr;
        isc_split_rows_make(n, gcode.data(), nrow, rows.data(), sr);
        isc_stud_unit u;
        isc_stud_prepare_pairs(u, n, mat.data(), summary);
        isc_pair_table t;
        if (summary == 1) isc_pair_table_fill(n, mat.data(), 1, t);
        isc_stud_work sw;
        std::vector<float> want(static_cast<size_t>(nrow));
        bool all = true;
        for (int r = 0; r < nrow; r++) {
          std::vector<int> a, b;
          for (int i = 0; i < n; i++) (gcode[size_t(i)] == 0 ? a : b).push_back(rows[size_t(r) * n + i]);
          isc_stat_var sa, sb;
          all = all && isc_stud_groups(u, int(a.size()), a.data(), int(b.size()), b.data(), sw, &sa, &sb);
          want[size_t(r)] = all ? isc_stud_welch_z(sa, sb) : NAN;
          all = all && std::isfinite(want[size_t(r)]);
        }
        isc_split_work w;
        std::vector<float> got(static_cast<size_t>(nrow)), none(static_cast<size_t>(nrow), 0.0f);
        const bool ok = isc_split_rows_z(sr, u, t, none.data(), w, got.data());
        ASSERT_EQ(ok, all) << "n " << n << " summary " << summary;
        if (!ok) continue;
        for (int r = 0; r < nrow; r++)
          EXPECT_EQ(std::memcmp(&want[size_t(r)], &got[size_t(r)], sizeof(float)), 0)
              << "n " << n << " coarse " << coarse << " summary " << summary << " row " << r;
        // A cut at each row's own |z| and just above it.
        std::vector<float> cut(static_cast<size_t>(nrow));
        for (int r = 0; r < nrow; r++) cut[size_t(r)] = std::fabs(want[size_t(r)]) * (r % 2 == 0 ? 1.0f : 1.01f);
        ASSERT_TRUE(isc_split_rows_z(sr, u, t, cut.data(), w, got.data()));
        for (int r = 0; r < nrow; r++) {
          if (got[size_t(r)] == 0.0f && want[size_t(r)] != 0.0f) {
            EXPECT_LT(std::fabs(want[size_t(r)]), cut[size_t(r)]) << "n " << n << " row " << r;
          } else {
            EXPECT_EQ(got[size_t(r)], want[size_t(r)]) << "n " << n << " row " << r;
          }
        }
      }
}
