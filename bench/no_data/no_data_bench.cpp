// How the no-data rule (analysis/no_data.h) judges data drawn to look like
// real scans, both ways:
//   alarms   data without any gap (int16 series at baselines 30-1000, with
//            and without a ceiling, very low intensity, coarsely quantised
//            drifting data, floats rounded to 0.1, 15-300 points; integer
//            and rounded betas; maps of count differences): the share of
//            series, patterns or maps in which the rule flags any value
//            (false alarms), with its standard error, or a 95% upper bound
//            of 3 / count where none was flagged;
//   found    the same kinds of data holding the gaps users meet (zero
//            frames, a zero stretch of a short or low-intensity series, a
//            recording padded with zeros or its last value, a condition
//            zero at part of a region, a map's voxels outside the
//            subject's mask): the share of items in which every value of
//            the gap was flagged, and of items in which a value outside
//            the gap was.
// Every cell prints its seed; items are drawn from SplitMix64 streams of
// (seed, item), so a cell's figures do not depend on the thread count.
// Usage: bench_no_data [alarms|found|all] [ITEMS] [THREADS] [SEED]
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/no_data.h"

namespace {

struct rng {
  uint64_t st;
  rng(uint64_t seed, uint64_t item) : st(seed * 0x9e3779b97f4a7c15ULL ^ (item + 0x632be59bd9b4e019ULL)) { next(); }
  uint64_t next() {
    uint64_t z = (st += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double uniform() { return (double(next() >> 11) + 0.5) / 9007199254740992.0; }
  double normal() {
    if (have) return have = false, spare;
    const double r = std::sqrt(-2.0 * std::log(uniform())), a = 6.283185307179586 * uniform();
    spare = r * std::sin(a), have = true;
    return r * std::cos(a);
  }
  int poisson(double mu) {
    int k = 0;
    for (double p = uniform(), e = std::exp(-mu); p > e; p *= uniform()) k++;
    return k;
  }
  int below(int n) { return int(uniform() * n); }
  double spare = 0.0;
  bool have = false;
};

// A series of T points: base + drift + sd * AR(1) noise, rounded to step
// (0: float), clipped to [lo, hi].
struct series_kind {
  double base, sd, rho, step, lo = -32768, hi = 32767;
  double drift = 0.0;     // a linear drift over the series, in units
  double wave = 0.0;      // a slow sine of this amplitude, one period over the series
  double walk = 0.0;      // a random walk of this step s.d.
  double gain_sd = 0.0;   // a shared signal (unit AR(1) at rho) of this s.d. added: not used in alarms
};

void draw_series(rng &g, const series_kind &k, int T, float *x) {
  double e = g.normal(), w = 0.0;
  const double phase = 6.283185307179586 * g.uniform();
  for (int t = 0; t < T; t++) {
    if (t > 0) e = k.rho * e + std::sqrt(1.0 - k.rho * k.rho) * g.normal();
    w += k.walk * g.normal();
    double v = k.base + k.sd * e + k.drift * (double(t) / std::max(T - 1, 1) - 0.5) +
               k.wave * std::sin(6.283185307179586 * t / T + phase) + w;
    if (k.step > 0.0) v = std::nearbyint(v / k.step) * k.step;
    x[t] = float(std::clamp(v, k.lo, k.hi));
  }
}

// One cell's tally: items judged, items with any flag, items where the gap
// was found whole, items with a flag outside the gap.
struct tally {
  std::atomic<long long> items{0}, flagged{0}, found{0}, beyond{0};
};

// Runs fn(item, tally) for items 0..n-1 over threads.
void over_items(long long n, int threads, const std::function<void(long long, tally &)> &fn, tally &t) {
  std::atomic<long long> next{0};
  std::vector<std::thread> pool;
  for (int k = 0; k < threads; k++)
    pool.emplace_back([&] {
      for (long long i = next.fetch_add(64); i < n; i = next.fetch_add(64))
        for (long long j = i; j < std::min(n, i + 64); j++) fn(j, t);
    });
  for (auto &th : pool) th.join();
}

void print_rate(const char *what, const char *unit, long long n, long long hits, uint64_t seed) {
  if (hits == 0) {
    std::printf("%-70s %9lld %s: none flagged (95%% bound %.1e) [seed %llu]\n", what, n, unit, 3.0 / double(n),
                (unsigned long long)seed);
    return;
  }
  const double p = double(hits) / double(n), se = std::sqrt(p * (1.0 - p) / double(n));
  std::printf("%-70s %9lld %s: %lld flagged, %.2e (se %.1e) [seed %llu]\n", what, n, unit, hits, p, se,
              (unsigned long long)seed);
}

void print_found(const char *what, long long n, long long found, long long beyond, uint64_t seed) {
  const double p = double(found) / double(n), se = std::sqrt(std::max(p * (1.0 - p), 0.25 / n) / double(n));
  std::printf("%-70s %9lld items: gap found whole in %.4f (se %.4f), a value beyond it flagged in %.4f [seed %llu]\n",
              what, n, p, se, double(beyond) / double(n), (unsigned long long)seed);
}

// Series without gaps: the share with any value flagged ZERO or STRETCH
// (false alarms); series whose values are all equal (FLAT) are counted
// apart: without variance they take part in no correlation, whatever the
// rule says.
void series_alarms(const char *what, const series_kind &k, int T, long long n, int threads, uint64_t seed) {
  tally t;
  over_items(
      n, threads,
      [&](long long item, tally &tl) {
        rng g(seed, uint64_t(item));
        thread_local std::vector<float> x;
        thread_local std::vector<unsigned char> f;
        x.resize(size_t(T));
        f.resize(size_t(T));
        draw_series(g, k, T, x.data());
        tl.items++;
        if (!THD_values_may_lack_data(size_t(T), x.data()) || THD_series_no_data_kinds(size_t(T), x.data(), f.data()) == 0)
          return;
        if (f[0] & THD_NODATA_FLAT) {
          tl.beyond++;
          return;
        }
        if (std::getenv("NO_DATA_SHOW") != nullptr && tl.flagged < 3) {
          int a = 0, b = T;
          std::string line = "#   ";
          for (int i = 0; i < T; i++)
            if (f[size_t(i)]) {
              a = std::max(0, i - 12);
              break;
            }
          for (int i = T - 1; i >= 0; i--)
            if (f[size_t(i)]) {
              b = std::min(T, i + 12);
              break;
            }
          for (int i = a; i < b; i++) line += std::to_string(int(x[size_t(i)])) + (f[size_t(i)] ? "*" : "") + " ";
          std::printf("%s\n", line.c_str());
        }
        tl.flagged++;
      },
      t);
  print_rate(what, "series", t.items, t.flagged, seed);
  if (t.beyond > 0)
    std::printf("%-70s %9s         %lld series without variance (all values equal)\n", "", "", (long long)t.beyond);
}

// Series with a gap set by gap(g, x, flags_wanted): the share found whole.
void series_found(const char *what, const series_kind &k, int T, long long n, int threads, uint64_t seed,
                  const std::function<void(rng &, std::vector<float> &, std::vector<unsigned char> &)> &gap) {
  tally t;
  over_items(
      n, threads,
      [&](long long item, tally &tl) {
        rng g(seed, uint64_t(item));
        thread_local std::vector<float> x;
        thread_local std::vector<unsigned char> want, got;
        x.resize(size_t(T));
        want.assign(size_t(T), 0);
        got.resize(size_t(T));
        draw_series(g, k, T, x.data());
        gap(g, x, want);
        THD_series_no_data_kinds(size_t(T), x.data(), got.data());
        bool whole = true, beyond = false;
        for (int i = 0; i < T; i++) {
          whole = whole && (!want[size_t(i)] || got[size_t(i)]);
          beyond = beyond || (!want[size_t(i)] && got[size_t(i)]);
        }
        tl.items++;
        tl.found += whole;
        tl.beyond += beyond;
      },
      t);
  print_found(what, t.items, t.found, t.beyond, seed);
}

// A block of len values set to v (NaN: the series' last value before it) at a start drawn in [a, b].
std::function<void(rng &, std::vector<float> &, std::vector<unsigned char> &)> block(int len, float v, int a = -1,
                                                                                      int b = -1) {
  return [=](rng &g, std::vector<float> &x, std::vector<unsigned char> &want) {
    const int T = int(x.size());
    const int lo = a < 0 ? 0 : a, hi = b < 0 ? T - len : b;
    const int s = lo + g.below(hi - lo + 1);
    const float fill = std::isnan(v) ? x[size_t(std::max(s - 1, 0))] : v;
    for (int t = s; t < s + len; t++) x[size_t(t)] = fill, want[size_t(t)] = 1;
    if (std::isnan(v) && s > 0) want[size_t(s - 1)] = 1;  // the last real value cannot be told from its copies
  };
}

// count single zero frames at distinct points.
std::function<void(rng &, std::vector<float> &, std::vector<unsigned char> &)> frames(int count, int burst) {
  return [=](rng &g, std::vector<float> &x, std::vector<unsigned char> &want) {
    const int T = int(x.size());
    for (int c = 0; c < count; c++) {
      const int s = g.below(T - burst + 1);
      for (int t = s; t < s + burst; t++) x[size_t(t)] = 0.0f, want[size_t(t)] = 1;
    }
  };
}

// K conditions x p voxels of one subject: each condition's pattern a
// shared pattern plus noise (sd), scaled, rounded to step (0: float).
void draw_patterns(rng &g, int K, int p, double sd, double step, float *out) {
  std::vector<double> shared((size_t)p);
  for (double &v : shared) v = g.normal();
  for (int k = 0; k < K; k++) {
    const double effect = 0.5 * g.normal();
    for (int j = 0; j < p; j++) {
      double v = effect + shared[size_t(j)] + sd * g.normal();
      if (step > 0.0) v = std::nearbyint(v / step) * step;
      out[size_t(k) * p + j] = float(v);
    }
  }
}

void pattern_alarms(const char *what, int K, int p, double sd, double step, long long n, int threads, uint64_t seed) {
  tally t;
  over_items(
      n, threads,
      [&](long long item, tally &tl) {
        rng g(seed, uint64_t(item));
        thread_local std::vector<float> x;
        x.resize(size_t(K) * p);
        draw_patterns(g, K, p, sd, step, x.data());
        tl.items++;
        tl.flagged += THD_patterns_no_data(size_t(K), size_t(p), x.data(), nullptr) > 0;
      },
      t);
  print_rate(what, "patterns", t.items, t.flagged, seed);
}

// Condition 0 zero at a share of the voxels.
void pattern_found(const char *what, int K, int p, double sd, double step, double share, long long n, int threads,
                   uint64_t seed) {
  tally t;
  over_items(
      n, threads,
      [&](long long item, tally &tl) {
        rng g(seed, uint64_t(item));
        thread_local std::vector<float> x;
        thread_local std::vector<unsigned char> want, got;
        x.resize(size_t(K) * p);
        want.assign(x.size(), 0);
        got.resize(x.size());
        draw_patterns(g, K, p, sd, step, x.data());
        const int nz = std::max(1, int(std::lround(share * p)));
        std::vector<int> order((size_t)p);
        for (int j = 0; j < p; j++) order[size_t(j)] = j;
        for (int j = 0; j < nz; j++) std::swap(order[size_t(j)], order[size_t(j + g.below(p - j))]);
        for (int j = 0; j < nz; j++) x[size_t(order[size_t(j)])] = 0.0f, want[size_t(order[size_t(j)])] = 1;
        THD_patterns_no_data(size_t(K), size_t(p), x.data(), got.data());
        bool whole = true, beyond = false;
        for (size_t i = 0; i < x.size(); i++) {
          whole = whole && (!want[i] || got[i]);
          beyond = beyond || (!want[i] && got[i]);
        }
        tl.items++;
        tl.found += whole;
        tl.beyond += beyond;
      },
      t);
  print_found(what, t.items, t.found, t.beyond, seed);
}

// A map of V voxels: count differences of mean mu (Poisson - Poisson), or
// float statistics (mu < 0); with `outside` voxels zero (outside the mask).
void map_cell(const char *what, double mu, int V, int outside, long long n, int threads, uint64_t seed,
              double step = 0.0) {
  tally t;
  over_items(
      n, threads,
      [&](long long item, tally &tl) {
        rng g(seed, uint64_t(item));
        thread_local std::vector<float> x;
        x.resize(size_t(V));
        for (float &v : x) v = mu < 0 ? float(g.normal() + 0.3) : float(g.poisson(mu) - g.poisson(mu));
        if (step > 0.0)
          for (float &v : x) v = float(std::nearbyint(double(v) / step) * step);
        for (int j = 0; j < outside; j++) x[size_t(j)] = 0.0f;
        thread_local std::vector<unsigned char> got;
        got.resize(size_t(V));
        const size_t k = THD_map_no_data(size_t(V), x.data(), got.data());
        bool whole = true;
        for (int j = 0; j < outside; j++) whole = whole && got[size_t(j)];
        tl.items++;
        tl.flagged += k > 0;
        tl.found += whole;
      },
      t);
  if (outside > 0) print_found(what, t.items, t.found, 0, seed);
  else print_rate(what, "maps", t.items, t.flagged, seed);
}

void alarms(long long n, int threads, uint64_t seed) {
  std::printf("# false alarms: data without gaps (any value flagged)\n");
  struct cell {
    const char *what;
    series_kind k;
    int T;
  };
  const double inf = 1e30;
  const std::vector<cell> cells = {
      {"int16 base 30 sd 1 rho 0.5", {30, 1, 0.5, 1}, 150},
      {"int16 base 30 sd 1 rho 0.9", {30, 1, 0.9, 1}, 300},
      {"int16 base 30 sd 5 rho 0.5", {30, 5, 0.5, 1}, 150},
      {"int16 base 30 sd 20 rho 0.9 (reaches 0)", {30, 20, 0.9, 1}, 300},
      {"int16 base 100 sd 3 rho 0.5", {100, 3, 0.5, 1}, 150},
      {"int16 base 500 sd 10 rho 0.5", {500, 10, 0.5, 1}, 300},
      {"int16 base 1000 sd 20 rho 0.9", {1000, 20, 0.9, 1}, 300},
      {"int16 base 1000 sd 5 rho 0.5", {1000, 5, 0.5, 1}, 150},
      {"int16 base 1000 sd 20 ceiling base+1sd", {1000, 20, 0.5, 1, -32768, 1020}, 300},
      {"int16 base 1000 sd 20 rho 0.9 ceiling base+1sd", {1000, 20, 0.9, 1, -32768, 1020}, 300},
      {"int16 base 1000 sd 20 ceiling base+2sd", {1000, 20, 0.5, 1, -32768, 1040}, 150},
      {"int16 base 500 sd 10 rho 0.9 ceiling base", {500, 10, 0.9, 1, -32768, 500}, 300},
      {"int16 base 30 sd 3 ceiling base+1sd", {30, 3, 0.5, 1, -32768, 33}, 150},
      {"int16 very low: base 3 sd 2, floor 0", {3, 2, 0.5, 1, 0, inf}, 150},
      {"int16 very low: base 8 sd 3 rho 0.9, floor 0", {8, 3, 0.9, 1, 0, inf}, 300},
      {"int16 very low: base 30 sd 0.5", {30, 0.5, 0.5, 1}, 150},
      {"int16 15 points base 50 sd 1", {50, 1, 0.5, 1}, 15},
      {"int16 15 points base 30 sd 0.5", {30, 0.5, 0.5, 1}, 15},
      {"int16 15 points base 500 sd 10", {500, 10, 0.5, 1}, 15},
      {"int16 40 points base 30 sd 1 rho 0.9", {30, 1, 0.9, 1}, 40},
      {"float 15 points base 50 sd 1", {50, 1, 0.5, 0}, 15},
      {"float rounded 0.1 base 0 sd 1", {0, 1, 0.5, 0.1}, 150},
      {"float rounded 0.1 base 5 sd 0.2", {5, 0.2, 0.5, 0.1}, 300},
      {"float rounded 0.1 base 100 sd 0.1 rho 0.9", {100, 0.1, 0.9, 0.1}, 300},
      {"float rounded 0.01 base 0 sd 0.05 rho 0.9", {0, 0.05, 0.9, 0.01}, 300},
      {"quantised drift: step 1, sd 0.3, drift 6", [] { series_kind k{100, 0.3, 0.5, 1}; k.drift = 6; return k; }(), 300},
      {"quantised drift: step 1, sd 0.2, wave 3", [] { series_kind k{100, 0.2, 0.5, 1}; k.wave = 3; return k; }(), 300},
      {"quantised drift: step 1, sd 0.5 rho 0.9, walk 0.1", [] { series_kind k{100, 0.5, 0.9, 1}; k.walk = 0.1; return k; }(), 300},
      {"quantised drift: step 1, sd 0.3, drift 2, 15 points", [] { series_kind k{100, 0.3, 0.5, 1}; k.drift = 2; return k; }(), 15},
      {"quantised drift: step 0.5, sd 0.4, wave 4, 150 points", [] { series_kind k{20, 0.4, 0.5, 0.5}; k.wave = 4; return k; }(), 150},
  };
  for (const cell &c : cells) series_alarms(c.what, c.k, c.T, n, threads, seed);
  for (int p : {3, 5, 20}) {
    char what[96];
    std::snprintf(what, sizeof what, "integer betas, 6 conditions x %d voxels, noise sd 1", p);
    pattern_alarms(what, 6, p, 1.0, 1.0, n, threads, seed);
    std::snprintf(what, sizeof what, "betas rounded to 0.1, 6 conditions x %d voxels, noise sd 0.3", p);
    pattern_alarms(what, 6, p, 0.3, 0.1, n, threads, seed);
    std::snprintf(what, sizeof what, "integer betas, 12 conditions x %d voxels, noise sd 0.5", p);
    pattern_alarms(what, 12, p, 0.5, 1.0, n, threads, seed);
  }
  pattern_alarms("float betas, 6 conditions x 5 voxels", 6, 5, 1.0, 0.0, n, threads, seed);
  for (double mu : {0.3, 1.0, 3.0}) {
    char what[96];
    std::snprintf(what, sizeof what, "map of count differences, mean %.1f, 5000 voxels", mu);
    map_cell(what, mu, 5000, 0, std::max<long long>(n / 100, 1000), threads, seed);
  }
  map_cell("map of float statistics rounded to 0.01, 5000 voxels", -1.0, 5000, 0, std::max<long long>(n / 100, 1000),
           threads, seed, 0.01);
}

void found(long long n, int threads, uint64_t seed) {
  std::printf("# found: data holding gaps (every value of the gap flagged)\n");
  const float nan = NAN;
  const series_kind f100{100, 5, 0.5, 0}, i100{100, 5, 0.5, 1}, i1000{1000, 10, 0.5, 1}, f50{50, 1, 0.5, 0},
      i50{50, 1, 0.5, 1}, i30{30, 1, 0.5, 1}, i800{800, 10, 0.5, 1}, f0{0, 1, 0.5, 0};
  series_found("float base 100: 1 zero frame of 100", f100, 100, n, threads, seed, frames(1, 1));
  series_found("int16 base 100 sd 5: 1 zero frame of 100", i100, 100, n, threads, seed, frames(1, 1));
  series_found("int16 base 100 sd 5: 2 single zero frames of 100", i100, 100, n, threads, seed, frames(2, 1));
  series_found("int16 base 1000 sd 10: 1 zero frame of 100", i1000, 100, n, threads, seed, frames(1, 1));
  series_found("int16 base 100 sd 5: 4 bursts of 3 zero frames of 100", i100, 100, n, threads, seed, frames(4, 3));
  series_found("int16 base 100 sd 5: 8 single zero frames of 100", i100, 100, n, threads, seed, frames(8, 1));
  series_found("float base 0 (demeaned): 3 zero frames of 100", f0, 100, n, threads, seed, frames(1, 3));
  series_found("float base 50: 5 of 15 points zero", f50, 15, n, threads, seed, block(5, 0.0f));
  series_found("int16 base 50 sd 1: 5 of 15 points zero", i50, 15, n, threads, seed, block(5, 0.0f));
  series_found("int16 base 30 sd 1: 20 zeros of 150", i30, 150, n, threads, seed, block(20, 0.0f));
  series_found("int16 base 50 sd 1: 15 zeros of 40", i50, 40, n, threads, seed, block(15, 0.0f));
  series_found("float base 50: 20 of 60 frames zero", f50, 60, n, threads, seed, block(20, 0.0f));
  series_found("int16 base 800 sd 10: last 40 of 200 zero", i800, 200, n, threads, seed, block(40, 0.0f, 160, 160));
  series_found("int16 base 800 sd 10: last 40 of 200 its last value", i800, 200, n, threads, seed,
               block(40, nan, 160, 160));
  series_found("float base 50: last 10 of 40 its last value", f50, 40, n, threads, seed, block(10, nan, 30, 30));
  series_found("int16 base 800 sd 10: last 10 of 40 its last value", i800, 40, n, threads, seed, block(10, nan, 30, 30));
  for (int p : {5, 10, 36}) {
    char what[96];
    std::snprintf(what, sizeof what, "float betas, 12 conditions x %d voxels: condition 0 zero at 70%%", p);
    pattern_found(what, 12, p, 1.0, 0.0, 0.7, n, threads, seed);
    std::snprintf(what, sizeof what, "integer betas, 6 conditions x %d voxels: condition 0 zero at 70%%", p);
    pattern_found(what, 6, p, 1.0, 1.0, 0.7, n, threads, seed);
  }
  map_cell("float map of 5000 voxels, 200 outside the subject's mask (zero)", -1.0, 5000, 200,
           std::max<long long>(n / 100, 1000), threads, seed);
  map_cell("map rounded to 0.01 of 5000 voxels, 200 outside the subject's mask (zero)", -1.0, 5000, 200,
           std::max<long long>(n / 100, 1000), threads, seed, 0.01);
}

}  // namespace

int main(int argc, char **argv) {
  const std::string mode = argc > 1 ? argv[1] : "all";
  const long long n = argc > 2 ? std::atoll(argv[2]) : 200000;
  const int threads = argc > 3 ? std::atoi(argv[3]) : 4;
  const uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 16501;
  if (mode == "alarms" || mode == "all") alarms(n, threads, seed);
  if (mode == "found" || mode == "all") found(std::max<long long>(n / 20, 2000), threads, seed + 1);
  return 0;
}
