#include "image/integer_list_union.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace {

// Values a, a + s, ..., b (a <= b, b - a a multiple of s).
struct progression {
  int64_t a, b, s;
};

int64_t floor_div(int64_t x, int64_t s) { return x >= 0 ? x / s : -((-x + s - 1) / s); }

// p's values within [lo, hi], or false when it has none there.
bool clip(const progression &p, int64_t lo, int64_t hi, progression *out) {
  const int64_t a = lo <= p.a ? p.a : p.a + (floor_div(lo - p.a - 1, p.s) + 1) * p.s;
  const int64_t b = hi >= p.b ? p.b : p.a + floor_div(hi - p.a, p.s) * p.s;
  if (a > b) return false;
  *out = {a, b, p.s};
  return true;
}

// The runs' values >= lo as increasing progressions: the runs of step 1
// (and single values) merged into disjoint ranges, the others with the
// parts those ranges cover taken out and runs of one step and one residue
// merged, so that long overlaps cost no walk value by value.
std::vector<progression> normalised(const std::vector<THD_intlist_run> &runs, int64_t lo) {
  std::vector<progression> units, stepped;
  for (const THD_intlist_run &r : runs) {
    const int64_t s = r.step > 0 ? r.step : -int64_t(r.step);
    const progression p = r.step > 0 ? progression{r.bot, r.top, s} : progression{r.top, r.bot, s};
    progression c;
    if (!clip(p, lo, std::numeric_limits<int64_t>::max(), &c)) continue;
    if (c.a == c.b) c.s = 1;
    (c.s == 1 ? units : stepped).push_back(c);
  }
  std::sort(units.begin(), units.end(), [](const progression &x, const progression &y) { return x.a < y.a; });
  std::vector<progression> merged;
  for (const progression &u : units) {
    if (!merged.empty() && u.a <= merged.back().b + 1) merged.back().b = std::max(merged.back().b, u.b);
    else merged.push_back(u);
  }
  std::vector<progression> pieces;
  for (const progression &p : stepped) {
    // The gaps between the merged ranges that meet p.
    auto it = std::lower_bound(merged.begin(), merged.end(), p.a,
                               [](const progression &u, int64_t v) { return u.b < v; });
    int64_t from = p.a;
    for (; from <= p.b; ++it) {
      const int64_t to = it == merged.end() ? p.b : std::min(p.b, it->a - 1);
      progression c;
      if (from <= to && clip(p, from, to, &c)) pieces.push_back(c);
      if (it == merged.end()) break;
      from = it->b + 1;
    }
  }
  std::sort(pieces.begin(), pieces.end(), [](const progression &x, const progression &y) {
    const int64_t rx = ((x.a % x.s) + x.s) % x.s, ry = ((y.a % y.s) + y.s) % y.s;
    return x.s != y.s ? x.s < y.s : rx != ry ? rx < ry : x.a < y.a;
  });
  std::vector<progression> out = merged;
  const size_t first_piece = out.size();
  for (const progression &p : pieces) {
    if (out.size() > first_piece) {
      progression &q = out.back();
      if (q.s == p.s && (p.a - q.a) % p.s == 0 && p.a <= q.b + p.s) {
        q.b = std::max(q.b, p.b);
        continue;
      }
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace

void THD_intlist_runs_walk(const std::vector<THD_intlist_run> &runs, int64_t lo,
                           const std::function<bool(const THD_intlist_stretch &)> &take) {
  const std::vector<progression> all = normalised(runs, lo);
  // The progressions by their next value; a stretch runs from the smallest
  // one up to the next value of any other.
  auto later = [](const progression &x, const progression &y) { return x.a > y.a; };
  std::priority_queue<progression, std::vector<progression>, decltype(later)> next(later, all);
  auto again = [&next](progression p) {
    if (p.a <= p.b) next.push(p);
  };
  while (!next.empty()) {
    progression p = next.top();
    next.pop();
    if (!next.empty() && next.top().a == p.a) {
      const int64_t v = p.a;
      if (!take({v, 1, 1})) return;
      p.a += p.s;
      again(p);
      while (!next.empty() && next.top().a == v) {
        progression q = next.top();
        next.pop();
        q.a += q.s;
        again(q);
      }
      continue;
    }
    const int64_t end = next.empty() ? p.b : std::min(p.b, next.top().a - 1);
    const int64_t count = (end - p.a) / p.s + 1;
    if (!take({p.a, count, p.s})) return;
    p.a += count * p.s;
    again(p);
  }
}
