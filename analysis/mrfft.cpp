/*
 * Transforms multi-dimensional complex data in place, one dimension after another, and picks fast
 * lengths. fftnf_OMP validates all dimensions first, then runs one pass per dimension with a
 * growing span, and scales last. Errors found by the checks here also release the engine's work
 * storage.
 */
#include "analysis/mrfft.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "dataset/series/fft.h"

void fftnf_free(void) { fftradixf_free(); }

int fftradixf(float *re, float *im, int ntotal, int npass, int nspan, int isign, int maxf,
              int maxp) {
  if (npass < 2) return 0;
  if (!re || !im || isign == 0 || ntotal < npass || nspan < npass || nspan % npass != 0 ||
      ntotal % nspan != 0) {
    fprintf(stderr, "Error: fftnf_OMP() - dimension error\n");
    fftradixf_free();
    return -1;
  }
  // The engine's capacities grow to what this pass needs (its length always
  // suffices), so only the factor limit can refuse a length.
  return fftradixf(re, im, (uint64_t)ntotal, (uint64_t)npass, (uint64_t)nspan, isign, std::max(maxf, npass),
                   std::max(maxp, npass));
}

int fftnf_OMP(int ndim, const int *dims, float *re, float *im, int isign, float scaling) {
  std::vector<int> d;
  bool bad = false;
  if (!dims) {
    // one-dimensional form; a negative length is refused like any other
    if (ndim <= 0)
      bad = true;
    else
      d.push_back(ndim);
  } else if (ndim == 0) {
    // The list form has no count, so a missing 0 at its end would read past the array.
    for (const int *p = dims; *p != 0; p++) {
      if (*p < 0) {
        bad = true;
        break;
      }
      d.push_back(*p);
    }
  } else if (ndim > 0) {
    for (int i = 0; i < ndim; i++) {
      if (dims[i] <= 0) {
        bad = true;
        break;
      }
      d.push_back(dims[i]);
    }
  } else {
    bad = true;
  }
  int64_t ntotal = 1;
  int maxd = 1;
  if (!bad) {
    for (int v : d) {
      ntotal *= v;
      if (v > maxd) maxd = v;
      // Checked after every factor, so the 64-bit product cannot wrap and the later casts to int
      // hold.
      if (ntotal > INT_MAX) {
        bad = true;
        break;
      }
    }
  }
  if (bad || isign == 0 || !re || !im) {
    fprintf(stderr, "Error: fftnf_OMP() - dimension error\n");
    fftradixf_free();
    return -1;
  }
  int64_t nspan = 1;
  for (int v : d) {
    // The span includes the current dimension: dims 4, 3, 2 give spans 4, 12, 24. A pass that
    // fails after earlier ones leaves the arrays partly transformed.
    nspan *= v;
    if (fftradixf(re, im, (int)ntotal, v, (int)nspan, isign, maxd, maxd) != 0) return -1;
  }
  double divisor = 1.0;
  if (scaling == 0.0f || scaling == 1.0f)
    divisor = 1.0;
  else if (scaling >= -1.0f && scaling < 0.0f)
    divisor = (double)ntotal;
  else if (scaling < -1.0f)
    divisor = std::sqrt((double)ntotal);
  else
    divisor = (double)scaling;
  if (divisor != 1.0) {
    const double f = 1.0 / divisor;
    // Steps by the stride, so interleaved data passed as (x, x+1) are each scaled once.
    const int inc = isign < 0 ? -isign : isign;
    for (int64_t k = 0; k < ntotal; k++) {
      re[k * inc] = (float)(re[k * inc] * f);
      im[k * inc] = (float)(im[k * inc] * f);
    }
  }
  return 0;
}

int fft_nextup_pow2mix(int n) {
  if (n < 3) return 2;
  int64_t best = -1;
  // Every candidate of a power p is at least p, so the search ends once p exceeds the best. For n
  // = 25, p = 16 offers 30, and p = 32 then stops it.
  for (int k = 1; k < 40; k++) {
    const int64_t p = (int64_t)1 << k;
    int64_t cand[4] = {p, -1, -1, -1};
    if (p >= 4) cand[1] = 3 * (p >> 1);
    if (p >= 8) cand[2] = 5 * (p >> 2);
    if (p >= 16) cand[3] = 15 * (p >> 3);
    for (int64_t c : cand)
      if (c >= n && (best < 0 || c < best)) best = c;
    if (best >= 0 && p > best) break;
  }
  return (best < 0 || best > INT_MAX) ? -1 : (int)best;
}

int fft_nextup_even235(int n) {
  if (n < 3) return 2;
  // Starts at the next even number: n = 13 tries 14, which leaves 7, then 16, which reduces to 1.
  for (int64_t m = n + (n & 1); m <= INT_MAX; m += 2) {
    int64_t r = m;
    for (int f : {2, 3, 5})
      while (r % f == 0) r /= f;
    if (r == 1) return (int)m;
  }
  return -1;
}
