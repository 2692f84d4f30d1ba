#include "programs/Pammick/pammick_row_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "programs/Pammick/pammick_null_rates.h"
#include "runtime/formatted_text.h"

namespace {

// Measured by bench/pammick_null/run.sh (1,000 independent voxels a study,
// 500 relabelings in random mode): the first designs in two runs with
// other seeds pooled, 2,000 studies a row (1,000 for pair maps); the rows
// at every other group size (parts sizes and pairs) 1,000 studies each.
// kind, sided, n1, n2, sd, skew, noise, seen skewness, seen spread ratio,
// per test, family-wise, studies
const std::vector<pammick_null_row> kRows = {
#include "programs/Pammick/pammick_null_rows.inc"
};

// A row as read at the size pair (a, b): the row's own (n1, n2), or its
// pair swapped (b, a) = (n1, n2) of the row.
struct placed {
  const pammick_null_row *row;
  bool swapped;
  int a, b;
};

// A row's design as read: its ratio (inverted when swapped), its outlier's
// group (1 the first as read, 0 the second) or its nominal skewness.
using level_of = double (*)(const placed &);

double spread_level(const placed &p) { return p.swapped ? 1.0 / p.row->sd : p.row->sd; }
double outlier_level(const placed &p) { return (p.row->noise == PAMMICK_NOISE_OUTLIER_FIRST) != p.swapped ? 1.0 : 0.0; }
double skew_level(const placed &p) { return p.row->skew; }

// The table holds its designs to six figures (a third as 0.333333), so a
// ratio read inverted matches its own to about 1e-6.
bool same_level(double x, double y) { return std::fabs(x - y) <= 1e-5 * std::max(1.0, std::fabs(x)); }

// The rows that keep holds, placed at their sizes and (for two groups) at
// their swapped sizes.
template <typename Keep>
std::vector<placed> place_rows(Keep &&keep) {
  std::vector<placed> out;
  for (const pammick_null_row &r : kRows) {
    if (!keep(r)) continue;
    out.push_back({&r, false, r.n1, r.n2});
    if (r.n2 > 0) out.push_back({&r, true, r.n2, r.n1});
  }
  return out;
}

void sorted_unique(std::vector<int> &v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// The measured values nearest to x either side (lo <= x <= hi), from a
// sorted list; out set where x lies outside the list (both the nearest end).
void bracket(const std::vector<int> &values, int x, int *lo, int *hi, bool *out) {
  if (x <= values.front() || x >= values.back()) {
    *lo = *hi = x <= values.front() ? values.front() : values.back();
    *out = x != *lo;
    return;
  }
  const auto it = std::lower_bound(values.begin(), values.end(), x);
  *hi = *it;
  *lo = *it == x ? x : *(it - 1);
}

// The second sizes measured beside the first size a, nearest either side
// of the run's n2; false where n2 lies outside them.
bool second_sizes(const std::vector<placed> &cands, int a, int n2, int *lo2, int *hi2) {
  std::vector<int> seconds;
  for (const placed &p : cands)
    if (p.a == a) seconds.push_back(p.b);
  sorted_unique(seconds);
  bool out = false;
  bracket(seconds, n2, lo2, hi2, &out);
  return !out;
}

// The measured first sizes either side of the run's n1 (for two groups,
// of those whose second sizes bracket the run's n2: a design measured at
// one size pair alone does not bracket the sizes around it); out where they
// do not bracket it (the nearest is taken).
void first_sizes(const std::vector<placed> &cands, int n1, int n2, int *lo1, int *hi1, bool *out) {
  std::vector<int> firsts;
  for (const placed &p : cands) firsts.push_back(p.a);
  sorted_unique(firsts);
  *out = false;
  if (n2 <= 0) {
    bracket(firsts, n1, lo1, hi1, out);
    return;
  }
  int l2, h2;
  *lo1 = *hi1 = -1;
  int below = -1, above = -1;  // the same, the run's own first size left out
  for (int a : firsts) {
    if (!second_sizes(cands, a, n2, &l2, &h2)) continue;
    if (a <= n1) *lo1 = a;
    if (a < n1) below = a;
    if (a >= n1 && *hi1 < 0) *hi1 = a;
    if (a > n1 && above < 0) above = a;
  }
  // A first size measured with few second sizes (a design of its own
  // beside the regular pairs) can bracket the run more loosely than the
  // first sizes either side of it: the pairs of the narrower box are read.
  auto second_width = [&](int a) {
    return second_sizes(cands, a, n2, &l2, &h2) ? std::log(double(h2) / double(l2)) : 0.0;
  };
  auto width = [&](int a, int b) {
    return a == b ? second_width(a) : std::log(double(b) / double(a)) + 0.5 * (second_width(a) + second_width(b));
  };
  if (*lo1 >= 0 && *lo1 == *hi1 && below >= 0 && above >= 0 && width(below, above) < width(*lo1, *hi1) - 1e-9) {
    *lo1 = below;
    *hi1 = above;
  }
  if (*lo1 < 0 && *hi1 < 0) {
    bracket(firsts, n1, lo1, hi1, out);
    *out = true;
  } else if (*lo1 < 0 || *hi1 < 0) {
    *lo1 = *hi1 = std::max(*lo1, *hi1);
    *out = true;
  }
}

// The corners: the measured size pairs at the first sizes lo1 and hi1
// either side of the run's, the corner nearest to the run first; beyond is
// set where a corner's second sizes do not bracket the run's.  Equal groups
// are read along equal groups: the pairs off the diagonal stand for unequal
// designs, whose rates differ most.
std::vector<std::pair<int, int>> corners_around(const std::vector<placed> &cands, int n1, int n2, int lo1, int hi1,
                                                bool *beyond) {
  std::vector<std::pair<int, int>> corners;
  for (int c1 : {lo1, hi1}) {
    if (c1 == hi1 && hi1 == lo1 && !corners.empty()) break;
    if (n2 <= 0) {
      corners.push_back({c1, 0});
      continue;
    }
    int lo2, hi2;
    *beyond = !second_sizes(cands, c1, n2, &lo2, &hi2) || *beyond;
    corners.push_back({c1, lo2});
    if (hi2 != lo2) corners.push_back({c1, hi2});
  }
  auto measured = [&](int a, int b) {
    return std::any_of(cands.begin(), cands.end(), [&](const placed &p) { return p.a == a && p.b == b; });
  };
  if (n2 > 0 && n1 == n2 && lo1 != hi1 && !*beyond && measured(lo1, lo1) && measured(hi1, hi1))
    corners = {{lo1, lo1}, {hi1, hi1}};
  std::stable_sort(corners.begin(), corners.end(), [&](const auto &x, const auto &y) {
    return pammick_size_distance(x.first, x.second, n1, n2) < pammick_size_distance(y.first, y.second, n1, n2);
  });
  return corners;
}

// The candidates at each corner.
std::vector<std::vector<const placed *>> candidates_at(const std::vector<placed> &cands,
                                                       const std::vector<std::pair<int, int>> &corners, int n2) {
  std::vector<std::vector<const placed *>> at(corners.size());
  for (size_t k = 0; k < corners.size(); k++)
    for (const placed &p : cands)
      if (p.a == corners[k].first && (n2 <= 0 || p.b == corners[k].second)) at[k].push_back(&p);
  return at;
}

bool holds_level(const std::vector<double> &levels, double l) {
  return std::any_of(levels.begin(), levels.end(), [&](double c) { return same_level(c, l); });
}

// The designs every corner holds; where the corners share none, the
// nearest corner's alone (the corners cut to it), and the run lies beyond
// the measured designs.
std::vector<double> common_designs(std::vector<std::pair<int, int>> &corners,
                                   std::vector<std::vector<const placed *>> &at, level_of level, bool *beyond) {
  std::vector<double> common;
  for (const placed *p : at[0]) {
    const double l = level(*p);
    bool everywhere = !holds_level(common, l);
    for (size_t k = 1; k < corners.size() && everywhere; k++)
      everywhere = std::any_of(at[k].begin(), at[k].end(), [&](const placed *t) { return same_level(level(*t), l); });
    if (everywhere) common.push_back(l);
  }
  if (common.empty()) {
    corners.resize(1);
    at.resize(1);
    *beyond = true;
    for (const placed *p : at[0])
      if (!holds_level(common, level(*p))) common.push_back(level(*p));
  }
  return common;
}

// The quote's rows: at each corner the row of the chosen design that rank
// puts first, each row once, and the sizes they span.
template <typename Rank>
void quote_rows(pammick_row_quote &q, const std::vector<std::pair<int, int>> &corners,
                const std::vector<std::vector<const placed *>> &at, level_of level, double chosen, Rank &&rank) {
  q.lo1 = q.lo2 = std::numeric_limits<int>::max();
  for (size_t k = 0; k < corners.size(); k++) {
    const std::pair<int, int> &c = corners[k];
    const placed *best = nullptr;
    for (const placed *p : at[k])
      if (same_level(level(*p), chosen) && (best == nullptr || rank(*p) < rank(*best))) best = p;
    if (best == nullptr) continue;
    if (std::find(q.rows.begin(), q.rows.end(), best->row) == q.rows.end()) {
      q.rows.push_back(best->row);
      q.at.push_back(c);
    }
    q.lo1 = std::min(q.lo1, c.first);
    q.hi1 = std::max(q.hi1, c.first);
    q.lo2 = std::min(q.lo2, c.second);
    q.hi2 = std::max(q.hi2, c.second);
  }
}

// The quote of the candidates at the run's sizes: the corners (the measured
// size pairs either side of the run's), the designs that every corner holds,
// and of them the one pick chooses from the rows at the corner nearest to
// the run; at each corner the row of that design that rank puts first.
template <typename Pick, typename Rank>
pammick_row_quote choose(int n1, int n2, const std::vector<placed> &cands, level_of level, Pick &&pick, Rank &&rank) {
  pammick_row_quote q;
  q.n1 = n1;
  q.n2 = n2;
  if (cands.empty()) return q;
  int lo1 = 0, hi1 = 0;
  first_sizes(cands, n1, n2, &lo1, &hi1, &q.beyond);
  std::vector<std::pair<int, int>> corners = corners_around(cands, n1, n2, lo1, hi1, &q.beyond);
  std::vector<std::vector<const placed *>> at = candidates_at(cands, corners, n2);
  const std::vector<double> common = common_designs(corners, at, level, &q.beyond);
  std::vector<const placed *> nearest;
  for (const placed *p : at[0])
    if (holds_level(common, level(*p))) nearest.push_back(p);
  bool far = false;
  const double chosen = pick(nearest, &far);
  if (std::isnan(chosen)) return pammick_row_quote{};
  q.beyond = q.beyond || far;
  q.level = chosen;
  quote_rows(q, corners, at, level, chosen, rank);
  return q;
}

// A measured row stands for a ratio within this factor of its own; a run
// farther from every row lies beyond them.
const double kRowReach = std::log(1.5) + 1e-9;  // a factor of 1.5 itself is within reach

// The rows of the two-sample tests were measured two-sided.
int row_sided(int kind, int sided) { return kind == PAMMICK_RATES_SIGNFLIP ? sided : PAMMICK_2SIDED; }

// A test of at most this many relabelings has p-values in steps that set its
// rates, so the rates of the sizes either side do not bracket its own.
constexpr double kFewRelabelings = 1000.0;

// The relabelings of the test of a quote's kind at the run's sizes: label
// shuffles of the pooled test, sign flips of every subject otherwise.
double relabelings(int kind, int n1, int n2) {
  if (kind == PAMMICK_RATES_POOLED) {
    double c = 1.0;  // choose(n1 + n2, n1)
    for (int k = 1; k <= n1; k++) c = c * double(n2 + k) / double(k);
    return c;
  }
  return std::ldexp(1.0, std::min(n1 + std::max(n2, 0), 1000));
}

// A quote read from the sizes either side of a run whose own test has few
// relabelings: the nearest measured size alone, the run beyond the measured.
pammick_row_quote few_relabelings(int kind, pammick_row_quote q) {
  if (q.rows.size() < 2 || relabelings(kind, q.n1, q.n2) > kFewRelabelings) return q;
  q.rows.erase(q.rows.begin() + 1, q.rows.end());
  q.at.erase(q.at.begin() + 1, q.at.end());
  q.lo1 = q.hi1 = q.at[0].first;
  q.lo2 = q.hi2 = q.at[0].second;
  q.beyond = true;
  return q;
}

std::string percent(double x) { return ORNU_format_text("%.1f", 100.0 * x); }

// The range of a field over the quote's rows, as formatted.
template <typename Field>
std::string range(const pammick_row_quote &q, Field &&field, std::string (*format)(double), const char *unit) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const pammick_null_row *r : q.rows) {
    lo = std::min(lo, field(*r));
    hi = std::max(hi, field(*r));
  }
  if (q.rows.empty()) return std::string();
  const std::string a = format(lo), b = format(hi);
  return (a == b ? a : a + "-" + b) + unit;
}

std::string whole(double x) { return std::to_string(static_cast<long long>(x)); }

std::string span(int lo, int hi) {
  return lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
}

}  // namespace

const std::vector<pammick_null_row> &pammick_null_rows(void) { return kRows; }

bool pammick_row_holds(const pammick_null_row &row) {
  // A row of 1,000 studies of a test that holds its level reads above 0.06
  // one time in fourteen: within two of its standard errors of 0.05 it
  // holds.
  const double fwe_bound = std::max(0.06, 0.05 + 2.0 * std::sqrt(0.05 * 0.95 / std::max(1, row.studies)));
  return row.per_test <= 0.06 && row.fwe <= fwe_bound;
}

bool pammick_quote_holds(const pammick_row_quote &q) {
  return std::all_of(q.rows.begin(), q.rows.end(), [](const pammick_null_row *r) { return pammick_row_holds(*r); });
}

pammick_row_quote pammick_quote_skew(int kind, int sided, int n1, int n2, double seen) {
  const int rs = row_sided(kind, sided);
  // A two-sided test's rates do not depend on the direction of the skew.
  const bool directed = rs == PAMMICK_1SIDED;
  auto apart = [&](const placed &p) {
    return directed ? std::fabs(p.row->seen_skew - seen) : std::fabs(std::fabs(p.row->seen_skew) - std::fabs(seen));
  };
  const std::vector<placed> cands = place_rows([&](const pammick_null_row &x) {
    return x.kind == kind && x.sided == rs && x.noise == PAMMICK_NOISE_NORMAL && x.sd == 1.0 && (x.n2 > 0) == (n2 > 0);
  });
  return few_relabelings(kind, choose(
                                   n1, n2, cands, skew_level,
                                   [&](const std::vector<const placed *> &here, bool *) {
                                     const placed *best = nullptr;
                                     for (const placed *p : here)
                                       if (best == nullptr || apart(*p) < apart(*best)) best = p;
                                     return best == nullptr ? std::nan("") : best->row->skew;
                                   },
                                   apart));
}

pammick_row_quote pammick_quote_spread(int kind, int n1, int n2, double sd) {
  const std::vector<placed> cands = place_rows([&](const pammick_null_row &x) {
    return x.kind == kind && x.sided == PAMMICK_2SIDED && x.noise == PAMMICK_NOISE_NORMAL && x.skew == 0.0 && x.n2 > 0;
  });
  auto apart = [&](double l) { return std::fabs(std::log(l) - std::log(sd)); };
  // a ratio is read against designs on its own side of 1 (the first group
  // the more spread, or the less)
  auto same_side = [&](double l) { return same_level(l, 1.0) || (l > 1.0) == (sd > 1.0); };
  pammick_row_quote q = choose(
      n1, n2, cands, spread_level,
      [&](const std::vector<const placed *> &here, bool *far) {
        double best = std::nan("");
        for (const placed *p : here)
          if (same_side(spread_level(*p)) && (std::isnan(best) || apart(spread_level(*p)) < apart(best)))
            best = spread_level(*p);
        *far = !std::isnan(best) && apart(best) > kRowReach;
        return best;
      },
      [&](const placed &p) { return -p.row->studies; });
  // The larger group the more spread, at sizes where the table holds no
  // such design (the test errs on the safe side there): no row stands for it.
  if (!q.rows.empty() && same_level(q.level, 1.0) && sd < 1.0 && apart(1.0) > kRowReach) return pammick_row_quote{};
  return few_relabelings(kind, q);
}

pammick_row_quote pammick_quote_outlier(int kind, int n1, int n2, bool in_first) {
  const std::vector<placed> cands = place_rows([&](const pammick_null_row &x) {
    return x.kind == kind && x.sided == PAMMICK_2SIDED &&
           (x.noise == PAMMICK_NOISE_OUTLIER_FIRST || x.noise == PAMMICK_NOISE_OUTLIER_SECOND) && x.n2 > 0;
  });
  const double want = in_first ? 1.0 : 0.0;
  return few_relabelings(kind, choose(
                                   n1, n2, cands, outlier_level,
                                   [&](const std::vector<const placed *> &here, bool *) {
                                     for (const placed *p : here)
                                       if (same_level(outlier_level(*p), want)) return want;
                                     return std::nan("");
                                   },
                                   [&](const placed &p) { return -p.row->studies; }));
}

std::string pammick_quote_sizes(const pammick_row_quote &q) {
  if (q.rows.empty()) return std::string();
  const bool between = !q.beyond && (q.lo1 != q.hi1 || q.lo2 != q.hi2);
  if (q.n2 <= 0)
    return between ? std::to_string(q.lo1) + " and " + std::to_string(q.hi1) + " subjects (either side of this run's " +
                         std::to_string(q.n1) + ")"
                   : span(q.lo1, q.hi1) + " subjects";
  const std::string around =
      between ? " (around this run's " + std::to_string(q.n1) + " and " + std::to_string(q.n2) + ")" : std::string();
  const bool diagonal = std::all_of(q.at.begin(), q.at.end(), [](const auto &c) { return c.first == c.second; });
  if (between && diagonal)
    return "equal groups of " + std::to_string(q.lo1) + " and of " + std::to_string(q.hi1) + around;
  return "groups of " + span(q.lo1, q.hi1) + " and " + span(q.lo2, q.hi2) + around;
}

std::string pammick_quote_per_test(const pammick_row_quote &q) {
  return range(
      q, [](const pammick_null_row &r) { return r.per_test; }, percent, "%");
}

std::string pammick_quote_fwe(const pammick_row_quote &q) {
  return range(
      q, [](const pammick_null_row &r) { return r.fwe; }, percent, "%");
}

std::string pammick_quote_studies(const pammick_row_quote &q) {
  return range(
      q, [](const pammick_null_row &r) { return double(r.studies); }, whole, "");
}
