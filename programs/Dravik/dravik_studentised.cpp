#include "programs/Dravik/dravik_studentised.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "programs/Dravik/dravik_estimators.h"
#include "programs/Dravik/dravik_loo_jackknife.h"

namespace {

constexpr double kFish = 0.999999;

double fisher(double r) { return std::atanh(std::clamp(r, -kFish, kFish)); }

// The Epanechnikov kernel.
double kernel(double u) { return std::fabs(u) < 1.0 ? 0.75 * (1.0 - u * u) : 0.0; }

// The rule-of-thumb bandwidth of count values with sum s and sum of squares q.
double bandwidth(double count, double s, double q) {
  const double mean = s / count;
  // The power of the last count asked for, kept: relabellings ask for the
  // same few counts row after row.
  thread_local double last_count = -1.0, last_power = 0.0;
  if (count != last_count) last_power = std::pow(count, -0.2), last_count = count;
  return 2.34 * std::sqrt(std::max(0.0, q / count - mean * mean)) * last_power;
}

// The least variance of a share of count values: that of half a value, so
// that a group whose values all lie on one side of the median (its share 0
// or 1, without spread) keeps a finite statistic.
double share_floor(double count) { return 0.25 / (count * count); }

// Appends the correlations of the pairs of the m members mem to vals.
void gather_pairs(const isc_stud_unit &u, int m, const int *mem, std::vector<float> &vals) {
  for (int i = 0; i < m; i++)
    for (int j = i + 1; j < m; j++) vals.push_back(u.r[size_t(mem[i]) * u.n + mem[j]]);
}

// The z of a list's median correlation (as isc_pairwise forms it) with its
// variance: that of the pairs' share below the median (a tie a half) over
// the squared density of the pairs' z there, which the spacing of the
// list's order statistics about the median gives (isc_stud_spacing).
// known: the list's parts from a pair table, when the caller has them.
bool pair_median_stat(const isc_stud_unit &u, int m, const int *mem, const isc_pair_median_parts *known,
                      isc_stud_work &w, isc_stat_var *out) {
  const int n = u.n;
  const int P = m * (m - 1) / 2;
  isc_pair_median_parts mp;
  if (known != nullptr) {
    mp = *known;
  } else {
    isc_stud_spacing(P, &mp.plo, &mp.phi);
    w.vals.clear();
    gather_pairs(u, m, mem, w.vals);
    std::vector<float> &v = w.vals;
    std::sort(v.begin(), v.end());
    mp.lo = v[size_t(mp.plo)];
    mp.hi = v[size_t(mp.phi)];
    mp.med = P % 2 == 1 ? v[size_t(P / 2)] : (v[size_t(P / 2 - 1)] + v[size_t(P / 2)]) * 0.5f;
    w.rows.assign(size_t(m), 0.0);
    double ties = 0.0;
    for (int i = 0; i < m; i++) {
      const float *ri = u.r + size_t(mem[i]) * n;
      for (int j = i + 1; j < m; j++) {
        const float r = ri[mem[j]];
        const double h = r < mp.med ? 1.0 : (r == mp.med ? 0.5 : 0.0);
        w.rows[size_t(i)] += h;
        w.rows[size_t(j)] += h;
        mp.S += h;
        ties += r == mp.med;
      }
    }
    mp.Q = mp.S - 0.25 * ties;
    for (double h : w.rows) mp.R2 += h * h;
    mp.zmed = fisher(mp.med);
    mp.zlo = fisher(mp.lo);
    mp.zhi = fisher(mp.hi);
  }
  return isc_stud_median_stat(m, mp, out);
}

// The Fisher mean of a list's pairs' z with its variance from the list's
// subjects.
bool pair_list_stat(const isc_stud_unit &u, int m, const int *mem, isc_stud_work &w, isc_stat_var *out) {
  w.rows.resize(size_t(m));
  return isc_stud_fisher_stat(u.z.data(), u.n, m, mem, w.rows.data(), out);
}

// Leave-one-out values of a list from the inner products: for the kept
// subjects (series that vary) their correlation r_i with the sum of the
// others, its z and the slope of z in r, the row sums R_i and their total.
struct loo_list {
  int m = 0;
  double total = 0.0;
  std::vector<int> subj;
  std::vector<double> R, r, z, slope;
  // With the lane forms (isc_loo_jackknife_ok): the subjects' inner
  // products among themselves, m rows of mp (m rounded up to 4), zero past m.
  int mp = 0;
  std::vector<double> G;
};

bool loo_values(const isc_stud_unit &u, int nmem, const int *mem, loo_list &L) {
  const int n = u.n;
  L.subj.clear();
  for (int i = 0; i < nmem; i++)
    if (u.g[size_t(mem[i]) * (n + 1)] > 0.0) L.subj.push_back(mem[i]);
  const int m = L.m = int(L.subj.size());
  if (m < 3) return false;
  L.R.assign(size_t(m), 0.0);
  L.total = 0.0;
  if (isc_loo_jackknife_ok()) {
    // Row j holds subject j's products with the others: by the symmetry of
    // u.g, lane i of the sum over the rows adds subject i's products in the
    // list's order, as below.
    const int mp = L.mp = (m + 3) / 4 * 4;
    L.G.assign(size_t(m) * mp, 0.0);
    for (int j = 0; j < m; j++) {
      const double *gj = u.g.data() + size_t(L.subj[size_t(j)]) * n;
      double *row = L.G.data() + size_t(j) * mp;
      for (int i = 0; i < m; i++) row[i] = gj[L.subj[size_t(i)]];
    }
    L.R.resize(size_t(mp));
    isc_loo_row_sums_lanes(m, mp, L.G.data(), L.R.data());
    L.R.resize(size_t(m));
    for (int i = 0; i < m; i++) L.total += L.R[size_t(i)];
  } else {
    for (int i = 0; i < m; i++) {
      const double *gi = u.g.data() + size_t(L.subj[size_t(i)]) * n;
      double s = 0.0;
      for (int j = 0; j < m; j++) s += gi[L.subj[size_t(j)]];
      L.R[size_t(i)] = s;
      L.total += s;
    }
  }
  L.r.resize(size_t(m));
  L.z.resize(size_t(m));
  L.slope.resize(size_t(m));
  for (int i = 0; i < m; i++) {
    const double gii = u.g[size_t(L.subj[size_t(i)]) * (n + 1)];
    const double den2 = gii * (L.total - 2.0 * L.R[size_t(i)] + gii);
    if (!(den2 > 0.0)) return false;
    const double r = std::clamp((L.R[size_t(i)] - gii) / std::sqrt(den2), -1.0, 1.0);
    L.r[size_t(i)] = r;
    L.z[size_t(i)] = fisher(r);
    L.slope[size_t(i)] = 1.0 / (1.0 - std::min(r * r, kFish * kFish));
  }
  return true;
}

// Subject i's z (first order in its correlation) with the subjects whose
// list indices are in out (one or two of them) left out of the list.
double loo_left_out(const isc_stud_unit &u, const loo_list &L, int i, const int *out, int nout) {
  const int n = u.n;
  const double *gi = u.g.data() + size_t(L.subj[size_t(i)]) * n;
  const double gii = gi[L.subj[size_t(i)]];
  double Ri = L.R[size_t(i)], tot = L.total;
  for (int k = 0; k < nout; k++) {
    const int sk = L.subj[size_t(out[k])];
    Ri -= gi[sk];
    tot -= 2.0 * L.R[size_t(out[k])] - u.g[size_t(sk) * (n + 1)];
  }
  if (nout == 2) tot += 2.0 * u.g[size_t(L.subj[size_t(out[0])]) * n + L.subj[size_t(out[1])]];
  const double den2 = gii * (tot - 2.0 * Ri + gii);
  if (!(den2 > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  const double r = (Ri - gii) / std::sqrt(den2);
  return L.z[size_t(i)] + (r - L.r[size_t(i)]) * L.slope[size_t(i)];
}

// The median and the rule-of-thumb bandwidth of the z of one or two
// leave-one-out lists together; false when they have no spread.
bool pooled_loo_median(const loo_list *L, int nl, isc_stud_work &w, double *med, double *bw) {
  w.rz.clear();
  double s = 0.0, q = 0.0;
  for (int k = 0; k < nl; k++)
    for (double z : L[k].z) w.rz.push_back(z), s += z, q += z * z;
  const size_t c = w.rz.size();
  if (c <= 64) {
    // A short list sorted in place (the order statistics are the same
    // values as the selection's below).
    double *v = w.rz.data();
    for (size_t i = 1; i < c; i++) {
      const double x = v[i];
      size_t j = i;
      for (; j > 0 && x < v[j - 1]; j--) v[j] = v[j - 1];
      v[j] = x;
    }
    *med = v[c / 2];
    if (c % 2 == 0) *med = 0.5 * (*med + v[c / 2 - 1]);
  } else {
    std::nth_element(w.rz.begin(), w.rz.begin() + long(c / 2), w.rz.end());
    *med = w.rz[c / 2];
    if (c % 2 == 0) *med = 0.5 * (*med + *std::max_element(w.rz.begin(), w.rz.begin() + long(c / 2)));
  }
  *bw = bandwidth(double(c), s, q);
  return *bw > 0.0;
}

// What a subject contributes to a leave-one-out statistic when its z moves
// from z0 (the whole list's) to z (a leave-out's): z itself (the Fisher
// mean), or its share above the median med, its own indicator at z0 (a tie
// a half) and the move weighted by the kernel density of bandwidth bw at
// z0, so that a leave-out moves the share as it moves the others' values.
double loo_term(int summary, double z0, double z, double med, double bw) {
  if (summary == 2) return z;
  return (z0 > med ? 1.0 : (z0 == med ? 0.5 : 0.0)) + kernel((z0 - med) / bw) / bw * (z - z0);
}

// The median of the z of L (that of the correlations) with the
// rule-of-thumb bandwidth and the density of the z there; false when the
// z have no spread.
bool loo_median(const loo_list &L, isc_stud_work &w, double *med, double *bw, double *dens) {
  if (!pooled_loo_median(&L, 1, w, med, bw)) return false;
  double d = 0.0;
  for (double z : L.z) d += kernel((*med - z) / *bw);
  *dens = d / (L.m * *bw);
  return *dens > 0.0;
}

// The leave-out means of loo_list_stat (w.lin) four subjects at a time, and
// the list's own mean term's sum in full: the
// list's values padded to a multiple of four, a median's indicator and
// kernel weight of each subject formed once (loo_term forms them the same
// way for every leave-out).  False when a leave-out value cannot be formed.
bool jackknife_in_lanes(const isc_stud_unit &u, const loo_list &L, double med, double bw, isc_stud_work &w,
                        double *full) {
  const int m = L.m, mp = L.mp;
  w.jk.assign(size_t(mp) * 8, 0.0);
  // L.G's row k holds subject k's products with each i (u.g is symmetric).
  const double *gt = L.G.data();
  double *gii = w.jk.data(), *R = gii + mp, *z = R + mp, *r = z + mp;
  double *slope = r + mp, *ind = slope + mp, *kw = ind + mp, *terms = kw + mp;
  for (int i = 0; i < mp; i++) gii[i] = 1.0;
  for (int i = 0; i < m; i++) {
    gii[i] = gt[size_t(i) * mp + i];
    R[i] = L.R[size_t(i)];
    z[i] = L.z[size_t(i)];
    r[i] = L.r[size_t(i)];
    slope[i] = L.slope[size_t(i)];
    if (u.summary != 2) {
      const double z0 = z[i];
      ind[i] = z0 > med ? 1.0 : (z0 == med ? 0.5 : 0.0);
      kw[i] = kernel((z0 - med) / bw) / bw;
      *full += ind[i] + kw[i] * (z0 - z0);  // loo_term(summary, z0, z0, med, bw)
    } else {
      *full += z[i];
    }
  }
  return isc_loo_jackknife_lanes(m, mp, gt, gii, R, L.total, z, r, slope, u.summary, ind, kw, terms, w.lin.data());
}

// The mean of the terms of L with its jackknife variance over L's subjects
// (the others' leave-out z to first order).
bool loo_list_stat(const isc_stud_unit &u, const loo_list &L, double med, double bw, isc_stud_work &w,
                   isc_stat_var *out) {
  const int m = L.m;
  double full = 0.0;
  w.lin.resize(size_t(m));
  if (isc_loo_jackknife_ok()) {
    if (!jackknife_in_lanes(u, L, med, bw, w, &full)) return false;
  } else {
    for (double z : L.z) full += loo_term(u.summary, z, z, med, bw);
    for (int k = 0; k < m; k++) {
      double acc = 0.0;
      for (int i = 0; i < m; i++) {
        if (i == k) continue;
        const double zl = loo_left_out(u, L, i, &k, 1);
        if (!std::isfinite(zl)) return false;
        acc += loo_term(u.summary, L.z[size_t(i)], zl, med, bw);
      }
      w.lin[size_t(k)] = acc / (m - 1);
    }
  }
  double mean = 0.0;
  for (int k = 0; k < m; k++) mean += w.lin[size_t(k)];
  mean /= m;
  double ss = 0.0;
  for (double v : w.lin) ss += (v - mean) * (v - mean);
  out->stat = full / m;
  out->var = (m - 1.0) / m * ss;
  if (u.summary != 2) out->var = std::max(out->var, share_floor(m));
  out->df = m - 1.0;
  return std::isfinite(out->var) && out->var > 0.0;
}

}  // namespace

void isc_stud_prepare_pairs(isc_stud_unit &u, int n, const float *mat, int summary) {
  u.n = n;
  u.summary = summary;
  u.loo = false;
  u.r = mat;
  if (summary != 2) return;  // a median reads the correlations alone
  u.z.resize(size_t(n) * n);
  for (size_t q = 0; q < size_t(n) * n; q++) u.z[q] = fisher(mat[q]);
}

bool isc_stud_prepare_loo(isc_stud_unit &u, int n, int T, const float *block, int corr, int summary,
                          isc_stud_work &w) {
  u.n = n;
  u.summary = summary;
  u.loo = true;
  u.r = nullptr;
  w.part.resize(size_t(n) * T);
  w.vals.resize(size_t(T));
  for (int i = 0; i < n; i++) {
    const float *x = block + size_t(i) * T;
    if (corr == 2) {
      if (isc_average_ranks(T, x, w.vals.data()) != 0) return false;
      x = w.vals.data();
    }
    double mean = 0.0;
    for (int t = 0; t < T; t++) mean += x[t];
    mean /= T;
    double *c = w.part.data() + size_t(i) * T;
    for (int t = 0; t < T; t++) c[t] = double(x[t]) - mean;
  }
  u.g.resize(size_t(n) * n);
  for (int i = 0; i < n; i++)
    for (int j = i; j < n; j++) {
      const double *a = w.part.data() + size_t(i) * T, *b = w.part.data() + size_t(j) * T;
      double s = 0.0;
      for (int t = 0; t < T; t++) s += a[t] * b[t];
      u.g[size_t(i) * n + j] = u.g[size_t(j) * n + i] = s;
    }
  return true;
}

void isc_stud_spacing(int P, int *plo, int *phi) {
  const int k = std::max(1, int(std::lround(0.97 * std::pow(double(P), 2.0 / 3.0))));
  *plo = std::max(0, (P - 1) / 2 - k);
  *phi = std::min(P - 1, P / 2 + k);
}

bool isc_stud_groups(const isc_stud_unit &u, int na, const int *a, int nb, const int *b, isc_stud_work &w,
                     isc_stat_var *sa, isc_stat_var *sb, const isc_pair_median_parts *parts) {
  if (a == nullptr || b == nullptr || na < 3 || nb < 3) return false;
  if (!u.loo) {
    if (u.summary == 2) return pair_list_stat(u, na, a, w, sa) && pair_list_stat(u, nb, b, w, sb);
    return pair_median_stat(u, na, a, parts, w, sa) &&
           pair_median_stat(u, nb, b, parts != nullptr ? parts + 1 : nullptr, w, sb);
  }
  thread_local loo_list L[2];
  if (!loo_values(u, na, a, L[0]) || !loo_values(u, nb, b, L[1])) return false;
  isc_stat_var *out[2] = {sa, sb};
  for (int g = 0; g < 2; g++) {
    double med = 0.0, bw = 1.0, dens = 1.0;
    if (u.summary != 2 && !loo_median(L[g], w, &med, &bw, &dens)) return false;
    // The median: the jackknife of the share above it (loo_term), over the
    // squared density.
    if (!loo_list_stat(u, L[g], med, bw, w, out[g])) return false;
    if (u.summary != 2) {
      out[g]->stat = med;
      out[g]->var /= dens * dens;
    }
  }
  return true;
}

double isc_stud_t_to_z(double t, double df) {
  const double z = (8.0 * df + 1.0) / (8.0 * df + 3.0) * std::sqrt(df * std::log1p(t * t / df));
  return t < 0.0 ? -z : z;
}

float isc_stud_welch_z(const isc_stat_var &a, const isc_stat_var &b) {
  double t = 0.0, df = 0.0;
  if (!isc_stud_welch_t(a, b, &t, &df)) return std::numeric_limits<float>::quiet_NaN();
  return float(isc_stud_t_to_z(t, df));
}
