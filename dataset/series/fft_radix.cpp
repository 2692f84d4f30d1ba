// The general mixed-radix FFT engine: any length, one dimension at a time,
// in place, after Singleton's algorithm.  Each pass over a factor of the
// length (square factors first and last, the square-free rest between)
// runs its butterfly (special ones for 2, 3, 4 and 5, a general one for other
// odd factors) and the rotation by the single-precision recurrence; the
// result is then put into natural order, the square part by digit reversal,
// the square-free part by permutation cycles.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "dataset/series/fft.h"

namespace {

// The scratch: four float arrays (at, bt: partial sums of a general odd
// factor and the buffer that carries values along the permutation cycles;
// ck, sk: that factor's cosines and sines) and the int array of the digit
// reversal's counters and the cycles' marks.  It only grows, and is kept
// per thread rather than once for the process: csfft sends its general
// lengths here from every worker thread at once.
struct FftWork {
  std::vector<float> at, bt, ck, sk;
  std::vector<int> np;
  int factor_cap = 0, perm_cap = 0;  // the capacities recorded (0 after fftradixf_free)
};

FftWork &work() {
  thread_local FftWork w;
  return w;
}

// The factors of n in pass order: the square factors (4 for each 16, then j
// for each j^2 of odd j), the rest when it is 2, 3 or 4 or else its
// square-free factors ascending (a 4 in it counted as the square factor 2),
// then the square factors reversed.  kt receives the number of square
// factors before the middle.
std::vector<int> factor_length(int n, int *kt) {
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
  *kt = (int)pre.size();
  std::vector<int> all = pre;
  all.insert(all.end(), mid.begin(), mid.end());
  for (auto it = pre.rbegin(); it != pre.rend(); ++it) all.push_back(*it);
  return all;
}

// The passes over the factor list nfac (m factors, kt square ones first),
// then the reordering.  The data are addressed from 1 as in the algorithm's
// own statement: element k of the real part is re[k - 1].  0, or -1 after a
// message when a general odd factor exceeds maxf or the square-free cycles
// need more than maxp marks.
int radix_passes(float *re, float *im, int ntot, int n, int nspan, int isn, const int *nfac_in, int m, int kt,
                 int maxf, int maxp, FftWork &w) {
#define A(k) re[(k)-1]
#define B(k) im[(k)-1]
  std::vector<int> nfacv(nfac_in, nfac_in + m);
  nfacv.push_back(0);
  int *nfac = nfacv.data() - 1;  // nfac[1..m]
  float *at = w.at.data() - 1, *bt = w.bt.data() - 1, *ck = w.ck.data() - 1, *sk = w.sk.data() - 1;
  int *np = w.np.data() - 1;

  int inc = isn;
  const float c72 = 0.309017f;
  float s72 = 0.95105654f, s120 = 0.8660254f, rad = 3.1415927f;
  if (isn < 0) {
    s72 = -s72, s120 = -s120, rad = -rad, inc = -inc;
  }
  int nt = inc * ntot, ks = inc * nspan, kspan = ks, nn = nt - inc, jc = ks / n;
  const float radf = (float)jc * rad;
  int i = 0, jf = 0, ii = 0;
  int j = 0, jj = 0, k = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, kk = 0, kspnn = 0;
  float sd, cd, c1 = 0, s1 = 0, c2 = 0, s2 = 0, c3 = 0, s3 = 0, aa, bb, ak, bk, aj, bj;
  float akp, akm, ajp, ajm, bkp, bkm, bjp, bjm;

L100:
  // The rotation step of this pass: theta = jc rad / K; cd = 2 sin^2 theta,
  // sd = sin 2 theta, each sine in double and rounded.
  sd = radf / (float)kspan;
  {
    const float sn = (float)std::sin((double)sd);
    cd = 2.0f * sn * sn;
  }
  sd = (float)std::sin((double)(sd + sd));
  kk = 1;
  i++;
  if (nfac[i] != 2) goto L400;
  // factor of 2, with its rotation factor
  kspan /= 2;
  k1 = kspan + 2;
L210:
  k2 = kk + kspan;
  ak = A(k2), bk = B(k2);
  A(k2) = A(kk) - ak, B(k2) = B(kk) - bk;
  A(kk) = A(kk) + ak, B(kk) = B(kk) + bk;
  kk = k2 + kspan;
  if (kk <= nn) goto L210;
  kk -= nn;
  if (kk <= jc) goto L210;
  if (kk > kspan) goto L800;
L220:
  c1 = 1.0f - cd;
  s1 = sd;
L230:
  k2 = kk + kspan;
  ak = A(kk) - A(k2), bk = B(kk) - B(k2);
  A(kk) = A(kk) + A(k2), B(kk) = B(kk) + B(k2);
  A(k2) = c1 * ak - s1 * bk, B(k2) = s1 * ak + c1 * bk;
  kk = k2 + kspan;
  if (kk < nt) goto L230;
  k2 = kk - nt;
  c1 = -c1;
  kk = k1 - k2;
  if (kk > k2) goto L230;
  ak = c1 - (cd * c1 + sd * s1);
  s1 = (sd * c1 - cd * s1) + s1;
  c1 = 2.0f - (ak * ak + s1 * s1);
  s1 = c1 * s1;
  c1 = c1 * ak;
  kk += jc;
  if (kk < k2) goto L230;
  k1 += inc + inc;
  kk = (k1 - kspan) / 2 + jc;
  if (kk <= jc + jc) goto L220;
  goto L100;

L320:  // factor of 3
  k1 = kk + kspan;
  k2 = k1 + kspan;
  ak = A(kk), bk = B(kk);
  aj = A(k1) + A(k2), bj = B(k1) + B(k2);
  A(kk) = ak + aj, B(kk) = bk + bj;
  ak = (float)((double)ak - 0.5 * (double)aj), bk = (float)((double)bk - 0.5 * (double)bj);
  aj = (A(k1) - A(k2)) * s120, bj = (B(k1) - B(k2)) * s120;
  A(k1) = ak - bj, B(k1) = bk + aj;
  A(k2) = ak + bj, B(k2) = bk - aj;
  kk = k2 + kspan;
  if (kk < nn) goto L320;
  kk -= nn;
  if (kk <= kspan) goto L320;
  goto L700;

L400:  // factor of 4
  if (nfac[i] != 4) goto L600;
  kspnn = kspan;
  kspan /= 4;
L410:
  c1 = 1.0f;
  s1 = 0.0f;
L420:
  k1 = kk + kspan;
  k2 = k1 + kspan;
  k3 = k2 + kspan;
  akp = A(kk) + A(k2), akm = A(kk) - A(k2);
  ajp = A(k1) + A(k3), ajm = A(k1) - A(k3);
  A(kk) = akp + ajp;
  ajp = akp - ajp;
  bkp = B(kk) + B(k2), bkm = B(kk) - B(k2);
  bjp = B(k1) + B(k3), bjm = B(k1) - B(k3);
  B(kk) = bkp + bjp;
  bjp = bkp - bjp;
  if (isn < 0) goto L450;
  akp = akm - bjm, akm = akm + bjm;
  bkp = bkm + ajm, bkm = bkm - ajm;
  if (s1 == 0.0f) goto L460;
L430:
  A(k1) = akp * c1 - bkp * s1, B(k1) = akp * s1 + bkp * c1;
  A(k2) = ajp * c2 - bjp * s2, B(k2) = ajp * s2 + bjp * c2;
  A(k3) = akm * c3 - bkm * s3, B(k3) = akm * s3 + bkm * c3;
  kk = k3 + kspan;
  if (kk <= nt) goto L420;
L440:
  c2 = c1 - (cd * c1 + sd * s1);
  s1 = (sd * c1 - cd * s1) + s1;
  c1 = 2.0f - (c2 * c2 + s1 * s1);
  s1 = c1 * s1;
  c1 = c1 * c2;
  c2 = c1 * c1 - s1 * s1;
  s2 = 2.0f * c1 * s1;
  c3 = c2 * c1 - s2 * s1;
  s3 = c2 * s1 + s2 * c1;
  kk = kk - nt + jc;
  if (kk <= kspan) goto L420;
  kk = kk - kspan + inc;
  if (kk <= jc) goto L410;
  if (kspan == jc) goto L800;
  goto L100;
L450:
  akp = akm + bjm, akm = akm - bjm;
  bkp = bkm - ajm, bkm = bkm + ajm;
  if (s1 != 0.0f) goto L430;
L460:
  A(k1) = akp, B(k1) = bkp;
  A(k2) = ajp, B(k2) = bjp;
  A(k3) = akm, B(k3) = bkm;
  kk = k3 + kspan;
  if (kk <= nt) goto L420;
  goto L440;

L510:  // factor of 5
  c2 = 0.095491506f - s72 * s72;
  s2 = 0.618034f * s72;
L520:
  k1 = kk + kspan;
  k2 = k1 + kspan;
  k3 = k2 + kspan;
  k4 = k3 + kspan;
  akp = A(k1) + A(k4), akm = A(k1) - A(k4);
  bkp = B(k1) + B(k4), bkm = B(k1) - B(k4);
  ajp = A(k2) + A(k3), ajm = A(k2) - A(k3);
  bjp = B(k2) + B(k3), bjm = B(k2) - B(k3);
  aa = A(kk), bb = B(kk);
  A(kk) = aa + akp + ajp, B(kk) = bb + bkp + bjp;
  ak = akp * c72 + ajp * c2 + aa, bk = bkp * c72 + bjp * c2 + bb;
  aj = akm * s72 + ajm * s2, bj = bkm * s72 + bjm * s2;
  A(k1) = ak - bj, A(k4) = ak + bj;
  B(k1) = bk + aj, B(k4) = bk - aj;
  ak = akp * c2 + ajp * c72 + aa, bk = bkp * c2 + bjp * c72 + bb;
  aj = akm * s2 - ajm * s72, bj = bkm * s2 - bjm * s72;
  A(k2) = ak - bj, A(k3) = ak + bj;
  B(k2) = bk + aj, B(k3) = bk - aj;
  kk = k4 + kspan;
  if (kk < nn) goto L520;
  kk -= nn;
  if (kk <= kspan) goto L520;
  goto L700;

L600:  // any other odd factor
  k = nfac[i];
  kspnn = kspan;
  kspan /= k;
  if (k == 3) goto L320;
  if (k == 5) goto L510;
  if (k > maxf) {
    fprintf(stderr, "Error: fftradixf() - insufficient memory.\n");
    return -1;
  }
  if (k == jf) goto L640;
  jf = k;
  s1 = (rad + rad) / (float)k;
  c1 = (float)std::cos((double)s1);
  s1 = (float)std::sin((double)s1);
  ck[jf] = 1.0f;
  sk[jf] = 0.0f;
  j = 1;
L630:
  ck[j] = ck[k] * c1 + sk[k] * s1;
  sk[j] = ck[k] * s1 - sk[k] * c1;
  k--;
  ck[k] = ck[j];
  sk[k] = -sk[j];
  j++;
  if (j < k) goto L630;
L640:
  k1 = kk;
  k2 = kk + kspnn;
  aa = A(kk), bb = B(kk);
  ak = aa, bk = bb;
  j = 1;
  k1 += kspan;
L650:
  k2 -= kspan;
  j++;
  at[j] = A(k1) + A(k2);
  ak = at[j] + ak;
  bt[j] = B(k1) + B(k2);
  bk = bt[j] + bk;
  j++;
  at[j] = A(k1) - A(k2);
  bt[j] = B(k1) - B(k2);
  k1 += kspan;
  if (k1 < k2) goto L650;
  A(kk) = ak, B(kk) = bk;
  k1 = kk;
  k2 = kk + kspnn;
  j = 1;
L660:
  k1 += kspan;
  k2 -= kspan;
  jj = j;
  ak = aa, bk = bb;
  aj = 0.0f, bj = 0.0f;
  k = 1;
L670:
  k++;
  ak = at[k] * ck[jj] + ak;
  bk = bt[k] * ck[jj] + bk;
  k++;
  aj = at[k] * sk[jj] + aj;
  bj = bt[k] * sk[jj] + bj;
  jj += j;
  if (jj > jf) jj -= jf;
  if (k < jf) goto L670;
  k = jf - j;
  A(k1) = ak - bj, B(k1) = bk + aj;
  A(k2) = ak + bj, B(k2) = bk - aj;
  j++;
  if (j < k) goto L660;
  kk += kspnn;
  if (kk <= nn) goto L640;
  kk -= nn;
  if (kk <= kspan) goto L640;

L700:  // rotation factors (factors other than 2 and 4)
  if (i == m) goto L800;
  kk = jc + 1;
L710:
  c2 = 1.0f - cd;
  s1 = sd;
L720:
  c1 = c2;
  s2 = s1;
  kk += kspan;
L730:
  ak = A(kk);
  A(kk) = c2 * ak - s2 * B(kk);
  B(kk) = s2 * ak + c2 * B(kk);
  kk += kspnn;
  if (kk <= nt) goto L730;
  ak = s1 * s2;
  s2 = s1 * c2 + c1 * s2;
  c2 = c1 * c2 - ak;
  kk = kk - nt + kspan;
  if (kk <= kspnn) goto L730;
  c2 = c1 - (cd * c1 + sd * s1);
  s1 = s1 + (sd * c1 - cd * s1);
  c1 = 2.0f - (c2 * c2 + s1 * s1);
  s1 = c1 * s1;
  c2 = c1 * c2;
  kk = kk - kspnn + jc;
  if (kk <= kspan) goto L720;
  kk = kk - kspan + jc + inc;
  if (kk <= jc + jc) goto L710;
  goto L100;

L800:  // reordering, first the square factors (mirrored digit reversal)
  np[1] = ks;
  if (kt == 0) goto L890;
  k = kt + kt + 1;
  if (m < k) k--;
  j = 1;
  np[k + 1] = jc;
L810:
  np[j + 1] = np[j] / nfac[j];
  np[k] = np[k + 1] * nfac[j];
  j++;
  k--;
  if (j < k) goto L810;
  k3 = np[k + 1];
  kspan = np[2];
  kk = jc + 1;
  k2 = kspan + 1;
  j = 1;
  // One swap loop serves a one-dimensional transform and each pass of
  // several dimensions alike.
L850:
  k = kk + jc;
L860:
  ak = A(kk), A(kk) = A(k2), A(k2) = ak;
  bk = B(kk), B(kk) = B(k2), B(k2) = bk;
  kk += inc;
  k2 += inc;
  if (kk < k) goto L860;
  kk = kk + ks - jc;
  k2 = k2 + ks - jc;
  if (kk < nt) goto L850;
  k2 = k2 - nt + kspan;
  kk = kk - nt + jc;
  if (k2 < ks) goto L850;
L870:
  k2 -= np[j];
  j++;
  k2 += np[j + 1];
  if (k2 > np[j]) goto L870;
  j = 1;
L880:
  if (kk < k2) goto L850;
  kk += jc;
  k2 += kspan;
  if (k2 < ks) goto L880;
  if (kk < ks) goto L870;
  jc = k3;
L890:  // then the square-free middle, by permutation cycles
  if (2 * kt + 1 >= m) goto done;
  kspnn = np[kt + 1];
  j = m - kt;
  nfac[j + 1] = 1;
L900:
  nfac[j] = nfac[j] * nfac[j + 1];
  j--;
  if (j != kt) goto L900;
  kt++;
  nn = nfac[kt] - 1;
  if (nn > maxp) {
    fprintf(stderr, "Error: fftradixf() - insufficient memory.\n");
    return -1;
  }
  jj = 0;
  j = 0;
  goto L906;
L902:
  jj -= k2;
  k2 = kk;
  k++;
  kk = nfac[k];
L904:
  jj += kk;
  if (jj >= k2) goto L902;
  np[j] = jj;
L906:
  k2 = nfac[kt];
  k = kt + 1;
  kk = nfac[k];
  j++;
  if (j <= nn) goto L904;
  // the cycles of length above 1
  j = 0;
  goto L914;
L910:
  k = kk;
  kk = np[k];
  np[k] = -kk;
  if (kk != j) goto L910;
  k3 = kk;
L914:
  j++;
  kk = np[j];
  if (kk < 0) goto L914;
  if (kk != j) goto L910;
  np[j] = -j;
  if (j != nn) goto L914;
  maxf *= inc;
  goto L950;
L924:
  j--;
  if (np[j] < 0) goto L924;
  jj = jc;
L926:
  kspan = jj;
  if (jj > maxf) kspan = maxf;
  jj -= kspan;
  k = np[j];
  kk = jc * k + ii + jj;
  k1 = kk + kspan;
  k2 = 0;
L928:
  k2++;
  at[k2] = A(k1), bt[k2] = B(k1);
  k1 -= inc;
  if (k1 != kk) goto L928;
L932:
  k1 = kk + kspan;
  k2 = k1 - jc * (k + np[k]);
  k = -np[k];
L936:
  A(k1) = A(k2), B(k1) = B(k2);
  k1 -= inc;
  k2 -= inc;
  if (k1 != kk) goto L936;
  kk = k2;
  if (k != j) goto L932;
  k1 = kk + kspan;
  k2 = 0;
L940:
  k2++;
  A(k1) = at[k2], B(k1) = bt[k2];
  k1 -= inc;
  if (k1 != kk) goto L940;
  if (jj != 0) goto L926;
  if (j != 1) goto L924;
L950:
  j = k3 + 1;
  nt -= kspnn;
  ii = nt - inc + 1;
  if (nt >= 0) goto L924;
done:
  return 0;
#undef A
#undef B
}

}  // namespace

void fftradixf_free(void) { work() = FftWork(); }

int fftradixf(float Re[], float Im[], uint64_t nTotal, uint64_t nPass, uint64_t nSpan, int sign, int maxFactors,
              int maxPerm) {
  if (nPass < 2) return 0;
  FftWork &w = work();
  // The factors are found before the scratch is sized (the same refusal,
  // the data untouched either way), so that a refused length allocates
  // nothing.
  int kt = 0;
  const std::vector<int> fac = factor_length((int)std::min<uint64_t>(nPass, INT_MAX), &kt);
  if (fac.size() > 11) {
    fprintf(stderr, "Error: fftradixf() - exceeded number of factors\n");
    fftradixf_free();
    return -1;
  }
  // Capacities: grow to what the caller asks for; a smaller request uses
  // the capacity already recorded.
  try {
    if (maxFactors > w.factor_cap) {
      for (auto *v : {&w.at, &w.bt, &w.ck, &w.sk}) v->assign((size_t)maxFactors + 2, 0.0f);
      w.factor_cap = maxFactors;
    }
    if (maxPerm > w.perm_cap) {
      w.np.assign((size_t)maxPerm + 2, 0);
      w.perm_cap = maxPerm;
    }
  } catch (const std::bad_alloc &) {
    w.factor_cap = w.perm_cap = 0;
  }
  // The index arithmetic is in int: an array whose floats do not fit, a
  // missing array, no stride or a span that does not divide is refused here,
  // with the scratch message (the data untouched).
  const uint64_t inc = (uint64_t)std::abs((long long)sign);
  if (w.factor_cap < 1 || w.perm_cap < 1 || Re == nullptr || Im == nullptr || sign == 0 || nSpan < nPass ||
      nSpan % nPass != 0 || nTotal % nSpan != 0 || nTotal > (uint64_t)INT_MAX / inc) {
    fprintf(stderr, "Error: fftradixf() - insufficient memory.\n");
    fftradixf_free();
    return -1;
  }
  // The digit reversal's counters sit in the same int array; it holds them
  // whatever the caller's capacity.
  if (w.np.size() < fac.size() + 3) w.np.resize(fac.size() + 3, 0);
  if (radix_passes(Re, Im, (int)nTotal, (int)nPass, (int)nSpan, sign, fac.data(), (int)fac.size(), kt, w.factor_cap,
                   w.perm_cap, w) != 0) {
    fftradixf_free();
    return -1;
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
