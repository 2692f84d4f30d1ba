#pragma once
// Order statistics of float arrays (medians, MADs, biweights, quantiles,
// modes, means) and the comparison functions handed to the C library's
// qsort.  Optional outputs may be null.  Routines marked "in place" reorder
// the caller's array; the others leave it untouched.

// Median of n values (in place).  0 for n <= 0.
float median_float_inplace(int n, float* a);
// Median and median absolute deviation; array untouched.
void median_mad_float(int n, const float* a, float* med, float* mad);
// Also the mean absolute deviation about the median.
void median_mad_meanabs_float(int n, const float* a, float* med, float* mad, float* meanabs);
// Also Tukey's biweight scale (tuning constant 9 MADs).
void median_mad_biweight_float(int n, const float* a, float* med, float* mad, float* bwv);
// Weighted median: the smallest value at which the cumulative weight (of the
// values sorted ascending, non-positive weights ignored) reaches half the
// total.  Both arrays end sorted by value.  Null w gives the plain median.
float median_weighted_float(int n, float* a, float* w);
// Value at fraction q of the way through the sorted values (in place).
float quantile_float_inplace(int n, float* a, float q);
// Median of |a[i+1] - a[i]|; work (n-1 floats) may be null.
float median_absdiff_float(int n, const float* a, float* work);
// Mean square successive difference.
float mssd_float(int n, const float* a);
float mean_float(int n, const float* a);
float mean_nonzero_float(int n, const float* a);
// Mean and sample standard deviation (never negative).
void mean_stdev_float(int n, const float* a, float* mean, float* sd);
// Mean of the middle half (sorts a in place).
float midmean_float(int n, float* a);
// Most frequent value (first to reach the highest count).
float mode_float(int n, const float* a);
float mode_nonzero_float(int n, const float* a);

// qsort comparators.
int compare_double_desc(const void* a, const void* b);
int compare_float_desc(const void* a, const void* b);
int compare_int_desc(const void* a, const void* b);
int compare_int_asc(const void* a, const void* b);
int compare_int(const void* a, const void* b);
int compare_short(const void* a, const void* b);
int compare_byte(const void* a, const void* b);
int compare_ubyte(const void* a, const void* b);
int compare_double(const void* a, const void* b);
int compare_float(const void* a, const void* b);
// Elements are pointers to text; a null pointer sorts first (compare_path_names).
int compare_string_ptr(const void* a, const void* b);
