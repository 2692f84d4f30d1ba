#include "analysis/mrfft.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// Shared work storage of the transform: gathered sequence (re, im), its
// transform (re, im), and the factor list.
struct FftWork {
  std::vector<float> a_re, a_im, b_re, b_im;
  std::vector<int> fac;
  std::vector<double> tw_re, tw_im;  // twiddles of the current length
  std::vector<double> acc_re, acc_im, rot_re, rot_im;
  int tw_n = 0;
  int tw_sign = 0;
};

FftWork &work() {
  static FftWork w;
  return w;
}

void release_work() {
  FftWork &w = work();
  w = FftWork();
}

template <class T>
void grow(std::vector<T> &v, size_t n) {
  if (v.size() < n) v.resize(n);
}

// Factor list of n: square factors before and after (mirrored) a middle of
// square-free factors.
std::vector<int> factor_length(int n) {
  std::vector<int> pre, mid;
  int r = n;
  while (r % 16 == 0) {
    pre.push_back(4);
    r /= 16;
  }
  for (int j = 3; (long long)j * j <= r; j += 2) {
    while (r % (j * j) == 0) {
      pre.push_back(j);
      r /= j * j;
    }
  }
  if (r <= 4) {
    if (r > 1) mid.push_back(r);
  } else {
    if (r % 4 == 0) {
      pre.push_back(2);
      r /= 4;
    }
    for (int j = 2; j <= r; j = (j == 2) ? 3 : j + 2) {
      if (r % j == 0) {
        mid.push_back(j);
        r /= j;
      }
    }
  }
  std::vector<int> all = pre;
  all.insert(all.end(), mid.begin(), mid.end());
  for (auto it = pre.rbegin(); it != pre.rend(); ++it) all.push_back(*it);
  return all;
}

// Mixed-radix decimation in time: transforms the n values at in (stride
// `stride`) into out[0..n-1] using factors fac[f..].  N is the full length
// of the pass (twiddles are exp(sign 2 pi i j / N)), and tstep = N / n.
void dit(const float *in_re, const float *in_im, int stride, float *out_re, float *out_im, int n,
         const int *fac, int tstep, FftWork &w) {
  if (n == 1) {
    out_re[0] = in_re[0];
    out_im[0] = in_im[0];
    return;
  }
  const int p = fac[0];
  const int m = n / p;
  for (int r = 0; r < p; r++)
    dit(in_re + (size_t)r * stride, in_im + (size_t)r * stride, stride * p, out_re + (size_t)r * m,
        out_im + (size_t)r * m, m, fac + 1, tstep * p, w);
  const int N = w.tw_n;
  double *ar = w.rot_re.data(), *ai = w.rot_im.data();
  double *xr = w.acc_re.data(), *xi = w.acc_im.data();
  for (int k = 0; k < m; k++) {
    // a_r = Y_r[k] * W_n^(r k)
    for (int r = 0; r < p; r++) {
      const double yr = out_re[(size_t)r * m + k], yi = out_im[(size_t)r * m + k];
      const int t = (int)(((int64_t)r * k * tstep) % N);
      const double cr = w.tw_re[t], ci = w.tw_im[t];
      ar[r] = yr * cr - yi * ci;
      ai[r] = yr * ci + yi * cr;
    }
    // X[k + q m] = sum_r a_r * W_p^(r q)
    for (int q = 0; q < p; q++) {
      double sr = 0.0, si = 0.0;
      for (int r = 0; r < p; r++) {
        const int t = (int)(((int64_t)r * q % p) * (N / p));
        const double cr = w.tw_re[t], ci = w.tw_im[t];
        sr += ar[r] * cr - ai[r] * ci;
        si += ar[r] * ci + ai[r] * cr;
      }
      xr[q] = sr;
      xi[q] = si;
    }
    for (int q = 0; q < p; q++) {
      out_re[(size_t)k + (size_t)q * m] = (float)xr[q];
      out_im[(size_t)k + (size_t)q * m] = (float)xi[q];
    }
  }
}

}  // namespace

void fftnf_free(void) { release_work(); }

int fftradixf(float *re, float *im, int ntotal, int npass, int nspan, int isign, int maxf,
              int maxp) {
  if (npass < 2) return 0;
  if (!re || !im || isign == 0 || ntotal < npass || nspan < npass || nspan % npass != 0 ||
      ntotal % nspan != 0) {
    fprintf(stderr, "Error: fftnf_OMP() - dimension error\n");
    release_work();
    return -1;
  }
  std::vector<int> fac = factor_length(npass);
  if (fac.size() > 11) {
    fprintf(stderr, "Error: fftradixf() - exceeded number of factors\n");
    release_work();
    return -1;
  }
  FftWork &w = work();
  const int sgn = isign < 0 ? -1 : 1;
  const int inc = isign < 0 ? -isign : isign;
  int pmax = 1;
  for (int f : fac)
    if (f > pmax) pmax = f;
  try {
    size_t fsz = (size_t)(maxf > npass ? maxf : npass);
    grow(w.a_re, fsz);
    grow(w.a_im, fsz);
    grow(w.b_re, fsz);
    grow(w.b_im, fsz);
    grow(w.fac, (size_t)(maxp > (int)fac.size() ? maxp : (int)fac.size()));
    grow(w.rot_re, (size_t)pmax);
    grow(w.rot_im, (size_t)pmax);
    grow(w.acc_re, (size_t)pmax);
    grow(w.acc_im, (size_t)pmax);
    if (w.tw_n != npass || w.tw_sign != sgn) {
      w.tw_re.resize((size_t)npass);
      w.tw_im.resize((size_t)npass);
      const double base = sgn * 2.0 * M_PI / npass;
      for (int j = 0; j < npass; j++) {
        w.tw_re[(size_t)j] = std::cos(base * j);
        w.tw_im[(size_t)j] = std::sin(base * j);
      }
      w.tw_n = npass;
      w.tw_sign = sgn;
    }
  } catch (const std::bad_alloc &) {
    fprintf(stderr, "Error: fftradixf() - insufficient memory.\n");
    release_work();
    return -1;
  }
  for (size_t i = 0; i < fac.size(); i++) w.fac[i] = fac[i];

  const int step = nspan / npass;  // element distance along this dimension
  const int nouter = ntotal / nspan;
  for (int b = 0; b < nouter; b++) {
    for (int o = 0; o < step; o++) {
      const size_t base = (size_t)b * nspan + o;
      for (int k = 0; k < npass; k++) {
        const size_t idx = (base + (size_t)k * step) * inc;
        w.a_re[(size_t)k] = re[idx];
        w.a_im[(size_t)k] = im[idx];
      }
      dit(w.a_re.data(), w.a_im.data(), 1, w.b_re.data(), w.b_im.data(), npass, w.fac.data(), 1,
          w);
      for (int k = 0; k < npass; k++) {
        const size_t idx = (base + (size_t)k * step) * inc;
        re[idx] = w.b_re[(size_t)k];
        im[idx] = w.b_im[(size_t)k];
      }
    }
  }
  return 0;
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
      if (ntotal > INT_MAX) {
        bad = true;
        break;
      }
    }
  }
  if (bad || isign == 0 || !re || !im) {
    fprintf(stderr, "Error: fftnf_OMP() - dimension error\n");
    release_work();
    return -1;
  }
  int64_t nspan = 1;
  for (int v : d) {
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
  for (int64_t m = n + (n & 1); m <= INT_MAX; m += 2) {
    int64_t r = m;
    for (int f : {2, 3, 5})
      while (r % f == 0) r /= f;
    if (r == 1) return (int)m;
  }
  return -1;
}
