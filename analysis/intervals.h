// Percentile intervals of bootstrap values: the value at a fraction q of
// n ascending values, interpolated linearly between the neighbours of
// position q (n - 1) (numpy's default rule), and the interval that cuts
// alpha/2 from either end.
//
// Two forms of the same rule are kept because runs already written depend
// on their last bits:
// - "mix": x[i] (1 - w) + x[j] w in double, the interval's fractions in
//   float; values sorted with std::sort, a NaN placed above every number
//   (numpy's order);
// - "step": x[i] + (x[j] - x[i]) w, the step x[j] - x[i] taken in float and
//   the fraction q in double; values sorted with qsort by a comparison in
//   which a NaN equals everything (a NaN then stays where the sort leaves it).
// The library's quantile_float_inplace (numeric/order_stats.h) places q at
// q n - 1/2 and is a different estimator.
#pragma once

// qsort comparison of two floats: 1 when a > b, -1 when a < b, else 0 (so
// unordered values compare equal).  Quorrel sorts its rows of null maxima
// with it, and the "step" form its values.
int rsa_float_order(const void *a, const void *b);

// Value at q of n ascending values: x[0] for q <= 0, x[n-1] for q >= 1,
// else the "mix" interpolation at q (n - 1); 0 when n < 1 or x is null.
// The fraction is taken as given (a float fraction converts exactly), so
// callers that work their fractions out in double keep them.
float THD_percentile_mix(int n, const float *sorted, double q);

// Sorts the n values in place (NaN last) and writes the "mix" percentiles at
// alpha/2 and 1 - alpha/2 (both fractions in float); both 0 when n < 1.
void THD_percentile_interval_mix(int n, float *vals, float alpha, float *lo, float *hi);

// Value at q of n ascending values by the "step" interpolation: x[0] for
// q <= 0, x[n-1] for q >= 1; 0 when n < 1 or x is null.
float THD_percentile_step(int n, const float *sorted, double q);

// Sorts the n values in place (qsort, NaN equal to everything) and writes
// the "step" percentiles at alpha/2 and 1 - alpha/2 (fractions in double);
// both 0 when n < 1 or vals is null.
void THD_percentile_interval_step(int n, float *vals, float alpha, float *lo, float *hi);

// Widens the limits lo <= hi to hold a finite estimate (a non-finite one
// leaves them).  Resampled parts of explained variance can lie above their
// estimate in every draw, so their percentiles exclude it.
void THD_interval_hold(float estimate, float *lo, float *hi);

// Symmetric studentised (bootstrap-t) limits est -+ q se, q the "mix"
// percentile at 1 - alpha of the n draws' |t| (t is overwritten by the
// sorted |t| of its finite values), taken as at least the normal quantile
// at 1 - alpha/2; both limits est when none is finite.
void THD_studentized_interval(int n, float *t, float alpha, double est, double se, float *lo, float *hi);

// The share of the group's standard error below which a bootstrap draw's
// own standard error is not taken (studentised limits): a draw of tied
// subjects has none, or almost none.
inline constexpr double THD_BOOT_SE_FLOOR = 0.25;

// Symmetric studentised limits of the mean of n subject values under nb
// draws (idx: nb rows of n subject indices).  A draw's t is its mean less
// the values' mean over its drawn values' s.d. / sqrt(n), taken as at least
// THD_BOOT_SE_FLOOR times se, the values' s.d. / sqrt(n); every draw
// counts.  The limits mean -+ q se (q as THD_studentized_interval) are kept
// within the smallest and largest value, the range of a resample's mean.
// With fisher the values are Fisher z and the limits their tanh.  work
// holds nb floats.  Returns 0 with the limits, 2 with them when a quarter
// of the values, and at least 3, equal the smallest or the largest
// (subjects at a ceiling);
// 1 when the values do not vary (no resample can: both limits NaN); -1
// with both NaN when a value is not finite, n < 2 or an array is missing.
int THD_boot_t_mean_interval(int n, const float *vals, int nb, const int *idx, float alpha, int fisher, float *work,
                             float *lo, float *hi);
