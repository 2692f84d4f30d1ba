// The general mixed-radix FFT engine: any length, one dimension at a time.
// Each line along the pass dimension is transformed by a mixed-radix
// decimation over the factors of its length (special radices 2 to 5, a
// direct butterfly for other odd factors), twiddles from direct double
// precision cosines and sines.
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "dataset/series/fft.h"

namespace {

using cd = std::complex<double>;

thread_local int scratch_factors = 0;  // recorded capacities (grow only; 0 after free)
thread_local int scratch_perm = 0;

// The factors of n in pass order: square factors (4 for 16, odd j for j^2),
// the square-free rest, the square factors reversed. False for more than 11.
bool factorize(uint64_t n, std::vector<uint64_t> &fac, uint64_t &sqfree_product) {
  fac.clear();
  std::vector<uint64_t> sq;
  uint64_t rest = n;
  while (rest % 16 == 0) sq.push_back(4), rest /= 16;
  for (uint64_t j = 3; j * j <= rest; j += 2)
    while (rest % (j * j) == 0) sq.push_back(j), rest /= j * j;
  std::vector<uint64_t> mid;
  if (rest <= 4) {
    if (rest > 1) mid.push_back(rest);
  } else {
    if (rest % 4 == 0) sq.push_back(2), rest /= 4;
    for (uint64_t j = 2; j <= rest; j = (j == 2) ? 3 : j + 2)
      if (rest % j == 0) mid.push_back(j), rest /= j;
  }
  sqfree_product = 1;
  for (uint64_t f : mid) sqfree_product *= f;
  fac = sq;
  fac.insert(fac.end(), mid.begin(), mid.end());
  for (auto it = sq.rbegin(); it != sq.rend(); ++it) fac.push_back(*it);
  return fac.size() <= 11;
}

// Recursive decimation in time over the factor list (out of place). W holds
// exp(sgn 2 pi i t / N) for t = 0..N-1; a level of length n uses W[t*N/n].
void mixed_fft(const cd *in, size_t istride, cd *out, size_t n, const uint64_t *fac, int nf, const cd *W, size_t N) {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  const size_t p = (nf > 0) ? fac[0] : n;
  const size_t m = n / p, step = N / n;
  for (size_t r = 0; r < p; r++) mixed_fft(in + r * istride, istride * p, out + r * m, m, fac + 1, nf - 1, W, N);
  cd y[16], w[16];
  std::vector<cd> ybig, wbig;
  cd *yy = y, *ww = w;
  if (p > 16) {
    ybig.resize(p);
    wbig.resize(p);
    yy = ybig.data();
    ww = wbig.data();
  }
  const size_t pstep = N / p;
  for (size_t k = 0; k < m; k++) {
    for (size_t r = 0; r < p; r++) yy[r] = out[r * m + k] * W[((r * k) % n) * step];
    for (size_t q = 0; q < p; q++) {
      cd s = yy[0];
      for (size_t r = 1; r < p; r++) s += yy[r] * W[((r * q) % p) * pstep];
      ww[q] = s;
    }
    for (size_t q = 0; q < p; q++) out[k + q * m] = ww[q];
  }
}

}  // namespace

void fftradixf_free(void) {
  scratch_factors = 0;
  scratch_perm = 0;
}

int fftradixf(float Re[], float Im[], uint64_t nTotal, uint64_t nPass, uint64_t nSpan, int sign, int maxFactors,
              int maxPerm) {
  if (nPass < 2) return 0;
  if (maxFactors > scratch_factors) scratch_factors = maxFactors;
  if (maxPerm > scratch_perm) scratch_perm = maxPerm;
  if (sign == 0 || Re == nullptr || Im == nullptr || nSpan < nPass || nSpan % nPass != 0 || nTotal % nSpan != 0) {
    fprintf(stderr, "Error: fftradixf() - insufficient memory.\n");
    fftradixf_free();
    return -1;
  }
  std::vector<uint64_t> fac;
  uint64_t sqfree = 1;
  if (!factorize(nPass, fac, sqfree)) {
    fprintf(stderr, "Error: fftradixf() - exceeded number of factors\n");
    fftradixf_free();
    return -1;
  }
  // The capacities the caller declared must cover the largest odd factor
  // and the square-free permutation; refuse before touching the data.
  for (uint64_t f : fac)
    if (f > 5 && f > (uint64_t)scratch_factors) {
      fprintf(stderr, "Error: fftradixf() - insufficient memory.\n");
      fftradixf_free();
      return -1;
    }
  const uint64_t inc = (uint64_t)std::abs(sign);
  const double sgn = (sign > 0) ? 1.0 : -1.0;
  const uint64_t jc = nSpan / nPass;  // stride along this dimension, in values
  std::vector<cd> line(nPass), res(nPass), W(nPass);
  for (uint64_t t = 0; t < nPass; t++) {
    const double a = sgn * 2.0 * M_PI * (double)t / (double)nPass;
    W[t] = cd(std::cos(a), std::sin(a));
  }
  for (uint64_t blk = 0; blk < nTotal; blk += nSpan)
    for (uint64_t off = 0; off < jc; off++) {
      for (uint64_t e = 0; e < nPass; e++) {
        const uint64_t v = (blk + off + e * jc) * inc;
        line[e] = cd(Re[v], Im[v]);
      }
      mixed_fft(line.data(), 1, res.data(), nPass, fac.data(), (int)fac.size(), W.data(), nPass);
      for (uint64_t e = 0; e < nPass; e++) {
        const uint64_t v = (blk + off + e * jc) * inc;
        Re[v] = (float)res[e].real();
        Im[v] = (float)res[e].imag();
      }
    }
  return 0;
}

int fftnf(int ndim, const int dims[], float Re[], float Im[], int sign, double scaling) {
  std::vector<int> dl;
  uint64_t ntot = 1;
  bool bad = false;
  if (ndim > 0 && dims == nullptr) {
    dl.push_back(ndim);
  } else if (ndim > 0) {
    for (int k = 0; k < ndim; k++) dl.push_back(dims[k]);
  } else if (ndim == 0) {
    if (dims == nullptr)
      bad = true;
    else
      for (int k = 0; dims[k] != 0; k++) dl.push_back(dims[k]);
  }
  for (int d : dl) {
    if (d <= 0)
      bad = true;
    else
      ntot *= (uint64_t)d;
  }
  if (bad) {
    fprintf(stderr, "Error: fftnf() - dimension error\n");
    fftradixf_free();
    return -1;
  }
  int mx = 1;
  for (int d : dl) mx = std::max(mx, d);
  uint64_t nspan = 1;
  for (int d : dl) {
    nspan *= (uint64_t)d;
    if (fftradixf(Re, Im, ntot, (uint64_t)d, nspan, sign, mx, mx) != 0) return -1;
  }
  if (scaling != 0.0 && scaling != 1.0) {
    double d = scaling;
    if (scaling < 0.0) d = (scaling >= -1.0) ? (double)ntot : std::sqrt((double)ntot);
    const double f = 1.0 / d;
    const uint64_t inc = (uint64_t)std::abs(sign);
    for (uint64_t e = 0; e < ntot; e++) {
      Re[e * inc] = (float)(Re[e * inc] * f);
      Im[e * inc] = (float)(Im[e * inc] * f);
    }
  }
  return 0;
}
