// Single-precision complex FFTs. csfft transforms one vector in place:
// X[k] = sum_j x[j] exp(s 2 pi i j k / n), s = +1 for mode > 0, else -1,
// unnormalised unless the inverse-scaling switch is on (then a top-level
// mode > 0 transform is multiplied by 1/n). Even lengths 2^p 3^i 5^j (i, j
// <= 3, n <= 32768) take fast kernels; every other length goes through the
// general mixed-radix engine fftradixf. Caches are per thread: transforms may
// run on several threads at once (set the two switches before starting them).
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// Transforms x in place; 0 on success, -1 when the general engine failed
// (its message printed; the vector is then not a valid transform).
int csfft(int mode, int n, complex *x);
void csfft_scale_inverse(int scl);
void csfft_force_general(int force);
int csfft_next_fast_length(int n);  // smallest 2^p 3^i 5^j >= n, i,j <= 3
int csfft_next_even_length(int n);  // smallest even 2^p 3^i 5^j >= n, i,j <= 1
int csfft_round_up_even(int n);     // n+1 for positive odd n
int csfft_returns_one(void);
// count transforms of length n on consecutive vectors.
void csfft_many(int mode, int n, int count, complex *x);

// 1 when csfft takes length n through the general engine (not a fast
// length, beyond 32768, or the general engine forced), else 0.
int csfft_uses_general(int n);
// The inverse-scaling switch as last set (0 off).
int csfft_inverse_scaled(void);
// The force-general switch as last set (0 off).
int csfft_general_forced(void);
// The twiddles the fast kernels use, formed exactly as they form them:
// csfft_twiddles writes (cos, sin) of 2 pi k / n for k < count (entry 0
// exactly (1, 0)); csfft_radix2_twiddles writes the n-1 radix-2 entries of
// power-of-two length n for mode (> 0 positive exponent), stage m (1, 2,
// 4, ...) at m-1 .. 2m-2, by the rotation recurrence.
void csfft_twiddles(int count, int n, complex *out);
void csfft_radix2_twiddles(int n, int mode, complex *out);

// Fast-path pieces (lengths as documented; other lengths end the program).
void csfft_build_tables(int n);
void csfft_kernel_8(int mode, complex *x);
void csfft_kernel_16(int mode, complex *x);
void csfft_kernel_32(int mode, complex *x);
void csfft_kernel_64(int mode, complex *x);
void csfft_kernel_128(int mode, complex *x);
void csfft_kernel_256(int mode, complex *x);
void csfft_kernel_512(int mode, complex *x);
void fft_4dec(int mode, int n, complex *x);
void fft_3dec(int mode, int n, complex *x);
void fft_5dec(int mode, int n, complex *x);

// The general engine: one pass over one dimension of an array of nTotal
// complex values (stride |sign| floats between values; sign > 0: positive
// exponent), in place.  maxFactors and maxPerm are the scratch capacities
// the pass needs (the length of the longest dimension always suffices); the
// scratch grows to them, is kept per thread, and is released by
// fftradixf_free and by every failure.  0, or -1 after a message on
// standard error (more than 11 factors; a general odd factor above
// maxFactors; more square-free cycle marks than maxPerm).
int fftradixf(float Re[], float Im[], uint64_t nTotal, uint64_t nPass, uint64_t nSpan, int sign, int maxFactors,
              int maxPerm);
void fftradixf_free(void);
// n-dimensional transform (dimension 0 fastest) with optional scaling:
// 0 or 1 none, s > 0 divide by s, [-1,0) divide by N, < -1 by sqrt(N).
int fftnf(int ndim, const int dims[], float Re[], float Im[], int sign, double scaling);
