#include "programs/Pammick/pammick_zero_counts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/no_data.h"

namespace {

int64_t masked_zeros(const float *x, const uint8_t *mask, int64_t nvox) {
  int64_t z = 0;
  for (int64_t v = 0; v < nvox; v++) z += int64_t((x[v] == 0.0f) & (mask[v] != 0));
  return z;
}

// Sums for a mean and variance.
struct moments {
  int n = 0;
  double s = 0.0, ss = 0.0;
  void add(double x) {
    n++;
    s += x;
    ss += x * x;
  }
  double mean() const { return s / n; }
  double var() const { return std::max(0.0, (ss - s * s / n) / (n - 1)); }
};

// The baseline of a two-sample test's values with data at the voxels where:
// every map's value there but a 0 of a map whose zeros stand out.
double two_sample_baseline(const float *const *maps, const uint8_t *holds, int nmaps,
                           const std::vector<int64_t> &where) {
  double num = 0.0, den = 0.0;
  for (int64_t v : where) {
    moments m;
    for (int i = 0; i < nmaps; i++)
      if (!(holds[i] && maps[i][v] == 0.0f)) m.add(double(maps[i][v]));
    if (m.n < 2) continue;
    const double mean = m.mean(), var = m.var();
    num += mean * mean - var / m.n;
    den += var;
  }
  return den > 0.0 ? std::sqrt(std::max(num, 0.0) / den) : 0.0;
}

// The paired baseline at the voxels where: for each subject at 0 in one
// condition only, the mean of the condition it lacks over the subjects with
// both, against the variance of their differences.
double paired_baseline(const float *const *A, const float *const *B, const uint8_t *holds, int n,
                       const std::vector<int64_t> &where) {
  double num = 0.0, den = 0.0;
  std::vector<int> lacks(static_cast<size_t>(n));  // 0 both, 1 lacks A, 2 lacks B, 3 neither
  for (int64_t v : where) {
    moments a, b, d;
    for (int i = 0; i < n; i++) {
      const bool za = holds[i] && A[i][v] == 0.0f, zb = holds[n + i] && B[i][v] == 0.0f;
      lacks[static_cast<size_t>(i)] = za && zb ? 3 : za ? 1 : zb ? 2 : 0;
      if (za || zb) continue;
      a.add(double(A[i][v]));
      b.add(double(B[i][v]));
      d.add(double(A[i][v]) - double(B[i][v]));
    }
    if (a.n < 2) continue;
    for (int i = 0; i < n; i++) {
      const int l = lacks[static_cast<size_t>(i)];
      if (l != 1 && l != 2) continue;
      const moments &miss = l == 1 ? a : b;
      const double m = miss.mean();
      num += m * m - miss.var() / miss.n;
      den += d.var();
    }
  }
  return den > 0.0 ? std::sqrt(std::max(num, 0.0) / den) : 0.0;
}

}  // namespace

bool pammick_zeros_stand_out(const float *x, const uint8_t *mask, int64_t nvox) {
  thread_local std::vector<float> vals;
  thread_local std::vector<unsigned char> flags;
  vals.clear();
  for (int64_t v = 0; v < nvox; v++)
    if (mask[v] && std::isfinite(x[v])) vals.push_back(x[v]);
  flags.resize(vals.size());
  if (THD_map_no_data(vals.size(), vals.data(), flags.data()) == 0) return false;
  // The zeros hold no data where they stand out of the map's values, or where the map holds nothing but 0.
  for (size_t k = 0; k < vals.size(); k++)
    if (vals[k] == 0.0f) return (flags[k] & (THD_NODATA_ZERO | THD_NODATA_FLAT)) != 0;
  return false;
}

pammick_zero_count pammick_count_zero_subjects(const float *const *A, int na, const float *const *B, int nb,
                                               bool paired, const uint8_t *mask, int64_t nvox) {
  pammick_zero_count z;
  const int nmaps = na + (B != nullptr ? nb : 0);
  std::vector<const float *> maps(A, A + na);
  if (B != nullptr) maps.insert(maps.end(), B, B + nb);
  // Map by map, so that each is read straight through; a map without zeros
  // in the mask is passed over at once.
  std::vector<uint8_t> holds(static_cast<size_t>(nmaps), 0);
  for (int i = 0; i < nmaps; i++) {
    const float *x = maps[static_cast<size_t>(i)];
    if (masked_zeros(x, mask, nvox) > 0 && pammick_zeros_stand_out(x, mask, nvox)) {
      holds[static_cast<size_t>(i)] = 1;
      z.maps++;
    }
  }
  if (z.maps == 0) return z;
  const int parts = paired ? 3 : B != nullptr ? 2 : 1, nsubj = paired ? na : nmaps;
  std::vector<int> held[PAMMICK_ZERO_PARTS];
  for (int p = 0; p < parts; p++) held[p].assign(static_cast<size_t>(nvox), 0);
  for (int i = 0; i < (paired ? na : nmaps); i++) {
    const float *a = holds[static_cast<size_t>(i)] ? maps[static_cast<size_t>(i)] : nullptr;
    const float *b = paired && holds[static_cast<size_t>(na + i)] ? B[i] : nullptr;
    if (a == nullptr && b == nullptr) continue;
    if (!paired) {
      std::vector<int> &h = held[i < na ? 0 : 1];
      for (int64_t v = 0; v < nvox; v++) h[static_cast<size_t>(v)] += int(a[v] == 0.0f);
      continue;
    }
    for (int64_t v = 0; v < nvox; v++) {
      const bool za = a != nullptr && a[v] == 0.0f, zb = b != nullptr && b[v] == 0.0f;
      if (za || zb) held[za && zb ? 2 : za ? 0 : 1][static_cast<size_t>(v)]++;
    }
  }
  std::vector<int64_t> where;
  for (int64_t v = 0; v < nvox; v++) {
    if (!mask[v]) continue;
    int h = 0, with = 0;
    for (int p = 0; p < parts; p++) {
      h += held[p][static_cast<size_t>(v)];
      with += int(held[p][static_cast<size_t>(v)] > 0);
    }
    if (h == 0 || h == nsubj) continue;
    if (where.empty()) z.fewest_any = z.most_any = h;
    z.fewest_any = std::min(z.fewest_any, h);
    z.most_any = std::max(z.most_any, h);
    where.push_back(v);
    z.mixed = z.mixed || with > 1;
    for (int p = 0; p < parts; p++) {
      const int c = held[p][static_cast<size_t>(v)];
      if (c == 0) continue;
      if (z.part_voxels[p]++ == 0) z.fewest[p] = z.most[p] = c;
      z.fewest[p] = std::min(z.fewest[p], c);
      z.most[p] = std::max(z.most[p], c);
    }
  }
  z.voxels = int64_t(where.size());
  if (paired)
    z.base = paired_baseline(A, B, holds.data(), na, where);
  else if (B != nullptr)
    z.base = two_sample_baseline(maps.data(), holds.data(), nmaps, where);
  return z;
}
