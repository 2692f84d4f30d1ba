/*
 * Finds, for each subject k of a list, the mean of the other subjects' leave-one-out terms once k
 * is removed too, using inner products instead of the time series. The row sums come first, since
 * the jackknife needs them and their total. Neither lane function tests the processor, so
 * isc_loo_jackknife_ok must have returned true before either is called.
 */
#include "programs/Dravik/dravik_loo_jackknife.h"

#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) bool jackknife_avx2(int m, int mp, const double *gt, const double *gii,
                                                     const double *R, double total, const double *z, const double *r,
                                                     const double *slope, int summary, const double *ind,
                                                     const double *kw, double *terms, double *lin) {
  const __m256d two = _mm256_set1_pd(2.0), inf = _mm256_set1_pd(__builtin_inf());
  const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
  for (int k = 0; k < m; k++) {
    // As the one-subject form: the list's total less k's row twice and its
    // own product, then per subject i its row less its product with k.
    const __m256d tot = _mm256_set1_pd(total - (2.0 * R[k] - gt[size_t(k) * mp + k]));
    for (int i = 0; i < mp; i += 4) {
      const __m256d g = _mm256_loadu_pd(gii + i);
      const __m256d Ri = _mm256_sub_pd(_mm256_loadu_pd(R + i), _mm256_loadu_pd(gt + size_t(k) * mp + i));
      // Subject i's own product times the squared norm of the others' sum, without k. With three
      // subjects, own products 1 and cross products 0.5, R is 2 and total 6: tot = 3, Ri = 1.5,
      // den2 = 1 and rl = 0.5, the correlation with the one subject left.
      const __m256d den2 = _mm256_mul_pd(g, _mm256_add_pd(_mm256_sub_pd(tot, _mm256_mul_pd(two, Ri)), g));
      const __m256d rl = _mm256_div_pd(_mm256_sub_pd(Ri, g), _mm256_sqrt_pd(den2));
      const __m256d zi = _mm256_loadu_pd(z + i);
      const __m256d zl =
          _mm256_add_pd(zi, _mm256_mul_pd(_mm256_sub_pd(rl, _mm256_loadu_pd(r + i)), _mm256_loadu_pd(slope + i)));
      // Ordered comparisons are false for NaN, so this rejects NaN as well as infinite z and
      // non-positive den2.
      const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(den2, zero, _CMP_GT_OQ),
                                       _mm256_cmp_pd(_mm256_andnot_pd(sign, zl), inf, _CMP_LT_OQ));
      // Only the list's subjects other than k count.
      int lanes = 15;
      // Masks off padding, then k itself: with m = 6, i = 4 and k = 5, lanes goes from 15 to 3 to
      // 1.
      if (m - i < 4) lanes = (1 << (m - i)) - 1;
      if (k >= i && k < i + 4) lanes &= ~(1 << (k - i));
      // Earlier entries of lin are already written when this fails, so the caller must discard
      // them.
      if ((~_mm256_movemask_pd(ok) & lanes) != 0) return false;
      __m256d term = zl;
      if (summary != 2)
        term = _mm256_add_pd(_mm256_loadu_pd(ind + i), _mm256_mul_pd(_mm256_loadu_pd(kw + i), _mm256_sub_pd(zl, zi)));
      // Stores whole vectors, so terms needs mp slots, not m.
      _mm256_storeu_pd(terms + i, term);
    }
    double acc = 0.0;
    // Added one by one in list order, because summing by lanes would round differently and break
    // the bit-identity with the one-subject form.
    for (int i = 0; i < m; i++)
      if (i != k) acc += terms[i];
    // The divisor is at least 1, as isc_loo_jackknife_lanes turns away m < 2.
    lin[k] = acc / (m - 1);
  }
  return true;
}

// Each lane accumulates one subject's sum down the rows j, which keeps the order of additions of a
// plain loop.
__attribute__((target("avx2"))) void row_sums_avx2(int m, int mp, const double *gt, double *R) {
  for (int i = 0; i < mp; i += 4) {
    __m256d s = _mm256_setzero_pd();
    for (int j = 0; j < m; j++) s = _mm256_add_pd(s, _mm256_loadu_pd(gt + size_t(j) * mp + i));
    _mm256_storeu_pd(R + i, s);
  }
}

}  // namespace

// Unlike the jackknife, this does not check mp: it must be a multiple of 4, or the last vector
// runs past R.
void isc_loo_row_sums_lanes(int m, int mp, const double *gt, double *R) { row_sums_avx2(m, mp, gt, R); }

bool isc_loo_jackknife_ok() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

bool isc_loo_jackknife_lanes(int m, int mp, const double *gt, const double *gii, const double *R, double total,
                             const double *z, const double *r, const double *slope, int summary, const double *ind,
                             const double *kw, double *terms, double *lin) {
  // The vector loop has no remainder step, hence the multiple of 4; a refusal here leaves terms
  // and lin untouched.
  if (m < 2 || mp < m || mp % 4 != 0) return false;
  return jackknife_avx2(m, mp, gt, gii, R, total, z, r, slope, summary, ind, kw, terms, lin);
}
