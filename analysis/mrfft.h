// Single-precision, in-place, multi-dimensional complex FFT for any length
// (mixed radix over the factors of each dimension), and two routines that
// round a length up to one that transforms quickly.
//
// Data are two float arrays (real and imaginary parts); element k sits at
// index k*|isign| of each, so interleaved data are passed as (x, x+1) with
// isign = -2 or +2.  The first dimension varies fastest.
//
// The passes run on the general engine of the time-series library
// (fftradixf of dataset/series/fft.h), whose work storage is grown on demand,
// never shrunk, released by fftnf_free, and kept per thread.
#pragma once

// Transforms every dimension in order.  dims null: one dimension of length
// ndim.  ndim 0: dims is a list ended by 0.  ndim > 0: the first ndim
// entries.  isign < 0: forward (e^-2 pi i jk/n); > 0: inverse without
// normalisation; |isign| is the stride.  scaling 0 or 1: none; in [-1, 0):
// divide by the element count; below -1: by its square root; other positive
// values: by that value.  0 on success; -1 after a message on stderr (bad
// dimension, too many factors, no memory).
int fftnf_OMP(int ndim, const int *dims, float *re, float *im, int isign, float scaling);

// One pass over the dimension of length npass whose cumulative span (this
// and all faster dimensions) is nspan, in arrays of ntotal elements.
// 0 at once for npass < 2; -1 after a message on failure.
int fftradixf(float *re, float *im, int ntotal, int npass, int nspan, int isign, int maxf,
              int maxp);

// Releases the shared work storage.
void fftnf_free(void);

// Smallest length >= n of the form 2^k, 3*2^k, 5*2^k or 15*2^k from the
// list 2, 4, 6, 8, 10, 12, 16, 20, 24, 30, 32, ...; 2 for n < 3; -1 when no
// such length fits in an int.
int fft_nextup_pow2mix(int n);
// Smallest even number >= n with no prime factors but 2, 3 and 5; 2 for
// n < 3; -1 when none fits in an int.
int fft_nextup_even235(int n);
