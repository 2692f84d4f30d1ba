// The terms of the studentised relabelling statistics that a single list
// and the many-row forms share, so that both form every value with the same
// operations in the same order (dravik_studentised.h gives the
// statistics).  Local to Dravik.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "programs/Dravik/dravik_pair_summary.h"

// A statistic on the Fisher z scale, its variance from the subjects and the
// degrees of freedom of that variance.
struct isc_stat_var {
  double stat = 0.0, var = 0.0, df = 0.0;
};

// The variance of the mean of a pair statistic over the P = m (m - 1) / 2
// pairs of m subjects, from the pair values' sum S, their sum of squares Q
// and the sum over the subjects of their pair sums squared (R2): the
// covariance of two pairs that share a subject (s1) and a pair's variance
// (s2), each less the squared mean as the pairs of disjoint pairs estimate
// it (without bias; the mean itself squared below 4 subjects) and clamped
// at 0, give (4 (m - 2) s1 + 2 s2) / (m (m - 1)).  Unlike the jackknife,
// which counts the pair parts twice, this holds whether subject parts or
// pair noise make the spread.
inline double isc_stud_pair_mean_var(double m, double S, double Q, double R2) {
  const double P = 0.5 * m * (m - 1.0);
  const double shared = 0.5 * (R2 - 2.0 * Q);
  const double sq = m >= 4.0 ? 0.5 * (S * S - Q - 2.0 * shared) / (0.25 * P * (m - 2.0) * (m - 3.0))
                             : (S / P) * (S / P);
  const double s1 = m >= 3.0 ? std::max(0.0, shared / (0.5 * m * (m - 1.0) * (m - 2.0)) - sq) : 0.0;
  const double s2 = std::max(0.0, Q / P - sq);
  return (4.0 * (m - 2.0) * s1 + 2.0 * s2) / (m * (m - 1.0));
}

// The share of a list's P pairs between the two order statistics whose
// spacing gives the density at the median, (phi - plo) / P: the same for
// every list of m members.
inline double isc_stud_spacing_share(int m, int plo, int phi) {
  const int P = m * (m - 1) / 2;
  return double(phi - plo) / P;
}

// The z of a list of m members' median correlation with its variance from
// the list's median parts mp: that of the pairs' share below the median
// over the squared density of the pairs' z there, from the spacing of the
// order statistics at mp.plo and mp.phi (share: their isc_stud_spacing_share).
// False when the spacing is empty or the variance is not positive.
inline bool isc_stud_median_stat_at(int m, const isc_pair_median_parts &mp, double share, isc_stat_var *out) {
  const double stat = mp.zmed, dz = mp.zhi - mp.zlo;
  if (!(dz > 0.0)) return false;
  const double dens = share / dz;
  out->stat = stat;
  out->var = isc_stud_pair_mean_var(m, mp.S, mp.Q, mp.R2) / (dens * dens);
  out->df = m - 1.0;
  return std::isfinite(out->var) && out->var > 0.0;
}

inline bool isc_stud_median_stat(int m, const isc_pair_median_parts &mp, isc_stat_var *out) {
  return isc_stud_median_stat_at(m, mp, isc_stud_spacing_share(m, mp.plo, mp.phi), out);
}

// The sums a Fisher mean's variance needs, over the pairs of the m members
// mem (z: n x n): the pairs' z sum S and sum of squares Q, and the sum R2
// over the members of their pair sums squared; rows: scratch of m values.
// Row by row, member i's own pairs (j > i) are added to S and Q as one sum
// each, and each member's pair sum takes the pairs in the order of their
// rows.  Four rows are formed side by side, in the same order of
// operations, so that their sums do not wait on one another.
inline void isc_stud_fisher_sums(const double *z, int n, int m, const int *mem, double *rows, double *S, double *Q,
                                 double *R2) {
  std::fill(rows, rows + m, 0.0);
  double s = 0.0, q = 0.0;
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    const double *z0 = z + size_t(mem[i]) * n, *z1 = z + size_t(mem[i + 1]) * n;
    const double *z2 = z + size_t(mem[i + 2]) * n, *z3 = z + size_t(mem[i + 3]) * n;
    double o0 = 0.0, o1 = 0.0, o2 = 0.0, o3 = 0.0, q0 = 0.0, q1 = 0.0, q2 = 0.0, q3 = 0.0;
    // The pairs among the four rows' members.
    const double v01 = z0[mem[i + 1]], v02 = z0[mem[i + 2]], v03 = z0[mem[i + 3]];
    const double v12 = z1[mem[i + 2]], v13 = z1[mem[i + 3]], v23 = z2[mem[i + 3]];
    o0 += v01, q0 += v01 * v01, rows[i + 1] += v01;
    o0 += v02, q0 += v02 * v02, rows[i + 2] += v02;
    o1 += v12, q1 += v12 * v12, rows[i + 2] += v12;
    o0 += v03, q0 += v03 * v03, rows[i + 3] += v03;
    o1 += v13, q1 += v13 * v13, rows[i + 3] += v13;
    o2 += v23, q2 += v23 * v23, rows[i + 3] += v23;
    for (int j = i + 4; j < m; j++) {
      const int mj = mem[j];
      const double v0 = z0[mj], v1 = z1[mj], v2 = z2[mj], v3 = z3[mj];
      o0 += v0, q0 += v0 * v0;
      o1 += v1, q1 += v1 * v1;
      o2 += v2, q2 += v2 * v2;
      o3 += v3, q3 += v3 * v3;
      rows[j] = (((rows[j] + v0) + v1) + v2) + v3;
    }
    rows[i] += o0, s += o0, q += q0;
    rows[i + 1] += o1, s += o1, q += q1;
    rows[i + 2] += o2, s += o2, q += q2;
    rows[i + 3] += o3, s += o3, q += q3;
  }
  for (; i < m; i++) {
    const double *zi = z + size_t(mem[i]) * n;
    double own = 0.0, sq = 0.0;
    for (int j = i + 1; j < m; j++) {
      const double v = zi[mem[j]];
      own += v;
      sq += v * v;
      rows[j] += v;
    }
    rows[i] += own;
    s += own;
    q += sq;
  }
  double r2 = 0.0;
  for (int k = 0; k < m; k++) r2 += rows[k] * rows[k];
  *S = s;
  *Q = q;
  *R2 = r2;
}

// The Fisher mean of m members' pairs from their sums (isc_stud_fisher_sums)
// with its variance from the members.  False when the variance is not
// positive.
inline bool isc_stud_fisher_from_sums(int m, double S, double Q, double R2, isc_stat_var *out) {
  const double P = 0.5 * m * (m - 1.0);
  out->stat = S / P;
  out->var = isc_stud_pair_mean_var(m, S, Q, R2);
  out->df = m - 1.0;
  return std::isfinite(out->var) && out->var > 0.0;
}

// The Fisher mean of the pairs' z of the m members mem (z: n x n) with its
// variance from the members; rows: scratch of m values.  False when the
// variance is not positive.
inline bool isc_stud_fisher_stat(const double *z, int n, int m, const int *mem, double *rows, isc_stat_var *out) {
  double S = 0.0, Q = 0.0, R2 = 0.0;
  isc_stud_fisher_sums(z, n, m, mem, rows, &S, &Q, &R2);
  return isc_stud_fisher_from_sums(m, S, Q, R2, out);
}

// The Welch t of a.stat - b.stat over sqrt(a.var + b.var) with its
// Satterthwaite degrees of freedom; false when the variance is not
// positive and finite.
inline bool isc_stud_welch_t(const isc_stat_var &a, const isc_stat_var &b, double *t, double *df) {
  const double v = a.var + b.var;
  if (!(v > 0.0) || !std::isfinite(v)) return false;
  *t = (a.stat - b.stat) / std::sqrt(v);
  *df = v * v / (a.var * a.var / a.df + b.var * b.var / b.df);
  return true;
}
