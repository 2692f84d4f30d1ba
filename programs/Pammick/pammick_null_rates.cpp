#include "programs/Pammick/pammick_null_rates.h"

#include <cmath>
#include <cstdio>

#include "dataset/statistics.h"
#include "programs/Pammick/pammick_row_choice.h"
#include "runtime/messages.h"

namespace {

std::string format_number(const char *form, double x) {
  char buf[64];
  snprintf(buf, sizeof(buf), form, x);
  return buf;
}

const char *sided_words(int sided) {
  return sided == PAMMICK_1SIDED ? "1sided" : sided == PAMMICK_BISIDED ? "bisided" : "2sided";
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

// The run's sizes where a quote lies beyond the measured designs, between
// before and after; nothing otherwise.
std::string beyond_words(const pammick_row_quote &q, const std::string &ratio, const char *before, const char *after) {
  if (!q.beyond) return std::string();
  return before + pammick_beyond_words(q.n1, q.n2, ratio) + after;
}

// " (-unpooled: 5.1% and 4.5%)" of -unpooled's quote, or nothing.
std::string unpooled_words(const pammick_row_quote &q) {
  if (q.rows.empty()) return std::string();
  return " (-unpooled: " + pammick_quote_per_test(q) + " and " + pammick_quote_fwe(q) + ")";
}

}  // namespace

double pammick_size_distance(int row_n1, int row_n2, int n1, int n2) {
  double d = std::fabs(std::log(double(row_n1)) - std::log(double(n1)));
  if (n2 > 0 && row_n2 > 0) d += std::fabs(std::log(double(row_n2)) - std::log(double(n2)));
  return d;
}

std::string pammick_beyond_words(int n1, int n2, const std::string &more) {
  const std::string sizes =
      n2 > 0 ? "groups of " + std::to_string(n1) + " and " + std::to_string(n2) : std::to_string(n1) + " subjects";
  return "the nearest measured design: this run's " + sizes + more + " lie beyond the measured ones";
}

int pammick_warn_skew(const std::string &label, int kind, int n1, int n2, int sided, const pammick_skew &skew) {
  // Skewness that its own sampling noise explains says nothing.
  if (!beyond_noise(skew.mean, skew.error)) return 0;
  // Two-sample rows hold the smaller group first.
  const int a = n2 > 0 && n2 < n1 ? n2 : n1, b = n2 > 0 && n2 < n1 ? n1 : n2;
  const pammick_row_quote q = pammick_quote_skew(kind, sided, a, b, skew.mean);
  if (q.rows.empty() || pammick_quote_holds(q)) return 0;
  WARNING_message(
      "%s: the values are skewed across subjects (mean skewness %.2f over %d voxels), and sign flips "
      "assume values symmetric about 0.\n   On null data of skewness %+.2g (%s, %s, 1,000 voxels%s) "
      "%s of the voxels had p < 0.05 and %s of %s studies a family-wise p < 0.05: read this "
      "test's p-values as approximate.",
      label.c_str(), skew.mean, skew.nvox, q.level, pammick_quote_sizes(q).c_str(), sided_words(q.rows[0]->sided),
      beyond_words(q, "", "; ", "").c_str(), pammick_quote_per_test(q).c_str(), pammick_quote_fwe(q).c_str(),
      pammick_quote_studies(q).c_str());
  return 1;
}

namespace {

// The warning of an outlying subject, where its rows miss the level.
// Returns 1 when it warned.
int warn_outlier(const std::string &label, int kind, const std::string &nameA, const std::string &nameB,
                 const pammick_spread_blocks &spread, const pammick_outliers &outliers) {
  const bool swap = spread.nA > spread.nB;
  const int n1 = swap ? spread.nB : spread.nA, n2 = swap ? spread.nA : spread.nB;
  const bool pooled = kind == PAMMICK_RATES_POOLED;
  const bool in_smaller = (outliers.group == 1) != swap || spread.nA == spread.nB;
  const pammick_row_quote q = pammick_quote_outlier(kind, n1, n2, in_smaller);
  if (q.rows.empty() || pammick_quote_holds(q)) return 0;
  const std::string other =
      pooled ? unpooled_words(pammick_quote_outlier(PAMMICK_RATES_UNPOOLED, n1, n2, in_smaller)) : std::string();
  // The ratio is of mean squared residuals, each over its voxel's pooled
  // variance, in which the subject's own residual takes part: it reads
  // well below the ratio of the subject's variance to the others'.
  WARNING_message(
      "%s: subject %d of %s has squared residuals %.0f times the median subject's over the mask "
      "(about its group's mean, each over its voxel's pooled variance; %d such subject%s), and the %s "
      "test assumes %s.\n   On null data with one subject of 5 times the others' spread in the %s "
      "group (%s%s) %s of the voxels had p < 0.05 and %s of %s studies a family-wise p < 0.05%s.",
      label.c_str(), outliers.first + 1, outliers.group == 1 ? nameA.c_str() : nameB.c_str(), outliers.ratio,
      outliers.count, outliers.count == 1 ? "" : "s", pooled ? "pooled two-sample" : "-unpooled",
      pooled ? "equal spreads" : "values symmetric about the common mean", in_smaller ? "smaller" : "larger",
      pammick_quote_sizes(q).c_str(), beyond_words(q, "", "; ", "").c_str(), pammick_quote_per_test(q).c_str(),
      pammick_quote_fwe(q).c_str(), pammick_quote_studies(q).c_str(), other.c_str());
  return 1;
}

}  // namespace

int pammick_warn_spread(const std::string &label, int kind, const std::string &nameA, const std::string &nameB,
                        const pammick_spread_blocks &spread, const pammick_outliers &outliers) {
  // Rows hold the smaller group first and its spread over the other's.
  const bool swap = spread.nA > spread.nB;
  const int n1 = swap ? spread.nB : spread.nA, n2 = swap ? spread.nA : spread.nB;
  const bool pooled = kind == PAMMICK_RATES_POOLED;
  // Where the rows of an outlying subject hold, the groups' spreads are
  // judged still: subjects of a group of twice the other's spread can read
  // as outlying ones (under half of their group above 4 times the median).
  if (outliers.group != 0 && warn_outlier(label, kind, nameA, nameB, spread, outliers)) return 1;
  if (spread.blocks.empty() && spread.pieces.nvox == 0) {
    if (!pooled) return 0;
    WARNING_message(
        "%s: the groups' spreads were not judged (the mask has %d voxels, and a judgement needs %d with "
        "a spread), and the pooled two-sample test assumes equal spreads: -unpooled does not.",
        label.c_str(), spread.mask_voxels, pammick_spread_min_voxels());
    return 1;
  }
  // The blocks whose ratio is beyond their noise and whose rows (at the
  // block's ratio, smaller group first) miss the level, on either side;
  // the pieces too small for blocks, judged together, apart.
  const float dof = float(spread.nA + spread.nB - 2);
  const double bound = double(THD_pval_to_stat(float(kBlockLevel), 3, &dof));
  auto misses = [&](const pammick_spread_block &b) {
    if (b.nvox == 0 || !(std::fabs(b.t) > bound)) return false;
    const pammick_row_quote q = pammick_quote_spread(kind, n1, n2, std::exp(0.5 * (swap ? -b.log_ratio : b.log_ratio)));
    return !q.rows.empty() && !pammick_quote_holds(q);
  };
  int nmiss = 0, side_blocks[2] = {0, 0}, side_voxels[2] = {0, 0};
  double side_sum[2] = {0.0, 0.0};  // voxel-weighted log variance ratios A/B
  auto tally = [&](const pammick_spread_block &b, bool block) {
    const int side = (swap ? -b.log_ratio : b.log_ratio) > 0.0 ? 1 : 0;
    side_blocks[side] += int(block);
    side_voxels[side] += b.nvox;
    side_sum[side] += b.nvox * b.log_ratio;
  };
  std::vector<const pammick_spread_block *> missed;
  for (const pammick_spread_block &b : spread.blocks)
    if (misses(b)) missed.push_back(&b);
  nmiss = int(missed.size());
  const bool blocks_miss = nmiss > 0 && nmiss >= sizeable_blocks(int(spread.blocks.size()));
  const bool pieces_miss = misses(spread.pieces);
  if (!blocks_miss && !pieces_miss) {
    // pieces too small to judge beside the judged blocks: say how much of the mask that is
    if (!pooled || spread.piece_voxels == 0 || spread.pieces.nvox > 0) return 0;
    WARNING_message(
        "%s: the groups' spreads were not judged in %d of the mask's %d voxels (pieces too small for blocks of "
        "neighbouring voxels, and a judgement needs %d with a spread), and the pooled two-sample test assumes "
        "equal spreads there: -unpooled does not.",
        label.c_str(), spread.piece_voxels, spread.mask_voxels, pammick_spread_min_voxels());
    return 1;
  }
  if (blocks_miss)
    for (const pammick_spread_block *b : missed) tally(*b, true);
  if (pieces_miss) tally(spread.pieces, false);
  // the side holding more of the missing voxels is quoted
  const int side = side_voxels[1] >= side_voxels[0] ? 1 : 0;
  const double sd_ab = std::exp(0.5 * side_sum[side] / side_voxels[side]);
  const double ratio = swap ? 1.0 / sd_ab : sd_ab;
  const pammick_row_quote q = pammick_quote_spread(kind, n1, n2, ratio);
  if (q.rows.empty() || pammick_quote_holds(q)) return 0;
  const bool pieces_quoted =
      pieces_miss && ((swap ? -spread.pieces.log_ratio : spread.pieces.log_ratio) > 0.0) == (side == 1);
  const std::string blocks_words = std::to_string(side_blocks[side]) + " of " + std::to_string(spread.blocks.size()) +
                                   " blocks of neighbouring voxels";
  const std::string pieces_words = "the pieces of the mask too small for blocks, judged together";
  const std::string where = spread.whole_mask
                                ? " over the whole mask of " + std::to_string(spread.mask_voxels) +
                                      " voxels, too few for blocks of neighbouring voxels"
                                : " in " +
                                      (side_blocks[side] > 0 && pieces_quoted ? blocks_words + " and in " + pieces_words
                                       : pieces_quoted                        ? pieces_words
                                                                              : blocks_words) +
                                      ", " + std::to_string(side_voxels[side]) + " of the mask's " +
                                      std::to_string(spread.mask_voxels) + " voxels";
  const std::string seen =
      "standard deviation of " + nameA + " " + format_number("%.2f", sd_ab) + " times that of " + nameB + where;
  const std::string design = pammick_quote_sizes(q) + " whose spreads were " + format_number("%.2g", q.level) +
                             " and 1" + beyond_words(q, " at a ratio of " + format_number("%.2f", ratio), " (", ")");
  if (pooled) {
    const std::string other = unpooled_words(pammick_quote_spread(PAMMICK_RATES_UNPOOLED, n1, n2, ratio));
    WARNING_message(
        "%s: the groups' spreads differ (%s), and the pooled two-sample test assumes equal spreads.\n"
        "   On null data with %s, %s of the voxels had p < 0.05 and %s of %s studies a "
        "family-wise p < 0.05%s: use -unpooled.",
        label.c_str(), seen.c_str(), design.c_str(), pammick_quote_per_test(q).c_str(), pammick_quote_fwe(q).c_str(),
        pammick_quote_studies(q).c_str(), other.c_str());
  } else {
    WARNING_message(
        "%s: the groups' spreads differ (%s).\n   On null data with %s, -unpooled gave p < 0.05 in "
        "%s of the voxels and a family-wise p < 0.05 in %s of %s studies.",
        label.c_str(), seen.c_str(), design.c_str(), pammick_quote_per_test(q).c_str(), pammick_quote_fwe(q).c_str(),
        pammick_quote_studies(q).c_str());
  }
  return 1;
}

int pammick_warn_pair_maps(const pammick_opts &opts, const pammick_test &test,
                           const std::vector<std::string> &pair_map) {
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
  for (const pammick_null_row &r : pammick_null_rows()) {
    if (r.kind != PAMMICK_RATES_PAIRMAPS) continue;
    if (lo == nullptr || r.fwe < lo->fwe) lo = &r;
    if (hi == nullptr || r.fwe > hi->fwe) hi = &r;
  }
  auto signal = [](const pammick_null_row *r) {
    return r->sd == 0.0   ? "pure noise"
           : r->sd == 1.0 ? "a shared signal that every subject carries alike"
                          : "a shared signal that subjects carry unevenly";
  };
  const std::string label = opts.stat == PAMMICK_TWOSAMPLE ? "contrast " + test.name : test.name;
  const std::string measured =
      lo == nullptr ? std::string()
                    : "\n   On null data (two groups of " + std::to_string(lo->n1) +
                          " subjects, each group's "
                          "within-group pair maps as one group) a family-wise p < 0.05 came in " +
                          format_number("%.1f%%", 100.0 * lo->fwe) + " (" + signal(lo) + ") to " +
                          format_number("%.1f%%", 100.0 * hi->fwe) + " (" + signal(hi) + ") of the studies.";
  WARNING_message(
      "%s: %d of its %d inputs are Dravik pair maps (%s, ...): every subject sits in several pairs, so "
      "the maps are no independent samples and the test's p-values do not hold; test pair statistics "
      "with Dravik itself.%s",
      label.c_str(), npair, ninputs, example.c_str(), measured.c_str());
  return 1;
}
