// Minimum and maximum of the values of one array, exactly as the loop that
// keeps the first value and replaces it only by a strictly smaller (or
// larger) one: NaNs after the first value are passed over, a NaN first
// value is the answer, and among values that compare equal (-0 and +0) the
// first one is kept.  Arrays of AVX2 machines are scanned eight values at a
// time with that same rule; the answers are the same bits either way.
#ifndef ORNU_DATASET_BRICK_MINMAX_H
#define ORNU_DATASET_BRICK_MINMAX_H

#include <cstdint>

// Minimum and maximum of p[0..n-1] into *lo and *hi; nothing is written
// when n < 1 or p is null.
void THD_float_minmax(const float *p, int64_t n, float *lo, float *hi);
void THD_short_minmax(const int16_t *p, int64_t n, float *lo, float *hi);
void THD_byte_minmax(const uint8_t *p, int64_t n, float *lo, float *hi);

// The same answers by one value at a time (no vector code).
void THD_float_minmax_scalar(const float *p, int64_t n, float *lo, float *hi);

#endif
