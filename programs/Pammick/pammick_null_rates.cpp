#include "programs/Pammick/pammick_null_rates.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "dataset/statistics.h"
#include "runtime/messages.h"

namespace {

// Measured by bench/pammick_null/run.sh (1,000 independent voxels a study,
// 500 relabelings in random mode), two runs with other seeds pooled: 2,000
// studies a row, 1,000 for pair maps.
// kind, sided, n1, n2, sd, skew, noise, seen skewness, seen spread ratio,
// per test, family-wise, studies
const std::vector<pammick_null_row> kRows = {
#include "programs/Pammick/pammick_null_rows.inc"
};

double size_distance(const pammick_null_row &r, int n1, int n2) { return pammick_size_distance(r.n1, r.n2, n1, n2); }

// The rows that pass keep, at the sizes nearest to n1, n2.
template <typename Keep>
std::vector<const pammick_null_row *> nearest_sizes(int n1, int n2, Keep &&keep) {
  std::vector<const pammick_null_row *> best;
  double bd = std::numeric_limits<double>::infinity();
  for (const pammick_null_row &r : kRows) {
    if (!keep(r)) continue;
    const double d = size_distance(r, n1, n2);
    if (d < bd - 1e-12) {
      bd = d;
      best.clear();
    }
    if (d <= bd + 1e-12) best.push_back(&r);
  }
  return best;
}

std::string format_number(const char *form, double x) {
  char buf[64];
  snprintf(buf, sizeof(buf), form, x);
  return buf;
}

const char *sided_words(int sided) {
  return sided == PAMMICK_1SIDED ? "1sided" : sided == PAMMICK_BISIDED ? "bisided" : "2sided";
}

std::string sizes_words(const pammick_null_row &r) {
  return r.n2 > 0 ? "groups of " + std::to_string(r.n1) + " and " + std::to_string(r.n2)
                  : std::to_string(r.n1) + " subjects";
}

// Whether a mean over the mask differs from 0 beyond its sampling noise: at
// the two-sided 0.003 level of Student's t of its degrees of freedom.
bool beyond_noise(double mean, const pammick_mean_se &e) {
  if (e.dof < 3 || !(e.se > 0.0)) return false;
  const float dof = float(e.dof);
  return std::fabs(mean) > double(THD_pval_to_stat(0.003f, 3, &dof)) * e.se;
}

// A block's spread ratio is beyond its noise at the two-sided 0.001 level
// of its t; a part of the mask is sizeable when more of its blocks miss
// than chance would make miss in one run of a thousand (at least one).
constexpr double kBlockLevel = 0.001;

int sizeable_blocks(int nblocks) {
  // the upper tail of the binomial count of nblocks at kBlockLevel
  const double p = kBlockLevel, q = 1.0 - p;
  double pmf = std::pow(q, nblocks), below = 0.0;
  for (int k = 0; k < nblocks; k++) {
    below += pmf;
    if (1.0 - below <= 0.001 + 1e-12) return k + 1;
    pmf *= double(nblocks - k) / double(k + 1) * p / q;
  }
  return nblocks;
}

// Log distance between two positive numbers.
double log_apart(double a, double b) { return std::fabs(std::log(a) - std::log(b)); }

// A measured row stands for a design within this factor of its group sizes
// and spread ratio; a run farther from every row lies beyond them.
const double kRowReach = std::log(1.5) + 1e-9;  // a factor of 1.5 itself is within reach

// The rows of the two-sample tests were measured two-sided.
int row_sided(int kind, int sided) { return kind == PAMMICK_RATES_SIGNFLIP ? sided : PAMMICK_2SIDED; }

}  // namespace

double pammick_size_distance(int row_n1, int row_n2, int n1, int n2) {
  double d = std::fabs(std::log(double(row_n1)) - std::log(double(n1)));
  if (n2 > 0 && row_n2 > 0) d += std::fabs(std::log(double(row_n2)) - std::log(double(n2)));
  return d;
}

const std::vector<pammick_null_row> &pammick_null_rows(void) { return kRows; }

bool pammick_row_holds(const pammick_null_row &row) { return row.per_test <= 0.06 && row.fwe <= 0.06; }

const pammick_null_row *pammick_nearest_skew_row(int kind, int sided, int n1, int n2, double seen) {
  const int rs = row_sided(kind, sided);
  // A two-sided test's rates do not depend on the direction of the skew.
  const bool directed = rs == PAMMICK_1SIDED;
  const pammick_null_row *best = nullptr;
  double bd = std::numeric_limits<double>::infinity();
  for (const pammick_null_row *r : nearest_sizes(n1, n2, [&](const pammick_null_row &x) {
         return x.kind == kind && x.sided == rs && x.noise == PAMMICK_NOISE_NORMAL && x.sd == 1.0;
       })) {
    const double d =
        directed ? std::fabs(r->seen_skew - seen) : std::fabs(std::fabs(r->seen_skew) - std::fabs(seen));
    if (d < bd) {
      bd = d;
      best = r;
    }
  }
  return best;
}

const pammick_null_row *pammick_nearest_spread_row(int kind, int n1, int n2, double sd, bool *beyond) {
  const pammick_null_row *best = nullptr;
  double bd = std::numeric_limits<double>::infinity();
  for (const pammick_null_row &r : kRows) {
    if (r.kind != kind || r.sided != PAMMICK_2SIDED || r.noise != PAMMICK_NOISE_NORMAL || r.skew != 0.0) continue;
    const double d = size_distance(r, n1, n2) + log_apart(r.seen_sd, sd);
    if (d < bd) {
      bd = d;
      best = &r;
    }
  }
  if (beyond != nullptr)
    *beyond = best != nullptr && (log_apart(best->n1, n1) > kRowReach || log_apart(best->n2, n2) > kRowReach ||
                                  log_apart(best->seen_sd, sd) > kRowReach);
  return best;
}

const pammick_null_row *pammick_nearest_outlier_row(int kind, int n1, int n2, bool in_smaller) {
  const int noise = in_smaller ? PAMMICK_NOISE_OUTLIER_FIRST : PAMMICK_NOISE_OUTLIER_SECOND;
  const std::vector<const pammick_null_row *> rows = nearest_sizes(
      n1, n2, [&](const pammick_null_row &x) { return x.kind == kind && x.sided == PAMMICK_2SIDED && x.noise == noise; });
  return rows.empty() ? nullptr : rows[0];
}

int pammick_warn_skew(const std::string &label, int kind, int n1, int n2, int sided, const pammick_skew &skew) {
  // Skewness that its own sampling noise explains says nothing.
  if (!beyond_noise(skew.mean, skew.error)) return 0;
  // Two-sample rows hold the smaller group first.
  const int a = n2 > 0 && n2 < n1 ? n2 : n1, b = n2 > 0 && n2 < n1 ? n1 : n2;
  const pammick_null_row *row = pammick_nearest_skew_row(kind, sided, a, b, skew.mean);
  if (row == nullptr || pammick_row_holds(*row)) return 0;
  WARNING_message("%s: the values are skewed across subjects (mean skewness %.2f over %d voxels), and sign flips "
                  "assume values symmetric about 0.\n   On null data of skewness %+.2g (%s, %s, 1,000 voxels) "
                  "%.1f%% of the voxels had p < 0.05 and %.1f%% of %d studies a family-wise p < 0.05: read this "
                  "test's p-values as approximate.",
                  label.c_str(), skew.mean, skew.nvox, row->skew, sizes_words(*row).c_str(),
                  sided_words(row->sided), 100.0 * row->per_test, 100.0 * row->fwe, row->studies);
  return 1;
}

int pammick_warn_spread(const std::string &label, int kind, const std::string &nameA, const std::string &nameB,
                        const pammick_spread_blocks &spread, const pammick_outliers &outliers) {
  // Rows hold the smaller group first and its spread over the other's.
  const bool swap = spread.nA > spread.nB;
  const int n1 = swap ? spread.nB : spread.nA, n2 = swap ? spread.nA : spread.nB;
  const bool pooled = kind == PAMMICK_RATES_POOLED;
  if (outliers.group != 0) {
    const bool in_smaller = (outliers.group == 1) != swap || spread.nA == spread.nB;
    const pammick_null_row *row = pammick_nearest_outlier_row(kind, n1, n2, in_smaller);
    if (row == nullptr || pammick_row_holds(*row)) return 0;
    const pammick_null_row *alt = pooled ? pammick_nearest_outlier_row(PAMMICK_RATES_UNPOOLED, n1, n2, in_smaller)
                                         : nullptr;
    const std::string other = alt == nullptr ? std::string()
                                             : " (-unpooled: " + format_number("%.1f%%", 100.0 * alt->per_test) +
                                                   " and " + format_number("%.1f%%", 100.0 * alt->fwe) + ")";
    WARNING_message("%s: subject %d of %s has %.0f times the median subject's variance over the mask (%d such "
                    "subject%s), and the %s test assumes %s.\n   On null data with one subject of 5 times the "
                    "others' spread in the %s group (%s) %.1f%% of the voxels had p < 0.05 and %.1f%% of %d studies "
                    "a family-wise p < 0.05%s.",
                    label.c_str(), outliers.first + 1, outliers.group == 1 ? nameA.c_str() : nameB.c_str(),
                    outliers.ratio, outliers.count, outliers.count == 1 ? "" : "s",
                    pooled ? "pooled two-sample" : "-unpooled",
                    pooled ? "equal spreads" : "values symmetric about the common mean", in_smaller ? "smaller" : "larger",
                    sizes_words(*row).c_str(), 100.0 * row->per_test, 100.0 * row->fwe, row->studies, other.c_str());
    return 1;
  }
  // The blocks whose ratio is beyond their noise and whose nearest row (at
  // the block's ratio, smaller group first) misses the level, on either side.
  const float dof = float(spread.nA + spread.nB - 2);
  const double bound = double(THD_pval_to_stat(float(kBlockLevel), 3, &dof));
  int nmiss = 0, side_blocks[2] = {0, 0}, side_voxels[2] = {0, 0};
  double side_sum[2] = {0.0, 0.0};  // voxel-weighted log variance ratios A/B
  for (const pammick_spread_block &b : spread.blocks) {
    if (!(std::fabs(b.t) > bound)) continue;
    const double ratio = std::exp(0.5 * (swap ? -b.log_ratio : b.log_ratio));
    const pammick_null_row *row = pammick_nearest_spread_row(kind, n1, n2, ratio, nullptr);
    if (row == nullptr || pammick_row_holds(*row)) continue;
    const int side = ratio > 1.0 ? 1 : 0;
    nmiss++;
    side_blocks[side]++;
    side_voxels[side] += b.nvox;
    side_sum[side] += b.nvox * b.log_ratio;
  }
  if (nmiss == 0 || nmiss < sizeable_blocks(int(spread.blocks.size()))) return 0;
  // the side holding more of the missing voxels is quoted
  const int side = side_voxels[1] >= side_voxels[0] ? 1 : 0;
  const double sd_ab = std::exp(0.5 * side_sum[side] / side_voxels[side]);
  const double ratio = swap ? 1.0 / sd_ab : sd_ab;
  bool beyond = false;
  const pammick_null_row *row = pammick_nearest_spread_row(kind, n1, n2, ratio, &beyond);
  if (row == nullptr || pammick_row_holds(*row)) return 0;
  const std::string seen = "standard deviation of " + nameA + " " + format_number("%.2f", sd_ab) + " times that of " +
                           nameB + " in " + std::to_string(side_blocks[side]) + " of " +
                           std::to_string(spread.blocks.size()) + " blocks of neighbouring voxels, " +
                           std::to_string(side_voxels[side]) + " of the mask's " +
                           std::to_string(spread.mask_voxels) + " voxels";
  const std::string design =
      sizes_words(*row) + " whose spreads were " + format_number("%.2g", row->sd) + " and 1" +
      (beyond ? " (the nearest measured design: this run's groups of " + std::to_string(n1) + " and " +
                    std::to_string(n2) + " at a ratio of " + format_number("%.2f", ratio) +
                    " lie beyond the measured ones)"
              : std::string());
  if (pooled) {
    const pammick_null_row *alt = pammick_nearest_spread_row(PAMMICK_RATES_UNPOOLED, n1, n2, ratio, nullptr);
    const std::string other =
        alt == nullptr ? std::string()
                       : " (-unpooled: " + format_number("%.1f%%", 100.0 * alt->per_test) + " and " +
                             format_number("%.1f%%", 100.0 * alt->fwe) + ")";
    WARNING_message("%s: the groups' spreads differ (%s), and the pooled two-sample test assumes equal spreads.\n"
                    "   On null data with %s, %.1f%% of the voxels had p < 0.05 and %.1f%% of %d studies a "
                    "family-wise p < 0.05%s: use -unpooled.",
                    label.c_str(), seen.c_str(), design.c_str(), 100.0 * row->per_test, 100.0 * row->fwe,
                    row->studies, other.c_str());
  } else {
    WARNING_message("%s: the groups' spreads differ (%s).\n   On null data with %s, -unpooled gave p < 0.05 in "
                    "%.1f%% of the voxels and a family-wise p < 0.05 in %.1f%% of %d studies.",
                    label.c_str(), seen.c_str(), design.c_str(), 100.0 * row->per_test, 100.0 * row->fwe,
                    row->studies);
  }
  return 1;
}

int pammick_warn_pair_maps(const pammick_opts &opts, const pammick_test &test, const std::vector<std::string> &pair_map) {
  int npair = 0, ninputs = 0;
  std::string example;
  for (int c : {test.cond_a, test.cond_b}) {
    if (c < 0) continue;
    for (int i = 0; i < opts.counts[c]; i++) {
      const std::string &name = pair_map[size_t(opts.offsets[c] + i)];
      ninputs++;
      if (name.empty()) continue;
      if (npair++ == 0) example = name;
    }
  }
  if (npair < 1) return 0;
  // the measured range, from pure noise to a shared signal
  const pammick_null_row *lo = nullptr, *hi = nullptr;
  for (const pammick_null_row &r : kRows) {
    if (r.kind != PAMMICK_RATES_PAIRMAPS) continue;
    if (lo == nullptr || r.fwe < lo->fwe) lo = &r;
    if (hi == nullptr || r.fwe > hi->fwe) hi = &r;
  }
  auto signal = [](const pammick_null_row *r) {
    return r->sd == 0.0 ? "pure noise"
           : r->sd == 1.0 ? "a shared signal that every subject carries alike"
                          : "a shared signal that subjects carry unevenly";
  };
  const std::string label = opts.stat == PAMMICK_TWOSAMPLE ? "contrast " + test.name : test.name;
  const std::string measured =
      lo == nullptr ? std::string()
                    : "\n   On null data (two groups of " + std::to_string(lo->n1) + " subjects, each group's "
                          "within-group pair maps as one group) a family-wise p < 0.05 came in " +
                          format_number("%.1f%%", 100.0 * lo->fwe) + " (" + signal(lo) + ") to " +
                          format_number("%.1f%%", 100.0 * hi->fwe) + " (" + signal(hi) + ") of the studies.";
  WARNING_message("%s: %d of its %d inputs are Dravik pair maps (%s, ...): every subject sits in several pairs, so "
                  "the maps are no independent samples and the test's p-values do not hold; test pair statistics "
                  "with Dravik itself.%s",
                  label.c_str(), npair, ninputs, example.c_str(), measured.c_str());
  return 1;
}
