/*
 * Computes the split-group statistics of four relabelling rows in one pass, a row per 64-bit lane
 * of an AVX2 vector. For Fisher means, the pair sums S, Q and R2 come first and feed the statistic
 * and its variance; for medians those sums arrive ready-made beside the median and its spacing.
 * The Welch step then joins the two groups' results and picks the lanes whose z the caller must
 * finish. Failures come back as bit masks, not branches, so outputs of unflagged lanes may hold
 * NaN or infinity. No state passes between calls except through the caller's arrays. The exported
 * functions need isc_row_lanes_ok to have returned true.
 */
#include "programs/Dravik/dravik_row_lanes.h"

#include <immintrin.h>

namespace {

// The four lists' values of their pair (i, j), loaded one by one (a
// gather instruction takes longer on some processors).
__attribute__((target("avx2"))) inline __m256d pair_values(const double *z, const uint16_t *mem,
                                                           const uint16_t *memn, int i, int j) {
  // memn holds members already multiplied by n, so a sum of two entries is the index into z: with
  // n = 20, members 3 and 7 give 60 + 7 = 67. _mm256_set_pd takes the highest lane first, hence
  // list 3 leads.
  const uint16_t *a = memn + 4 * i, *b = mem + 4 * j;
  return _mm256_set_pd(z[a[3] + b[3]], z[a[2] + b[2]], z[a[1] + b[1]], z[a[0] + b[0]]);
}

__attribute__((target("avx2"))) inline __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
// Multiplication and addition stay separate: a fused operation rounds once instead of twice and
// could change the last bit.
__attribute__((target("avx2"))) inline __m256d sq(__m256d a) { return _mm256_mul_pd(a, a); }
// Member k's four pair sums in rows (4 doubles per member).
__attribute__((target("avx2"))) inline __m256d ld(const double *rows, int k) { return _mm256_loadu_pd(rows + 4 * k); }
__attribute__((target("avx2"))) inline void st(double *rows, int k, __m256d v) { _mm256_storeu_pd(rows + 4 * k, v); }

// isc_stud_fisher_sums with every scalar a vector of the four lists' values.
__attribute__((target("avx2"))) void sums_avx2(const double *z, int m, const uint16_t *mem, const uint16_t *memn,
                                               double *rowbuf, double *S, double *Q, double *R2) {
  // Row k gathers the values of every pair that member k belongs to, so each pair (i, j) is added
  // to two rows but only once to s and q.
  double *rows = rowbuf;
  const __m256d zero = _mm256_setzero_pd();
  for (int k = 0; k < m; k++) _mm256_storeu_pd(rows + 4 * k, zero);
  __m256d s = zero, q = zero;
  int i = 0;
  // Takes four members per pass: their six mutual pairs, then their pairs with all later members.
  // For m = 10 the passes cover 30 and 14 pairs and the tail loop the last one, 45 = 10 * 9 / 2 in
  // total.
  for (; i + 4 <= m; i += 4) {
    __m256d o0 = zero, o1 = zero, o2 = zero, o3 = zero, q0 = zero, q1 = zero, q2 = zero, q3 = zero;
    const __m256d v01 = pair_values(z, mem, memn, i, i + 1), v02 = pair_values(z, mem, memn, i, i + 2);
    const __m256d v03 = pair_values(z, mem, memn, i, i + 3), v12 = pair_values(z, mem, memn, i + 1, i + 2);
    const __m256d v13 = pair_values(z, mem, memn, i + 1, i + 3), v23 = pair_values(z, mem, memn, i + 2, i + 3);
    // The order of these six follows the additions a member-by-member loop makes to each row: row
    // i + 2 receives v02 before v12, and row i + 3 receives v03, v13, v23.
    o0 = add(o0, v01), q0 = add(q0, sq(v01)), st(rows, i + 1, add(ld(rows, i + 1), v01));
    o0 = add(o0, v02), q0 = add(q0, sq(v02)), st(rows, i + 2, add(ld(rows, i + 2), v02));
    o1 = add(o1, v12), q1 = add(q1, sq(v12)), st(rows, i + 2, add(ld(rows, i + 2), v12));
    o0 = add(o0, v03), q0 = add(q0, sq(v03)), st(rows, i + 3, add(ld(rows, i + 3), v03));
    o1 = add(o1, v13), q1 = add(q1, sq(v13)), st(rows, i + 3, add(ld(rows, i + 3), v13));
    o2 = add(o2, v23), q2 = add(q2, sq(v23)), st(rows, i + 3, add(ld(rows, i + 3), v23));
    for (int j = i + 4; j < m; j++) {
      const __m256d v0 = pair_values(z, mem, memn, i, j), v1 = pair_values(z, mem, memn, i + 1, j);
      const __m256d v2 = pair_values(z, mem, memn, i + 2, j), v3 = pair_values(z, mem, memn, i + 3, j);
      o0 = add(o0, v0), q0 = add(q0, sq(v0));
      o1 = add(o1, v1), q1 = add(q1, sq(v1));
      o2 = add(o2, v2), q2 = add(q2, sq(v2));
      o3 = add(o3, v3), q3 = add(q3, sq(v3));
      // The nesting adds v0 to v3 to the row one after another. Summing them first would save
      // loads but round differently.
      st(rows, j, add(add(add(add(ld(rows, j), v0), v1), v2), v3));
    }
    // A member's own sum joins its row only now, after the contributions of earlier members, and s
    // and q take the four members in index order.
    st(rows, i, add(ld(rows, i), o0)), s = add(s, o0), q = add(q, q0);
    st(rows, i + 1, add(ld(rows, i + 1), o1)), s = add(s, o1), q = add(q, q1);
    st(rows, i + 2, add(ld(rows, i + 2), o2)), s = add(s, o2), q = add(q, q2);
    st(rows, i + 3, add(ld(rows, i + 3), o3)), s = add(s, o3), q = add(q, q3);
  }
  for (; i < m; i++) {
    __m256d own = zero, sqs = zero;
    for (int j = i + 1; j < m; j++) {
      const __m256d v = pair_values(z, mem, memn, i, j);
      own = add(own, v);
      sqs = add(sqs, sq(v));
      st(rows, j, add(ld(rows, j), v));
    }
    st(rows, i, add(ld(rows, i), own));
    s = add(s, own);
    q = add(q, sqs);
  }
  // Squaring a row total yields its squared values plus twice the products of pairs meeting in
  // that member, which is what pair_mean_var unpicks from R2.
  __m256d r2 = zero;
  for (int k = 0; k < m; k++) r2 = add(r2, sq(ld(rows, k)));
  _mm256_storeu_pd(S, s);
  _mm256_storeu_pd(Q, q);
  _mm256_storeu_pd(R2, r2);
}
// The lanes of v that are finite, as a mask.
__attribute__((target("avx2"))) inline __m256d finite(__m256d v) {
  // Clears the sign bit; the ordered comparison is then false for NaN as well as for either
  // infinity.
  const __m256d mag = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
  return _mm256_cmp_pd(mag, _mm256_set1_pd(__builtin_inf()), _CMP_LT_OQ);
}

// std::max(0.0, v): v where 0 < v, else 0 (a NaN too).
__attribute__((target("avx2"))) inline __m256d at_least_zero(__m256d v) {
  // The operand order matters: the instruction returns its second operand when either one is NaN.
  return _mm256_max_pd(v, _mm256_setzero_pd());
}

// isc_stud_pair_mean_var in lanes.
__attribute__((target("avx2"))) inline __m256d pair_mean_var(double m, __m256d S, __m256d Q, __m256d R2) {
  const double P = 0.5 * m * (m - 1.0);
  const __m256d vP = _mm256_set1_pd(P), half = _mm256_set1_pd(0.5), two = _mm256_set1_pd(2.0);
  // Sum of products over two pairs with one member in common. For m = 3 and pair values 1, 2, 3: Q
  // = 14, the rows are 3, 4, 5, R2 = 50, and (50 - 28) / 2 = 11 = 2 + 3 + 6.
  const __m256d shared = _mm256_mul_pd(half, _mm256_sub_pd(R2, _mm256_mul_pd(two, Q)));
  __m256d sqm;
  if (m >= 4.0) {
    // What remains of S squared is twice the products of pairs without a common member; the
    // divisor counts those products, 3 for m = 4.
    const __m256d num = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(S, S), Q), _mm256_mul_pd(two, shared));
    sqm = _mm256_div_pd(_mm256_mul_pd(half, num), _mm256_set1_pd(0.25 * P * (m - 2.0) * (m - 3.0)));
  } else {
    // Below four members no two pairs are disjoint and that count would be zero, so the squared
    // mean stands in.
    sqm = _mm256_mul_pd(_mm256_div_pd(S, vP), _mm256_div_pd(S, vP));
  }
  __m256d s1 = _mm256_setzero_pd();
  // With two members no pairs share just one member, and the divisor would be zero.
  if (m >= 3.0)
    s1 = at_least_zero(_mm256_sub_pd(_mm256_div_pd(shared, _mm256_set1_pd(0.5 * m * (m - 1.0) * (m - 2.0))), sqm));
  const __m256d s2 = at_least_zero(_mm256_sub_pd(_mm256_div_pd(Q, vP), sqm));
  const __m256d num = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(4.0 * (m - 2.0)), s1), _mm256_mul_pd(two, s2));
  return _mm256_div_pd(num, _mm256_set1_pd(m * (m - 1.0)));
}

__attribute__((target("avx2"))) int fisher_stat_avx2(int m, const double *S, const double *Q, const double *R2,
                                                      double *stat, double *var) {
  const double dm = m, P = 0.5 * dm * (dm - 1.0);
  const __m256d s = _mm256_loadu_pd(S);
  const __m256d v = pair_mean_var(dm, s, _mm256_loadu_pd(Q), _mm256_loadu_pd(R2));
  _mm256_storeu_pd(stat, _mm256_div_pd(s, _mm256_set1_pd(P)));
  _mm256_storeu_pd(var, v);
  // The ordered comparisons drop lanes with a NaN, infinite, zero or negative variance; stat and
  // var are written regardless.
  return _mm256_movemask_pd(_mm256_and_pd(finite(v), _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_GT_OQ)));
}

__attribute__((target("avx2"))) int median_stat_avx2(int m, double share, const double *zmed, const double *zlo,
                                                      const double *zhi, const double *S, const double *Q,
                                                      const double *R2, double *stat, double *var) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d dz = _mm256_sub_pd(_mm256_loadu_pd(zhi), _mm256_loadu_pd(zlo));
  // Density at the median from the spacing: share 0.2 over a width of 0.1 gives 2, so the variance
  // of the mean is divided by 4.
  const __m256d dens = _mm256_div_pd(_mm256_set1_pd(share), dz);
  const __m256d pv = pair_mean_var(double(m), _mm256_loadu_pd(S), _mm256_loadu_pd(Q), _mm256_loadu_pd(R2));
  const __m256d v = _mm256_div_pd(pv, _mm256_mul_pd(dens, dens));
  _mm256_storeu_pd(stat, _mm256_loadu_pd(zmed));
  _mm256_storeu_pd(var, v);
  // The spacing needs its own test, since squaring the density loses the sign of a negative dz.
  const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(dz, zero, _CMP_GT_OQ),
                                   _mm256_and_pd(finite(v), _mm256_cmp_pd(v, zero, _CMP_GT_OQ)));
  return _mm256_movemask_pd(ok);
}

__attribute__((target("avx2"))) int welch_avx2(const double *sa, const double *va, double dfa, const double *sb,
                                                const double *vb, double dfb, const float *cut, double *t, double *df,
                                                double *fac, double *x, int *bad) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d a = _mm256_loadu_pd(va), b = _mm256_loadu_pd(vb);
  const __m256d v = _mm256_add_pd(a, b), dd = _mm256_sub_pd(_mm256_loadu_pd(sa), _mm256_loadu_pd(sb));
  const __m256d c = _mm256_cvtps_pd(_mm_loadu_ps(cut));
  // As isc_split_rows_z: c > 0, v finite and dd^2 (1 + 1e-5) < c^2 v.
  const __m256d lhs = _mm256_mul_pd(_mm256_mul_pd(dd, dd), _mm256_set1_pd(1.0 + 1e-5));
  // With c = 3, v = 0.04 and dd = 0.5, 0.25 lies below 0.36 and the lane is skipped; with c = 2
  // the bound is 0.16 and z is needed.
  const __m256d small = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(c, zero, _CMP_GT_OQ), finite(v)),
                                      _mm256_cmp_pd(lhs, _mm256_mul_pd(_mm256_mul_pd(c, c), v), _CMP_LT_OQ));
  // Negating the mask makes a lane with NaN count as full, so it reaches the bad test instead of
  // passing as small.
  const int full = ~_mm256_movemask_pd(small) & 15;
  // As isc_stud_welch_t and isc_stud_t_to_z.
  const __m256d good = _mm256_and_pd(_mm256_cmp_pd(v, zero, _CMP_GT_OQ), finite(v));
  *bad = full & ~_mm256_movemask_pd(good);
  const __m256d tv = _mm256_div_pd(dd, _mm256_sqrt_pd(v));
  // Welch-Satterthwaite degrees of freedom: variances of 0.02 with 9 degrees each give 0.0016 /
  // 0.0000889 = 18.
  const __m256d den = _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(a, a), _mm256_set1_pd(dfa)),
                                    _mm256_div_pd(_mm256_mul_pd(b, b), _mm256_set1_pd(dfb)));
  const __m256d d = _mm256_div_pd(_mm256_mul_pd(v, v), den);
  const __m256d d8 = _mm256_mul_pd(_mm256_set1_pd(8.0), d);
  _mm256_storeu_pd(t, tv);
  _mm256_storeu_pd(df, d);
  _mm256_storeu_pd(fac, _mm256_div_pd(_mm256_add_pd(d8, _mm256_set1_pd(1.0)), _mm256_add_pd(d8, _mm256_set1_pd(3.0))));
  // The caller completes z as fac * sqrt(df * log1p(x)) and takes its sign from t, because x has
  // lost it.
  _mm256_storeu_pd(x, _mm256_div_pd(_mm256_mul_pd(tv, tv), d));
  return full;
}

}  // namespace

// The processor is queried once, on the first call.
bool isc_row_lanes_ok() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// rows is overwritten from the start, so one scratch buffer serves both groups in turn.
void isc_fisher_sums_lanes(const double *z, int m, const uint16_t *mem, const uint16_t *memn, double *rows,
                           double *S, double *Q, double *R2) {
  sums_avx2(z, m, mem, memn, rows, S, Q, R2);
}

int isc_fisher_stat_lanes(int m, const double *S, const double *Q, const double *R2, double *stat, double *var) {
  return fisher_stat_avx2(m, S, Q, R2, stat, var);
}

int isc_median_stat_lanes(int m, double share, const double *zmed, const double *zlo, const double *zhi,
                          const double *S, const double *Q, const double *R2, double *stat, double *var) {
  return median_stat_avx2(m, share, zmed, zlo, zhi, S, Q, R2, stat, var);
}

// The bits cover all four lanes, so a caller with fewer rows masks off the spare ones: two rows
// keep bits 0 and 1.
int isc_welch_lanes(const double *sa, const double *va, double dfa, const double *sb, const double *vb, double dfb,
                    const float *cut, double *t, double *df, double *fac, double *x, int *bad) {
  return welch_avx2(sa, va, dfa, sb, vb, dfb, cut, t, df, fac, x, bad);
}
