#include "programs/Dravik/dravik_pair_se.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

double fisher(double r) { return std::atanh(std::clamp(r, -0.999999, 0.999999)); }

// Index of the pair a < b in the row order of the upper triangle.
size_t pair_index(int n, int a, int b) { return size_t(a) * n - size_t(a) * (a + 1) / 2 + size_t(b - a - 1); }

// The jackknife of the pairs' mean z over the list's positions (those of a
// subject share one leave-out); rows[t]: the copies-weighted z sum of the
// distinct subject t's pairs.
bool mean_jackknife(const isc_pair_se_work &w, double m, double P, double total, double *se) {
  const size_t k = w.subj.size();
  auto left_out = [&](size_t t) { return (total - w.rows[t]) / (P - (m - w.copies[size_t(w.subj[t])])); };
  double sum = 0.0, ss = 0.0;
  for (size_t t = 0; t < k; t++) {
    if (P - (m - w.copies[size_t(w.subj[t])]) <= 0.0) return false;
    sum += w.copies[size_t(w.subj[t])] * left_out(t);
  }
  for (size_t t = 0; t < k; t++) ss += w.copies[size_t(w.subj[t])] * (left_out(t) - sum / m) * (left_out(t) - sum / m);
  *se = std::sqrt((m - 1.0) / m * ss);
  return true;
}

// The list's median correlation, as isc_summary forms it (the mean of the
// two middle values in float when the count P is even), from the copies
// of the list's pairs at every rank; also the copies-weighted sum and sum
// of squares of the pairs' z.
float list_median(isc_pair_se_work &w, int64_t P, double *zsum, double *zss) {
  const int n = w.nsubj;
  const size_t k = w.subj.size();
  *zsum = *zss = 0.0;
  for (size_t t = 0; t < k; t++) {
    const size_t row = size_t(w.subj[t]) * n;
    const int64_t ct = w.copies[size_t(w.subj[t])];
    for (size_t u = t + 1; u < k; u++) {
      const int64_t cc = ct * w.copies[size_t(w.subj[u])];
      const double z = w.z[row + w.subj[u]];
      w.bins[w.rank[row + w.subj[u]]] += cc;
      *zsum += double(cc) * z;
      *zss += double(cc) * z * z;
    }
  }
  const int64_t want_lo = (P - 1) / 2, want_hi = P / 2;
  float lo = 0.0f, hi = 0.0f;
  int64_t seen = 0;
  for (size_t r = 0; r < w.bins.size() && seen <= want_hi; r++) {
    if (w.bins[r] == 0) continue;
    if (seen <= want_lo && want_lo < seen + w.bins[r]) lo = w.sorted[r];
    if (want_hi < seen + w.bins[r]) hi = w.sorted[r];
    seen += w.bins[r];
  }
  return P % 2 == 1 ? hi : (lo + hi) * 0.5f;
}

// The influence standard error of the median med (Fisher z) of the list,
// the pairs' z sums given; clears the ranks' copies.
bool median_influence(isc_pair_se_work &w, double m, double P, double med, double zsum, double zss, double *se) {
  const int n = w.nsubj;
  const size_t k = w.subj.size();
  const double zmean = zsum / P, zvar = std::max(0.0, zss / P - zmean * zmean);
  const double bw = 2.34 * std::sqrt(zvar) * w.band[k];
  double dens = 0.0;
  for (size_t t = 0; t < k; t++) {
    const size_t row = size_t(w.subj[t]) * n;
    const double ct = w.copies[size_t(w.subj[t])];
    for (size_t u = t + 1; u < k; u++) {
      const double z = w.z[row + w.subj[u]], cu = w.copies[size_t(w.subj[u])];
      w.bins[w.rank[row + w.subj[u]]] = 0;
      const double f = z < med ? 1.0 : (z == med ? 0.5 : 0.0);
      w.rows[t] += cu * f;
      w.rows[u] += ct * f;
      const double v = (z - med) / bw;
      if (std::fabs(v) < 1.0) dens += ct * cu * 0.75 * (1.0 - v * v);
    }
  }
  if (!(bw > 0.0)) return false;
  dens /= P * bw;
  if (!(dens > 0.0)) return false;
  double hsum = 0.0, hss = 0.0;
  auto h = [&](size_t t) { return w.rows[t] / (m - w.copies[size_t(w.subj[t])]) - 0.5; };
  for (size_t t = 0; t < k; t++) hsum += w.copies[size_t(w.subj[t])] * h(t);
  for (size_t t = 0; t < k; t++) hss += w.copies[size_t(w.subj[t])] * (h(t) - hsum / m) * (h(t) - hsum / m);
  *se = 2.0 * std::sqrt(hss / (m - 1.0) / m) / dens;
  return true;
}

}  // namespace

void isc_pair_se_prepare(isc_pair_se_work &w, int nsubj, const float *mat, int kind) {
  const size_t n = size_t(nsubj);
  w.nsubj = nsubj;
  w.kind = kind;
  w.z.resize(n * n);
  for (size_t q = 0; q < n * n; q++) w.z[q] = fisher(mat[q]);
  w.copies.assign(n, 0);
  w.rows.resize(n);
  if (kind != 1) return;
  const size_t P = n * (n - 1) / 2;
  std::vector<float> vals(P);
  for (size_t a = 0; a < n; a++)
    for (size_t b = a + 1; b < n; b++) vals[pair_index(nsubj, int(a), int(b))] = mat[a * n + b];
  std::vector<uint32_t> order(P);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](uint32_t x, uint32_t y) { return vals[x] < vals[y] || (vals[x] == vals[y] && x < y); });
  std::vector<uint32_t> rank_of(P);
  w.sorted.resize(P);
  for (size_t r = 0; r < P; r++) rank_of[order[r]] = uint32_t(r), w.sorted[r] = vals[order[r]];
  w.rank.assign(n * n, 0);
  for (size_t a = 0; a < n; a++)
    for (size_t b = a + 1; b < n; b++)
      w.rank[a * n + b] = w.rank[b * n + a] = rank_of[pair_index(nsubj, int(a), int(b))];
  w.bins.assign(P, 0);
  w.band.assign(n + 1, 0.0);
  for (size_t d = 2; d <= n; d++) w.band[d] = std::pow(0.5 * double(d) * double(d - 1), -0.2);
}

namespace {

// The list's statistic of the given kind and its standard error; the
// list's copies and distinct subjects are set.
int list_se(isc_pair_se_work &w, int kind, int nmem, double *stat, double *se) {
  const size_t k = w.subj.size();
  const double m = nmem;
  double sq = 0.0;
  for (int s : w.subj) sq += double(w.copies[size_t(s)]) * w.copies[size_t(s)];
  const double P = 0.5 * (m * m - sq);
  std::fill(w.rows.begin(), w.rows.begin() + long(k), 0.0);
  bool ok = false;
  if (kind == 2) {
    double total = 0.0;
    for (size_t t = 0; t < k; t++)
      for (size_t u = t + 1; u < k; u++) {
        const double z = w.z[size_t(w.subj[t]) * w.nsubj + w.subj[u]];
        const double wt = w.copies[size_t(w.subj[t])], wu = w.copies[size_t(w.subj[u])];
        total += wt * wu * z;
        w.rows[t] += wu * z;
        w.rows[u] += wt * z;
      }
    *stat = total / P;
    ok = mean_jackknife(w, m, P, total, se);
  } else {
    double zsum = 0.0, zss = 0.0;
    *stat = fisher(list_median(w, int64_t(P), &zsum, &zss));
    ok = median_influence(w, m, P, *stat, zsum, zss, se);
  }
  return ok && std::isfinite(*se) && *se > 0.0 ? 2 : 1;
}

// Sets the list's copies and distinct subjects: false for a member out of
// range or fewer than 2 distinct subjects (the copies are cleared then).
bool list_open(isc_pair_se_work &w, int nmem, const int *members) {
  w.subj.clear();
  bool ok = members != nullptr && nmem >= 2 && w.nsubj >= 2;
  for (int i = 0; ok && i < nmem; i++) {
    ok = unsigned(members[i]) < unsigned(w.nsubj);
    if (ok && w.copies[size_t(members[i])]++ == 0) w.subj.push_back(members[i]);
  }
  if (ok && w.subj.size() >= 2) return true;
  for (int s : w.subj) w.copies[size_t(s)] = 0;
  return false;
}

}  // namespace

int isc_pairwise_se(isc_pair_se_work &w, int nmem, const int *members, double *stat, double *se) {
  if (!list_open(w, nmem, members)) return 0;
  const int r = list_se(w, w.kind, nmem, stat, se);
  for (int s : w.subj) w.copies[size_t(s)] = 0;
  return r;
}

int isc_pairwise_mean_se(isc_pair_se_work &w, int nmem, const int *members, double *stat, double *se) {
  if (!list_open(w, nmem, members)) return 0;
  const int r = list_se(w, 2, nmem, stat, se);
  for (int s : w.subj) w.copies[size_t(s)] = 0;
  return r;
}

bool isc_pairwise_range(const isc_pair_se_work &w, int nmem, const int *members, double *zmin, double *zmax) {
  bool any = false;
  for (int i = 0; i < nmem; i++)
    for (int j = i + 1; j < nmem; j++) {
      if (members[i] == members[j] || unsigned(members[i]) >= unsigned(w.nsubj) ||
          unsigned(members[j]) >= unsigned(w.nsubj))
        continue;
      const double z = w.z[size_t(members[i]) * w.nsubj + members[j]];
      if (!any || z < *zmin) *zmin = z;
      if (!any || z > *zmax) *zmax = z;
      any = true;
    }
  return any;
}
