#pragma once
// In-place ascending sorts of plain arrays, pair sorts (a key array with a
// companion array moved along) and companion-array sorts.
//
// Small arrays go through fixed comparator networks; larger ones through an
// iterative median-of-three quicksort that leaves short segments, finished
// by one insertion pass.  Nothing is allocated; the pending-segment stack
// is bounded (the smaller part of every partition is taken first), so no
// input can overflow it.  Floats compare with ordered IEEE comparisons: a
// NaN makes every comparison false, so such arrays come out permuted but in
// general not sorted.  Null arrays and counts below 2 are left alone.

#include <cstdint>

// Full ascending sorts.
void qsort_short(int n, short* a);
void qsort_int(int n, int* a);
void qsort_float(int n, float* a);
// Descending float sort: sign bits flipped, sorted, flipped back, so each
// element keeps its exact bit pattern.
void qsort_float_desc(int n, float* a);
// Coarse ordering into blocks of at most nblock elements between pivots in
// their final places when 3 <= nblock < n and n >= 28; a full sort otherwise.
void qsort_int_partial(int n, int* a, int nblock);

// Insertion pass only (stable for equal elements).
void isort_short(int n, short* a);
void isort_float(int n, float* a);

// Quicksort phase only: segments of at most `cutoff` elements (at least 3)
// are left unsorted; the float form sorts left-over parts of at most 21
// elements at once by their network.
void qsort_short_coarse(int n, short* a, int cutoff);
void qsort_int_coarse(int n, int* a, int cutoff);
void qsort_float_coarse(int n, float* a, int cutoff);

// Pair sorts: float keys with int companions.
void qsort_pair(int n, float* key, int* comp);
void qsort_pair_desc(int n, float* key, int* comp);
void isort_pair(int n, float* key, int* comp);
void qsort_pair_coarse(int n, float* key, int* comp, int cutoff);
// Int pairs: the companion array is given first, the int keys second.
void qsort_intpair(int n, int* comp, int* key);
void isort_intpair(int n, int* comp, int* key);
void qsort_intpair_coarse(int n, int* comp, int* key, int cutoff);

// Companion-array sorts: the quicksort stage runs for n >= 10 and leaves
// segments of 10 or fewer elements; one insertion pass finishes.
void qsort_floatint(int n, float* key, int* comp);
void qsort_intint(int n, int* key, int* comp);
void qsort_floatfloat(int n, float* key, float* comp);
void qsort_floatptr(int n, float* key, void** comp);
void qsort_doubleint(int n, double* key, int* comp);
void qsort_doubleptr(int n, double* key, double** comp);

// Radix sort of float keys with int companions, for long arrays: ascending
// in the order of `<`, with -0 placed before +0 and equal keys (the same
// bits) left in their input order.  Sorted runs of keys that compare equal
// hold the same keys as qsort_floatint gives, so ranks taken from runs of
// equal keys are the same.  Keys holding a NaN, short arrays (n < 64) and a
// failed scratch allocation go through qsort_floatint instead.  Allocates
// scratch for 3n elements, freed before it returns.
void rsort_floatint(int n, float* key, int* comp);
