#include "programs/Pammick/pammick_engine.h"

#include "analysis/progress_display.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include <immintrin.h>
#include <unistd.h>

#include "dataset/statistics.h"
#include "programs/Pammick/pammick_null_rates.h"
#include "programs/Pammick/pammick_spread.h"
#include "runtime/messages.h"
#include "runtime/ni_memory.h"
#include "runtime/trace.h"
#include "runtime/worker_threads.h"

// How the relabeling loop is made fast without changing a single count.
//
// The statistic of a relabeling is defined as a float rounded from a
// two-pass double computation.  The loops below compute it by a cheaper
// one-pass form (a sign flip keeps the sum of squares; a group's sum of
// squares is a sum of exact squares) together with a bound on how far that
// double can lie from the two-pass double.  When the whole interval of the
// bound rounds to one float, that float is the defined statistic bit for
// bit; otherwise (rarely: near a float rounding boundary, or with heavy
// cancellation) the two-pass form is evaluated for that voxel.  So counts,
// extremes and p-values are exactly those of the definition.

namespace {

constexpr float kInfT = 1e20f;
constexpr double kEps = 1.1102230246251565e-16;  // 2^-53
constexpr float kMostNegative = -FLT_MAX;
constexpr int kBlock = 32;         // voxels per work item of the vectorised loops
constexpr int kLowBits = 10;       // sign-flip bits resolved by the per-voxel table
constexpr long long kChunk = 16384;  // relabelings per pass over the voxels

// ------------------------------------------------------------ progress

// The relabeling loop's progress.  On a terminal: the permuting bar of 40
// cells, redrawn in place whenever the whole percentage changes.  In a log
// (standard error not a terminal) a bar would pile up carriage returns, so
// the shared display writes one line per tenth of the work instead.
//
// The work of a chunk is shared among the workers by blocks of voxels, and
// its relabelings all finish together when its last block does.  So the
// work done is counted in relabelings' worth: the chunks before, and the
// share of the current chunk's voxels already done.  The workers report
// their blocks (TestWork::voxels_done) and the display moves as a tenth (or
// a percent on a terminal) is passed, not when the chunk that holds it ends;
// the chunks stay as large as the kernels want them.
//
// An exact enumeration that its first second shows will take more than ten
// minutes says so then, with what the default random relabelings would
// take: the mode stays as the design chose it, but the user is told.
struct Progress {
  bool terminal = false;
  long long total = 0;
  int last_pct = -1;
  THD_progress p;
  alignas(64) std::atomic<long long> due{0};  // the work at which the display moves next
  std::mutex lock;                // one display at a time
  double start = 0.0, last_draw = 0.0;  // seconds at the start and at the last redraw of the bar
  // The exact enumeration being timed (empty when random or already told).
  std::string exact_label;
  int exact_n = 0;
  Progress(long long k, const pammick_opts &opts, const std::string &label, int n)
      : terminal(isatty(fileno(stderr)) != 0), total(k) {
    if (!terminal)
      THD_progress_start(&p, "Pammick: permuting", "permuting", "relabelings", k, THD_PROGRESS_LINE, 0);
    start = last_draw = now_s();
    if (opts.mode != PAMMICK_RANDOM) exact_label = label, exact_n = n;
    due = next_due();
  }
  // d relabelings' worth of the work is done (from any worker).
  void show(long long d) {
    std::lock_guard<std::mutex> hold(lock);
    const double now = now_s(), el = now - start;
    tell_long_enumeration(d, el);
    if (!terminal) {
      THD_progress_set(&p, d);
    } else {
      const int pct = int(double(d) * 100.0 / double(total));
      // (redrawn every few seconds once the first minute has passed, with the time left)
      if (pct > last_pct || (el >= 60.0 && now - last_draw >= 5.0)) {
        last_pct = pct;
        last_draw = now;
        char bar[41];
        for (int j = 0; j < 40; j++) bar[j] = j < pct * 40 / 100 ? '#' : '-';
        bar[40] = '\0';
        const std::string left =
            el >= 60.0 ? THD_progress_left_text(double(total - d), THD_progress_rate(double(d), el)) : "";
        fprintf(stderr, "\r++ permuting [%s] %3d%% (%lld/%lld)%s\033[K", bar, pct, d, total, left.c_str());
        if (pct > 99) fputc('\n', stderr);
        fflush(stderr);
      }
    }
    due = next_due();
  }

  static double now_s() { return double(NI_clock_time()) * 0.001; }

  // Once a second of an exact enumeration has passed: the warning when the
  // whole of it would take more than ten minutes at that speed.
  void tell_long_enumeration(long long d, double el) {
    if (exact_label.empty() || el < 1.0 || d <= 0) return;
    const double rate = double(d) / el, whole = double(total) / rate;
    if (whole > 600.0)
      WARNING_message("%s (N=%d): the exact enumeration of %lld relabelings will take about %s at its speed so far;\n"
                      "   -mode random -niter %d draws %d of them instead (1/%lld as many)",
                      exact_label.c_str(), exact_n, total, THD_progress_duration_text(whole).c_str(), kRandomIter,
                      kRandomIter, total / kRandomIter);
    exact_label.clear();
  }
  static constexpr int kRandomIter = 10000;  // the -niter of -mode random

 private:
  long long next_due() const {
    if (terminal) return last_pct >= 100 ? LLONG_MAX : THD_progress_mark(total, last_pct + 1, 100);
    return THD_progress_next_line(&p);
  }
};

// ------------------------------------------------------------ random draws

struct Draws {
  unsigned short xsubi[3];
  struct drand48_data buf;
  Draws(long seed, long long k) {
    memset(&buf, 0, sizeof(buf));  // zero state: the standard multiplier and addend
    pammick_seed_iteration(seed, k, xsubi);
  }
  double next() {
    double r = 0.0;
    erand48_r(xsubi, &buf, &r);
    return r;
  }
};

// ------------------------------------------------------------ statistics

// Two-pass one-sample t over d with the samples whose bit of k is set negated.
float flipped_t(const float *d, int n, unsigned long long k, float *work) {
  for (int i = 0; i < n; i++) work[i] = ((k >> i) & 1ULL) ? -d[i] : d[i];
  return pammick_onesample_t(work, n, nullptr);
}

float flipped_t_signs(const float *d, int n, const double *sgn, float *work) {
  for (int i = 0; i < n; i++) work[i] = sgn[i] < 0.0 ? -d[i] : d[i];
  return pammick_onesample_t(work, n, nullptr);
}

// One-pass one-sample t from the sum S, with Q = sum of squares and
// A = sum of magnitudes of the values; false when the bound does not
// settle the float (the caller then uses the two-pass form).  inv_n is 1/n
// and inv_nn1 1/(n(n-1)); one division and one square root per call.
inline bool fast_onesample(double S, double inv_n, double inv_nn1, double Q, double A, double cb, float *out) {
  double m = S * inv_n;
  double SS = Q - S * m;
  double var_n = SS * inv_nn1;  // SS/(n-1)/n
  double isd = 1.0 / std::sqrt(var_n);
  double t = m * isd;
  // |t| (A/|S| + Q/SS + 1) without further divisions
  double at = cb * (A * inv_n * isd + std::fabs(t) * (Q * inv_nn1 * isd * isd + 1.0));
  float lo = float(t - at), hi = float(t + at);
  *out = lo;
  return (SS > 1e-6 * Q) & (S != 0.0) & (lo == hi);
}

// One-pass two-sample t from group 1's sum and sum of squares (exact, in
// sample order) and the voxel's totals T and QT: group 2's are T - S1 and
// QT - Q1.  A is the sum of magnitudes; the bound covers the rounding of
// group 2's mean and spread.  c holds the group-size constants.
struct TwoConst {
  double i1, i2, i11, i21, ipool, isum, n1m1, n2m1;
};
inline bool fast_twosample(double S1, double Q1, double T, double QT, double A, const TwoConst &c, int welch,
                           double cb, double cbd, float *out) {
  double S2 = T - S1, Q2 = QT - Q1;
  double m1 = S1 * c.i1, m2 = S2 * c.i2;
  double SS1 = Q1 - S1 * m1, SS2 = Q2 - S2 * m2;
  double V1 = SS1 * c.i11, V2 = SS2 * c.i21;
  double diff = m1 - m2;
  double se = welch ? std::sqrt(V1 * c.i1 + V2 * c.i2) : std::sqrt((c.n1m1 * V1 + c.n2m1 * V2) * c.ipool * c.isum);
  double mn = std::min(SS1, SS2);
  double inv = 1.0 / (se * mn);  // 1/se and 1/min(SS1, SS2) from one division
  double t = diff * mn * inv;
  // |t| (QT/min(SS1,SS2) + 1) for the spreads, A/(nB se) for group 2's mean
  double at = cb * std::fabs(t) * (QT * se * inv + 1.0) + cbd * A * mn * inv;
  float lo = float(t - at), hi = float(t + at);
  *out = lo;
  return (SS1 > 1e-6 * Q1) & (SS2 > 1e-6 * Q2) & (lo == hi);
}

// -unpooled's statistic.  The Welch t of a voxel whose spreads differ has
// fewer degrees of freedom, so heavier tails, than one whose spreads agree;
// the family-wise maximum of raw t's would be ruled by the voxels of fewest
// degrees of freedom (and their rounding of the null's far tail).  So each
// relabeling's t is turned into the normal deviate of the same tail area
// under its Welch-Satterthwaite degrees of freedom, by Hill's approximation
// (within 0.007 of the exact deviate from 3 degrees of freedom on), and the
// deviates are counted and maximised.

// The Welch-Satterthwaite degrees of freedom of the variances of the two
// means, a = varA/nA and b = varB/nB, with dA = nA-1 and dB = nB-1.
inline double welch_df(double a, double b, double dA, double dB) {
  const double s = a + b;
  return s * s / (a * a / dA + b * b / dB);
}

// The normal deviate z >= 0 with the upper tail area of |t| under Student's
// t with df degrees of freedom (Hill, 1970), from L = log(1 + t^2/df) and
// a = df - 0.5; never above |t|.  w receives sqrt(a L).
inline double deviate_from_log(double L, double a, double *w_out) {
  const double b = 48.0 * a * a;
  const double w2 = a * L, w = std::sqrt(w2);
  *w_out = w;
  return w + w * (w2 + 3.0) / b - w * (((4.0 * w2 + 33.0) * w2 + 240.0) * w2 + 855.0) / (10.0 * b * (b + 0.8 * w2 * w2 + 100.0));
}
inline double normal_deviate(double t, double df) {
  double w = 0.0;
  return deviate_from_log(std::log1p(t * t / df), df - 0.5, &w);
}

// log(y) for finite y >= 1 without a library call, so that the loops using
// it vectorise: within 1e-14 |log y| + 2 eps of the exact value (the
// mantissa's logarithm by the atanh series to its s^17 term).
inline double log_ge1(double y) {
  uint64_t bits;
  std::memcpy(&bits, &y, sizeof bits);
  // y = 2^e m with m in [sqrt(1/2), sqrt(2)): a mantissa from sqrt(2) up
  // is halved and the exponent raised by one
  const uint64_t mant = bits & 0x000fffffffffffffULL;
  const uint64_t big = (mant + (0x0010000000000000ULL - 0x6A09E667F3BCDULL)) >> 52;
  const uint64_t mb = (mant | 0x3ff0000000000000ULL) - (big << 52);
  const uint64_t eb = ((bits >> 52) + big) | 0x4330000000000000ULL;  // 2^52 plus the biased exponent
  double e, m;
  std::memcpy(&e, &eb, sizeof e);
  std::memcpy(&m, &mb, sizeof m);
  e = (e - 4503599627370496.0) - 1023.0;
  const double f = m - 1.0, s = f / (2.0 + f), s2 = s * s;
  const double p =
      s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13 + s2 * (1.0 / 15 + s2 * (1.0 / 17))))))));
  return e * 0.6931471805599453 + (2.0 * s + 2.0 * s * p);
}

// The statistic of one -unpooled relabeling, defined on the residuals e (the
// nA samples of A, then the nB of B, in double) with sample i's sign sgn[i]:
// the two-pass Welch t over the values sgn[i] e[i] (each group's sums taken
// from its first value, so that a group whose values are all equal has no
// spread whatever the rounding of its mean), as its signed normal deviate;
// +-1e20 where the t is infinite, 0 where it is 0 or undefined.
float welch_flip_z(const double *e, int nA, int nB, const double *sgn) {
  const int n = nA + nB;
  const double a0 = sgn[0] * e[0], b0 = sgn[nA] * e[nA];
  double s1 = 0.0, s2 = 0.0;
  for (int i = 0; i < nA; i++) s1 += sgn[i] * e[i] - a0;
  for (int i = nA; i < n; i++) s2 += sgn[i] * e[i] - b0;
  const double m1 = s1 / nA, m2 = s2 / nB;
  double ss1 = 0.0, ss2 = 0.0;
  for (int i = 0; i < nA; i++) {
    const double x = sgn[i] * e[i] - a0 - m1;
    ss1 += x * x;
  }
  for (int i = nA; i < n; i++) {
    const double x = sgn[i] * e[i] - b0 - m2;
    ss2 += x * x;
  }
  const double diff = (a0 - b0) + (m1 - m2);
  const double va = ss1 / (nA - 1) / nA, vb = ss2 / (nB - 1) / nB;
  const double se = std::sqrt(va + vb);
  if (!std::isfinite(se)) return 0.0f;
  if (se <= 0.0) {
    if (diff == 0.0) return 0.0f;
    if (std::isfinite(diff)) return diff > 0.0 ? kInfT : -kInfT;
    return 0.0f;
  }
  const double t = diff / se;
  const double z = normal_deviate(t, welch_df(va, vb, nA - 1.0, nB - 1.0));
  return float(t < 0.0 ? -z : z);
}

// One-pass form of welch_flip_z from the groups' signed sums SA, SB, their
// sums of squares QA, QB (which no flip changes) and sums of magnitudes
// AA, AB, with a bound on its distance from the defined double; false when
// the bound does not settle the float.  Only arithmetic, so that the loop
// over a block's voxels vectorises.  The t's error is below |t| (max(Q/SS)
// + 1) cb for the spreads, as in fast_twosample, and the sums' magnitudes
// over se cbd for the means (whole sums: the two-pass form's shift by a
// group's first value may round by that much); the deviate moves
// relatively at most twice as much as t and as the degrees of freedom (which
// move by at most four times the spreads' relative error), plus its own
// rounding and that of log_ge1, which moves w by a dL / (2 w).
struct WelchConst {
  double iA, iB, iA1, iB1;  // 1/nA, 1/nB, 1/(nA-1), 1/(nB-1)
  double dA, dB;            // nA-1, nB-1
};
inline bool fast_welch_z(double SA, double SB, double QA, double QB, double AA, double AB, const WelchConst &c,
                         double cb, double cbd, float *out) {
  const double mA = SA * c.iA, mB = SB * c.iB;
  const double SSA = QA - SA * mA, SSB = QB - SB * mB;
  const double va = SSA * c.iA1 * c.iA, vb = SSB * c.iB1 * c.iB;
  const double se = std::sqrt(va + vb);
  // 1/se, QA/SSA and QB/SSB from one division (the inputs are floats, so
  // the product neither overflows nor underflows where the spreads pass)
  const double inv = 1.0 / (se * SSA * SSB);
  const double ise = SSA * SSB * inv;
  const double t = (mA - mB) * ise;
  const double ratio = std::max(QA * SSB, QB * SSA) * se * inv;
  const double df = welch_df(va, vb, c.dA, c.dB);
  const double L = log_ge1(1.0 + t * t / df), a = df - 0.5;
  double w = 0.0;
  const double z = deviate_from_log(L, a, &w);
  const double az = z * (12.0 * cb * (ratio + 1.0) + 128.0 * kEps) + 2.0 * cbd * (AA + AB) * ise +
                    a * (1e-14 * L + 6.0 * kEps) / w;
  const double zs = std::copysign(z, t);
  const float lo = float(zs - az), hi = float(zs + az);
  *out = lo;
  return (SSA > 1e-6 * QA) & (SSB > 1e-6 * QB) & (lo == hi);
}

// The one-pass t of fast_welch_z and its bound at; false where the spreads
// fail its test or |t| + at passes kWelchScreenT (beyond which the
// thresholds of welch_thresholds are not checked).
constexpr float kWelchScreenT = 1e4f;
inline bool welch_t_interval(double SA, double SB, double QA, double QB, double AA, double AB, const WelchConst &c,
                             double cb, double cbd, double *t_out, double *at_out) {
  const double mA = SA * c.iA, mB = SB * c.iB;
  const double SSA = QA - SA * mA, SSB = QB - SB * mB;
  const double se = std::sqrt(SSA * c.iA1 * c.iA + SSB * c.iB1 * c.iB);
  const double inv = 1.0 / (se * SSA * SSB);
  const double ise = SSA * SSB * inv;
  const double t = (mA - mB) * ise;
  const double ratio = std::max(QA * SSB, QB * SSA) * se * inv;
  const double at = cb * std::fabs(t) * (ratio + 1.0) + cbd * (AA + AB) * ise;
  *t_out = t;
  *at_out = at;
  return (SSA > 1e-6 * QA) & (SSB > 1e-6 * QB) & (std::fabs(t) + at <= double(kWelchScreenT));
}

// The range of the Welch-Satterthwaite degrees of freedom that any sign
// flip of a voxel's residuals can give: each group's flipped sum lies within
// its sum of magnitudes (AA, AB), so its spread between (Q - A^2/n) and Q;
// the degrees of freedom are a function of the share of the first group's
// variance of the mean, largest (dA + dB) at the share dA / (dA + dB).
void welch_df_range(double QA, double QB, double AA, double AB, int nA, int nB, double *lo, double *hi) {
  const double dA = nA - 1.0, dB = nB - 1.0;
  const double aLo = std::max(0.0, QA - AA * AA / nA) / (nA * dA), aHi = QA / (nA * dA);
  const double bLo = std::max(0.0, QB - AB * AB / nB) / (nB * dB), bHi = QB / (nB * dB);
  const double rLo = aLo + bHi > 0.0 ? aLo / (aLo + bHi) : 0.0, rHi = aHi + bLo > 0.0 ? aHi / (aHi + bLo) : 1.0;
  auto df = [&](double r) { return 1.0 / (r * r / dA + (1.0 - r) * (1.0 - r) / dB); };
  const double peak = dA / (dA + dB);
  // widened by 1e-9 for the rounding of these sums against the flips' own
  *lo = std::max(std::min(dA, dB), std::min(df(rLo), df(rHi)) * (1.0 - 1e-9));
  *hi = std::min(dA + dB, (rLo <= peak && peak <= rHi ? dA + dB : std::max(df(rLo), df(rHi))) * (1.0 + 1e-9));
  if (!(*lo <= *hi)) {  // spreads without finite sums: the whole range
    *lo = std::min(dA, dB);
    *hi = dA + dB;
  }
}

// The thresholds on a relabeling's t that settle whether its deviate counts
// against the observed statistic s of a voxel (|deviate| for 2sided, the
// deviate for 1sided, the deviate in the observed sign for bisided): a t
// (|t|, t, or t in the observed sign) below *no gives a deviate that does
// not count, one at or above *yes one that does, whatever the relabeling's
// degrees of freedom between lo_df and hi_df (welch_df_range).  The deviate
// grows with |t| and, but for 0.4% (Hill's form near 1 degree of freedom,
// |t| up to kWelchScreenT), with the degrees of freedom; the thresholds are
// those of s moved by 1% away from it, at the degrees of freedom that make
// them widest.
void welch_thresholds(float s, int sided, double lo_df, double hi_df, float *no, float *yes) {
  // the t >= 0 at which the deviate reaches q, by regula falsi (Illinois)
  // within a bracket kept about it: its lower end (below = true) or its
  // upper one
  auto reach = [](double q, double df, bool below) {
    if (!(q > 0.0)) return 0.0;
    double lo = q, hi = 1.5 * q + 1.0;  // the deviate never passes t
    double flo = normal_deviate(lo, df) - q, fhi = normal_deviate(hi, df) - q;
    while (fhi < 0.0) {
      lo = hi;
      flo = fhi;
      hi *= 2.0;
      if (hi > 1e30) return below ? lo : std::numeric_limits<double>::infinity();
      fhi = normal_deviate(hi, df) - q;
    }
    int side = 0;
    for (int it = 0; it < 60 && hi - lo > 1e-7 * hi; it++) {
      double mid = hi - fhi * (hi - lo) / (fhi - flo);
      if (!(mid > lo && mid < hi)) mid = 0.5 * (lo + hi);
      const double f = normal_deviate(mid, df) - q;
      if (f < 0.0) {
        lo = mid;
        flo = f;
        if (side == -1) fhi *= 0.5;
        side = -1;
      } else {
        hi = mid;
        fhi = f;
        if (side == 1) flo *= 0.5;
        side = 1;
      }
    }
    return below ? lo : hi;
  };
  const double q = std::fabs(double(s));
  if (!std::isfinite(q) || q >= 1e19) {  // only an infinite t reaches an infinite observed one
    *no = std::numeric_limits<float>::infinity();
    *yes = std::numeric_limits<float>::infinity();
    return;
  }
  // t below tl: |deviate| < q for certain; t at or above th: |deviate| > q
  const double tl = reach(q * 0.99, hi_df, true) * (1.0 - 1e-6);
  const double th = reach(q * 1.01, lo_df, false) * (1.0 + 1e-6);
  if (sided != PAMMICK_1SIDED || s >= 0.0f) {
    *no = std::nextafter(float(tl), 0.0f);
    *yes = std::nextafter(float(th), std::numeric_limits<float>::infinity());
  } else {  // 1sided with s < 0: the deviate counts from t >= -tl, not below -th
    *no = -std::nextafter(float(th), std::numeric_limits<float>::infinity());
    *yes = -std::nextafter(float(tl), 0.0f);
  }
  if (q == 0.0 && (sided != PAMMICK_1SIDED || s >= 0.0f)) *no = *yes = 0.0f;
}

// Whether a relabeling whose t lies in [tl, th] is settled by the voxel's
// thresholds and the extremes m1 (and m2 when bisided), and whether it
// counts.  A deviate never lies beyond its t on either side of 0.
template <int SIDED>
inline bool settled_by_t(double tl, double th, float no, float yes, float sg, float m1, float m2, int *counts) {
  double xl, xh, up1, up2 = 0.0;
  if constexpr (SIDED == PAMMICK_1SIDED) {
    xl = tl;
    xh = th;
    up1 = std::max(th, 0.0);
  } else if constexpr (SIDED == PAMMICK_2SIDED) {
    xh = std::max(th, -tl);
    xl = std::max(std::max(tl, -th), 0.0);
    up1 = xh;
  } else {
    xl = sg > 0.0f ? tl : -th;
    xh = sg > 0.0f ? th : -tl;
    up1 = std::max(th, 0.0);
    up2 = std::max(-tl, 0.0);
  }
  if (!(up1 <= double(m1)) || (SIDED == PAMMICK_BISIDED && !(up2 <= double(m2)))) return false;
  if (xl >= double(yes)) {
    *counts = 1;
    return true;
  }
  if (xh < double(no)) {
    *counts = 0;
    return true;
  }
  return false;
}

// ------------------------------------------------------------ counting

// Adds relabeling statistic o of a voxel to its count and to the extremes.
// The comparison is exact, without the tie floor of the other programs'
// counts (analysis/null_ties.h): each statistic here is rounded once from a
// double computation, so equal statistics are equal floats and count, while
// distinct ones closer than that floor's tolerance (a voxel with one far
// outlier) stay apart.
template <int SIDED>
inline void tally(float o, float s, float sg, int &cnt, float &mx, float &mn) {
  if constexpr (SIDED == PAMMICK_1SIDED) {
    cnt += (o >= s);
    mx = o > mx ? o : mx;
  } else if constexpr (SIDED == PAMMICK_2SIDED) {
    float a = std::fabs(o);
    cnt += (a >= s);
    mx = a > mx ? a : mx;
  } else {
    cnt += (sg * o >= s);
    mx = o > mx ? o : mx;
    mn = -o > mn ? -o : mn;
  }
}

// The working arrays of one test.
struct TestWork {
  const pammick_opts &opts;
  long long K;
  int nthreads;
  std::vector<int64_t> vox;   // masked voxels in index order
  std::vector<int> count;     // nvox
  std::vector<float> stat;    // nvox
  std::vector<float> sign;    // nvox (bisided)
  std::vector<float> nullmax, negmin;
  // per worker extremes of the current chunk
  std::vector<std::vector<float>> wmax, wmin;

  TestWork(const pammick_opts &o, long long k, const uint8_t *mask, int64_t nvox) : opts(o), K(k) {
    for (int64_t v = 0; v < nvox; v++)
      if (mask[v]) vox.push_back(v);
    count.assign(static_cast<size_t>(nvox), 0);
    stat.assign(static_cast<size_t>(nvox), 0.0f);
    sign.assign(static_cast<size_t>(nvox), 1.0f);
    nullmax.assign(static_cast<size_t>(K), kMostNegative);
    if (o.sided == PAMMICK_BISIDED) negmin.assign(static_cast<size_t>(K), kMostNegative);
    nthreads = std::max(1, ORNU_thread_count());
  }

  void observe(int64_t v, float t) {
    stat[v] = (opts.sided == PAMMICK_1SIDED) ? t : std::fabs(t);
    sign[v] = (t < 0.0f) ? -1.0f : 1.0f;
  }

  void infinite_warning(const std::string &label, const float *tarr) const {
    int ninf = 0;
    for (int64_t v : vox)
      if (std::fabs(tarr[v]) >= kInfT) ninf++;
    if (ninf > 0)
      WARNING_message("%s: %d voxel%s identical across all inputs with a nonzero effect, so the t-statistic is "
                      "infinite (stored as %g).\n   The permutation p-value still bounds these, but check for "
                      "constant or degenerate regions inside the mask.",
                      label.c_str(), ninf, ninf == 1 ? " is" : "s are", 1e20);
  }

  // The display that the workers feed, and the chunk under way.
  Progress *prog = nullptr;
  long long chunk_k0 = 0, chunk_len = 0;
  // A cache line of its own (the last member, so the rest of its line is
  // the record's padding): the workers add to it.
  alignas(64) std::atomic<long long> chunk_vox{0};

  void start_chunk(long long k0, long long len) {
    chunk_k0 = k0, chunk_len = len, chunk_vox = 0;
    wmax.assign(static_cast<size_t>(nthreads), std::vector<float>(static_cast<size_t>(len), kMostNegative));
    if (opts.sided == PAMMICK_BISIDED) wmin.assign(static_cast<size_t>(nthreads), std::vector<float>(static_cast<size_t>(len), kMostNegative));
  }

  // A worker has finished nv voxels of the chunk under way: the display
  // moves when the work done passes its next step (one atomic add per block
  // of voxels otherwise).
  void voxels_done(long long nv) {
    if (prog == nullptr) return;
    const long long v = chunk_vox.fetch_add(nv, std::memory_order_relaxed) + nv;
    const long long d = chunk_k0 + chunk_len * v / static_cast<long long>(vox.size());
    if (d >= prog->due.load(std::memory_order_relaxed)) prog->show(d);
  }

  // The maximum is the same whatever order the workers are combined in.
  void end_chunk(long long k0, long long len) {
    for (int w = 0; w < nthreads; w++) {
      for (long long j = 0; j < len; j++) {
        float a = wmax[w][j];
        if (a > nullmax[k0 + j]) nullmax[k0 + j] = a;
        if (opts.sided == PAMMICK_BISIDED && wmin[w][j] > negmin[k0 + j]) negmin[k0 + j] = wmin[w][j];
      }
    }
  }

  int nblocks(int bsize) const { return int((vox.size() + static_cast<size_t>(bsize) - 1) / static_cast<size_t>(bsize)); }
};

// ------------------------------------------------------------ kernels

#include "programs/Pammick/pammick_relabel_records.h"  // NOLINT: part of this file

namespace kernels_base {
#include "programs/Pammick/pammick_exact_tally.h"  // NOLINT: included twice on purpose
#include "programs/Pammick/pammick_kernels.h"        // NOLINT: included twice on purpose
}  // namespace kernels_base

#pragma GCC push_options
#pragma GCC target("avx2")
namespace kernels_avx2 {
namespace scalar {
#include "programs/Pammick/pammick_exact_tally.h"  // NOLINT: included twice on purpose
}  // namespace scalar
#include "programs/Pammick/pammick_interval_screen.h"
#include "programs/Pammick/pammick_kernels.h"  // NOLINT: included twice on purpose
}  // namespace kernels_avx2
#pragma GCC pop_options

// Whether the processor runs the AVX2 build of the kernels.
bool have_avx2() {
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes;
}

template <typename F>
void dispatch_sided(int sided, F &&f) {
  if (sided == PAMMICK_1SIDED)
    f(std::integral_constant<int, PAMMICK_1SIDED>());
  else if (sided == PAMMICK_BISIDED)
    f(std::integral_constant<int, PAMMICK_BISIDED>());
  else
    f(std::integral_constant<int, PAMMICK_2SIDED>());
}

// The number of sign-flip relabelings of n subjects: -niter at random,
// every pattern in exact mode; a count past an int stops the run.
long long sign_flip_count(const pammick_opts &opts, int n, const std::string &label) {
  long long K = 0;
  if (opts.mode == PAMMICK_RANDOM) {
    K = opts.niter;
  } else {
    if (n > 62) ERROR_exit("sign-flip count for %s is too large (%lld); use -mode random -niter N", label.c_str(), 2147483648LL);
    K = 1LL << n;
  }
  if (K < 1 || K > 2147483647LL)
    ERROR_exit("sign-flip count for %s is too large (%lld); use -mode random -niter N", label.c_str(), K);
  return K;
}

// The -unpooled contrast.  Label shuffles of Welch's t mix subjects of
// different spreads into both groups, so their null is narrower than the
// observed t's where the spreads differ (on null data with spreads 3 and 1
// in groups of 6 and 18, family-wise p < 0.05 in most studies).  So the
// contrast flips signs instead: each sample's residual about the voxel's
// common mean (the groups' means weighted by their precisions) keeps its
// group and its spread, and relabeling k is the Welch t of the residuals
// with the flipped ones negated, as its normal deviate (welch_flip_z);
// relabeling 0 (no flip) is the observed t's.
void residual_flip_contrast(const pammick_opts &opts, const std::string &label, const std::string &nameA,
                            const std::string &nameB, const float *const *XA, int nA, const float *const *XB, int nB,
                            const uint8_t *mask, int64_t nvox, const int dims[3], pammick_family &famC) {
  const int n = nA + nB;
  const bool random = opts.mode == PAMMICK_RANDOM;
  const long long K = sign_flip_count(opts, n, label);
  INFO_message("Computing %s: %d sign flips of the residuals about the common mean (Welch t as a normal deviate)", label.c_str(), int(K));
  famC.dof = -1;

  std::vector<const float *> X(static_cast<size_t>(n));
  for (int i = 0; i < nA; i++) X[i] = XA[i];
  for (int i = 0; i < nB; i++) X[nA + i] = XB[i];
  std::vector<uint8_t> observed(static_cast<size_t>(n), 0);
  for (int i = 0; i < nA; i++) observed[i] = 1;

  TestWork W(opts, K, mask, nvox);
  const pammick_spread spread = pammick_measure_spread(XA, nA, XB, nB, W.vox);
  std::vector<double> centre(static_cast<size_t>(nvox), 0.0);
  float *mean = famC.arr[pammick_family::MEAN], *tarr = famC.arr[pammick_family::T];
  pammick_voxel_runs(W.vox.size(), [&](size_t first, size_t end) {
    std::vector<double> e(static_cast<size_t>(n)), ones(static_cast<size_t>(n), 1.0);
    for (size_t q = first; q < end; q++) {
      const int64_t v = W.vox[q];
      double sa = 0.0, sb = 0.0;
      for (int i = 0; i < nA; i++) sa += XA[i][v];
      for (int i = 0; i < nB; i++) sb += XB[i][v];
      const double ma = sa / nA, mb = sb / nB;
      const double c = pammick_common_mean(spread, ma, mb);
      centre[v] = c;
      for (int i = 0; i < n; i++) e[i] = double(X[i][v]) - c;
      tarr[v] = pammick_twosample_t(X.data(), n, nA, observed.data(), v, 1, &mean[v]);
      W.observe(v, welch_flip_z(e.data(), nA, nB, ones.data()));
    }
  });
  W.infinite_warning(label, tarr);
  // the residuals about each group's own mean, whose symmetry the flips assume
  pammick_warn_skew(label, PAMMICK_RATES_UNPOOLED, nA, nB, opts.sided,
                    pammick_measure_skew(
                        n, nA, W.vox, [&](int i, int64_t v) { return double(X[i][v]); }, [](int64_t) { return true; }));
  pammick_warn_spread(label, PAMMICK_RATES_UNPOOLED, nameA, nameB,
                      pammick_measure_spread_blocks(XA, nA, XB, nB, W.vox, dims),
                      pammick_find_outliers(XA, nA, XB, nB, W.vox));

  // the thresholds that settle most relabelings' counts from their t alone
  std::vector<float> no_thr(static_cast<size_t>(nvox), 0.0f), yes_thr(static_cast<size_t>(nvox), 0.0f);
  ORNU_parallel_for(W.nblocks(1024), W.nthreads, [&](int item, int) {
    const size_t e = std::min(W.vox.size(), static_cast<size_t>(item + 1) * 1024);
    for (size_t q = static_cast<size_t>(item) * 1024; q < e; q++) {
      const int64_t v = W.vox[q];
      double QA = 0.0, QB = 0.0, AA = 0.0, AB = 0.0;
      for (int i = 0; i < n; i++) {
        const double e = double(X[i][v]) - centre[v];
        (i < nA ? QA : QB) += e * e;
        (i < nA ? AA : AB) += std::fabs(e);
      }
      double lo_df = 0.0, hi_df = 0.0;
      welch_df_range(QA, QB, AA, AB, nA, nB, &lo_df, &hi_df);
      welch_thresholds(W.stat[v], opts.sided, lo_df, hi_df, &no_thr[v], &yes_thr[v]);
    }
  });

  Progress prog(K, opts, label, n);
  W.prog = &prog;
  std::vector<int> flips;
  for (long long k0 = 0; k0 < K; k0 += kChunk) {
    const long long k1 = std::min(K, k0 + kChunk), len = k1 - k0;
    flips.assign(static_cast<size_t>(len) * (n + 2), 0);
    for (long long j = 0; j < len; j++) {
      int *fj = flips.data() + static_cast<size_t>(j) * (n + 2);
      int *idx = fj + 2;
      int nf = 0;
      if (random) {
        Draws g(opts.seed, k0 + j);
        for (int i = 0; i < n; i++)
          if (g.next() < 0.5) idx[nf++] = i;
      } else {
        const unsigned long long k = static_cast<unsigned long long>(k0 + j);
        for (int i = 0; i < n; i++)
          if ((k >> i) & 1ULL) idx[nf++] = i;
      }
      int nfa = 0;
      while (nfa < nf && idx[nfa] < nA) nfa++;
      fj[0] = nfa;
      fj[1] = nf - nfa;
    }
    W.start_chunk(k0, len);
    dispatch_sided(opts.sided, [&](auto S) {
      if (have_avx2())
        kernels_avx2::residual_flip_chunk<decltype(S)::value>(W, X.data(), n, nA, centre.data(), no_thr.data(),
                                                              yes_thr.data(), flips.data(), len);
      else
        kernels_base::residual_flip_chunk<decltype(S)::value>(W, X.data(), n, nA, centre.data(), no_thr.data(),
                                                              yes_thr.data(), flips.data(), len);
    });
    W.end_chunk(k0, len);
    prog.show(k1);  // relabelings [k0, k1) are complete
  }
  pammick_finish_pvalues(famC, mask, nvox, W.count.data(), W.nullmax.data(),
                         W.negmin.empty() ? nullptr : W.negmin.data(), K, W.stat.data(), W.sign.data(), opts);
}

}  // namespace

// ------------------------------------------------------------ public routines

pammick_family::pammick_family(int64_t nvox) {
  for (float *&a : arr) {
    a = static_cast<float *>(calloc(static_cast<size_t>(nvox > 0 ? nvox : 1), sizeof(float)));
    if (a == nullptr) ERROR_exit("malloc failure");
  }
}

pammick_family::~pammick_family() {
  for (float *a : arr) free(a);
}

float pammick_onesample_t(const float *x, int n, double *mean_out) {
  double sum = 0.0;
  for (int i = 0; i < n; i++) sum += x[i];
  double m = n > 0 ? sum / n : 0.0;
  if (mean_out) *mean_out = m;
  if (n < 2) return 0.0f;
  double ss = 0.0;
  for (int i = 0; i < n; i++) {
    double e = x[i] - m;
    ss += e * e;
  }
  if (ss / (n - 1) <= 0.0) {
    if (m > 0.0) return kInfT;
    if (m < 0.0) return -kInfT;
    return 0.0f;
  }
  return float(m / std::sqrt(ss / (n - 1) / n));
}

float pammick_twosample_t(const float *const *values, int n, int nA, const uint8_t *labelling, int64_t voxel,
                          int welch, float *mean_out) {
  const int nB = n - nA;
  double s1 = 0.0, s2 = 0.0;
  for (int i = 0; i < n; i++) {
    if (labelling[i])
      s1 += values[i][voxel];
    else
      s2 += values[i][voxel];
  }
  double m1 = s1 / nA, m2 = s2 / nB;
  double ss1 = 0.0, ss2 = 0.0;
  for (int i = 0; i < n; i++) {
    double x = values[i][voxel];
    if (labelling[i])
      ss1 += (x - m1) * (x - m1);
    else
      ss2 += (x - m2) * (x - m2);
  }
  double v1 = ss1 / (nA - 1), v2 = ss2 / (nB - 1);
  double diff = m1 - m2;
  if (mean_out) *mean_out = float(diff);
  double se = welch ? std::sqrt(v1 / nA + v2 / nB)
                    : std::sqrt(((nA - 1) * v1 + (nB - 1) * v2) / (n - 2) * (1.0 / nB + 1.0 / nA));
  if (!std::isfinite(se)) return 0.0f;
  if (se <= 0.0) {
    if (diff == 0.0) return 0.0f;
    if (std::isfinite(diff)) return diff > 0.0 ? kInfT : -kInfT;
    return 0.0f;
  }
  return float(diff / se);
}

int pammick_compare_float(const void *a, const void *b) {
  float x = *static_cast<const float *>(a), y = *static_cast<const float *>(b);
  if (x > y) return 1;
  if (x < y) return -1;
  return 0;
}

void pammick_seed_iteration(long seed, long long k, unsigned short xsubi[3]) {
  uint64_t x = uint64_t(seed) + uint64_t(k + 1) * 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  x = x ^ (x >> 31);
  xsubi[0] = (unsigned short)(x & 0xffff);
  xsubi[1] = (unsigned short)((x >> 16) & 0xffff);
  xsubi[2] = (unsigned short)((x >> 32) & 0xffff);
}

void pammick_finish_pvalues(pammick_family &family, const uint8_t *mask, int64_t nvox, const int *count,
                            float *nullmax, float *negmin, long long K, const float *stat, const float *sign,
                            const pammick_opts &opts) {
  ENTRY("pammick_finish_pvalues");
  const bool bisided = opts.sided == PAMMICK_BISIDED;
  qsort(nullmax, static_cast<size_t>(K), sizeof(float), pammick_compare_float);
  if (bisided) qsort(negmin, static_cast<size_t>(K), sizeof(float), pammick_compare_float);
  const long long r = (opts.mode == PAMMICK_RANDOM) ? 1 : 0;
  const float pmin = K < 1 ? 1e-15f : float(1.0 / (2.0 * double(K)));
  const float denom = float(K + r);
  float *t = family.arr[pammick_family::T];
  float *pu = family.arr[pammick_family::P_UNC], *pf = family.arr[pammick_family::P_FWE];
  float *zu = family.arr[pammick_family::Z_UNC], *zf = family.arr[pammick_family::Z_FWE];
  // A p-value is a function of its numerator (count + r, or K + r - L), so a
  // test has at most K + r + 1 distinct z values: each is computed once
  // when that table is not larger than the maps themselves.
  const long long nnum = K + r + 1;
  const bool cached = nnum <= std::max<long long>(nvox, 65536);
  std::vector<float> zc(cached ? static_cast<size_t>(nnum) : 0);
  std::vector<uint8_t> zknown(cached ? static_cast<size_t>(nnum) : 0, 0);
  auto p_of = [&](long long num) {
    const float p = float(num) / denom;
    return bisided ? std::min(1.0f, 2.0f * p) : p;
  };
  auto z_of = [&](long long num, float p) {
    if (!cached) return THD_pval_to_stat(std::clamp(p, pmin, 1.0f), 5, nullptr);
    const size_t i = static_cast<size_t>(num);
    if (!zknown[i]) {
      zc[i] = THD_pval_to_stat(std::clamp(p, pmin, 1.0f), 5, nullptr);
      zknown[i] = 1;
    }
    return zc[i];
  };
  for (int64_t v = 0; v < nvox; v++) {
    if (!mask[v]) {
      pu[v] = pf[v] = 1.0f;
      zu[v] = zf[v] = 0.0f;
      continue;
    }
    if (std::isnan(stat[v])) {
      // No relabeling compares with a NaN statistic (a paired difference that
      // overflowed, say), so its count says nothing: report it as not
      // significant rather than with the smallest p-value.
      pu[v] = pf[v] = 1.0f;
      zu[v] = zf[v] = 0.0f;
      continue;
    }
    const long long num_unc = count[v] + r;
    const float *list = (bisided && sign[v] < 0.0f) ? negmin : nullmax;
    const long long L = std::lower_bound(list, list + K, stat[v]) - list;
    const long long num_fwe = K + r - L;
    const float p_unc = p_of(num_unc), p_fwe = p_of(num_fwe);
    pu[v] = p_unc;
    pf[v] = p_fwe;
    float z1 = z_of(num_unc, p_unc);
    float z2 = z_of(num_fwe, p_fwe);
    if (opts.sided != PAMMICK_1SIDED && t[v] < 0.0f) {
      z1 = -z1;
      z2 = -z2;
    }
    zu[v] = z1;
    zf[v] = z2;
  }
  EXRETURN;
}

void pammick_signflip_test(const pammick_opts &opts, const float *const *A, const float *const *B, int n,
                           const uint8_t *mask, int64_t nvox, pammick_family &family, const std::string &label) {
  ENTRY("pammick_signflip_test");
  const bool random = opts.mode == PAMMICK_RANDOM;
  const long long K = sign_flip_count(opts, n, label);
  INFO_message("Computing %s: %d sign-flip permutations", label.c_str(), int(K));
  family.dof = n - 1;

  TestWork W(opts, K, mask, nvox);
  float *mean = family.arr[pammick_family::MEAN], *tarr = family.arr[pammick_family::T];
  std::vector<float> d(static_cast<size_t>(n));
  int noverflow = 0;
  for (int64_t v : W.vox) {
    bool finite = true;
    for (int i = 0; i < n; i++) {
      d[i] = B ? A[i][v] - B[i][v] : A[i][v];
      if (!std::isfinite(d[i])) finite = false;
    }
    double m = 0.0;
    float t = pammick_onesample_t(d.data(), n, &m);
    mean[v] = float(m);
    tarr[v] = t;
    W.observe(v, t);
    if (!finite) {
      // Finite inputs whose difference overflows: not analysed, like a
      // non-finite input (its NaN statistic gets p 1 and z 0 at the end).
      mean[v] = tarr[v] = 0.0f;
      W.observe(v, std::numeric_limits<float>::quiet_NaN());
      noverflow++;
    }
  }
  if (noverflow > 0)
    WARNING_message("%s: %d voxel%s a paired difference that overflows the float range; not analysed (p 1, z 0).",
                    label.c_str(), noverflow, noverflow == 1 ? " has" : "s have");
  W.infinite_warning(label, tarr);
  // the skewness of the values across subjects, whose symmetry the flips assume
  const auto analysed = [&](int64_t v) { return !std::isnan(W.stat[v]); };
  const pammick_skew skew =
      B ? pammick_measure_skew(
              n, n, W.vox, [&](int i, int64_t v) { return double(A[i][v] - B[i][v]); }, analysed)
        : pammick_measure_skew(
              n, n, W.vox, [&](int i, int64_t v) { return double(A[i][v]); }, analysed);
  pammick_warn_skew(label, PAMMICK_RATES_SIGNFLIP, n, 0, opts.sided, skew);

  Progress prog(K, opts, label, n);
  W.prog = &prog;
  if (!random) {
    const long long step = std::max(1LL << std::min(n, kLowBits), std::min(K, 65536LL));
    for (long long k0 = 0; k0 < K; k0 += step) {
      long long k1 = std::min(K, k0 + step);
      W.start_chunk(k0, k1 - k0);
      dispatch_sided(opts.sided, [&](auto S) {
        if (have_avx2())
          kernels_avx2::exact_signflip_chunk<decltype(S)::value>(W, A, B, n, k0, k1);
        else
          kernels_base::exact_signflip_chunk<decltype(S)::value>(W, A, B, n, k0, k1);
      });
      W.end_chunk(k0, k1 - k0);
      prog.show(k1);  // relabelings [k0, k1) are complete
    }
  } else {
    std::vector<int> flips;
    for (long long k0 = 0; k0 < K; k0 += kChunk) {
      long long k1 = std::min(K, k0 + kChunk), len = k1 - k0;
      flips.assign(static_cast<size_t>(len) * (n + 1), 0);
      for (long long j = 0; j < len; j++) {
        Draws g(opts.seed, k0 + j);
        int *fj = flips.data() + static_cast<size_t>(j) * (n + 1);
        for (int i = 0; i < n; i++)
          if (g.next() < 0.5) fj[1 + fj[0]++] = i;
      }
      W.start_chunk(k0, len);
      dispatch_sided(opts.sided,
                     [&](auto S) {
                       if (have_avx2())
                         kernels_avx2::random_signflip_chunk<decltype(S)::value>(W, A, B, n, flips.data(), len);
                       else
                         kernels_base::random_signflip_chunk<decltype(S)::value>(W, A, B, n, flips.data(), len);
                     });
      W.end_chunk(k0, len);
      prog.show(k1);  // relabelings [k0, k1) are complete
    }
  }
  pammick_finish_pvalues(family, mask, nvox, W.count.data(), W.nullmax.data(),
                         W.negmin.empty() ? nullptr : W.negmin.data(), K, W.stat.data(), W.sign.data(), opts);
  EXRETURN;
}

void pammick_shuffle_test(const pammick_opts &opts, const pammick_test &test, const float *const *samples,
                          const uint8_t *mask, int64_t nvox, const int dims[3], pammick_family &famA,
                          pammick_family &famB, pammick_family &famC) {
  ENTRY("pammick_shuffle_test");
  const int ca = test.cond_a, cbd = test.cond_b;
  const int nA = opts.counts[ca], nB = opts.counts[cbd], n = nA + nB;
  const float *const *XA = samples + opts.offsets[ca];
  const float *const *XB = samples + opts.offsets[cbd];
  pammick_signflip_test(opts, XA, nullptr, nA, mask, nvox, famA, "group " + opts.labels[ca] + " vs 0");
  pammick_signflip_test(opts, XB, nullptr, nB, mask, nvox, famB, "group " + opts.labels[cbd] + " vs 0");

  const std::string label = "contrast " + test.name;
  const bool random = opts.mode == PAMMICK_RANDOM;
  if (opts.unpooled) {
    residual_flip_contrast(opts, label, opts.labels[ca], opts.labels[cbd], XA, nA, XB, nB, mask, nvox, dims, famC);
    EXRETURN;
  }
  long long K = 0;
  if (random) {
    K = opts.niter;
  } else {
    K = pammick_choose_count(nA, nB);
    if (K >= 2147483648LL) ERROR_exit("shuffle count for %s is too large; use -mode random -niter N", label.c_str());
  }
  if (K < 1 || K > 2147483647LL)
    ERROR_exit("shuffle count for %s is too large; use -mode random -niter N", label.c_str());
  INFO_message("Computing %s: %d fixed-size label shuffles", label.c_str(), int(K));
  famC.dof = opts.unpooled ? -1 : n - 2;

  std::vector<const float *> X(static_cast<size_t>(n));
  for (int i = 0; i < nA; i++) X[i] = XA[i];
  for (int i = 0; i < nB; i++) X[nA + i] = XB[i];
  std::vector<uint8_t> observed(static_cast<size_t>(n), 0);
  for (int i = 0; i < nA; i++) observed[i] = 1;

  TestWork W(opts, K, mask, nvox);
  float *mean = famC.arr[pammick_family::MEAN], *tarr = famC.arr[pammick_family::T];
  for (int64_t v : W.vox) {
    float t = pammick_twosample_t(X.data(), n, nA, observed.data(), v, opts.unpooled, &mean[v]);
    tarr[v] = t;
    W.observe(v, t);
  }
  W.infinite_warning(label, tarr);
  pammick_warn_spread(label, PAMMICK_RATES_POOLED, opts.labels[ca], opts.labels[cbd],
                      pammick_measure_spread_blocks(XA, nA, XB, nB, W.vox, dims),
                      pammick_find_outliers(XA, nA, XB, nB, W.vox));

  // Relabelings are made chunk by chunk, so no table of all K labellings
  // is ever held: exact mode carries its combination across chunks.
  std::vector<int> comb(static_cast<size_t>(nA));
  for (int i = 0; i < nA; i++) comb[i] = i;
  std::vector<int> perm(static_cast<size_t>(n));
  std::vector<uint8_t> lab;
  std::vector<int> mem;
  Progress prog(K, opts, label, n);
  W.prog = &prog;
  for (long long k0 = 0; k0 < K; k0 += kChunk) {
    long long k1 = std::min(K, k0 + kChunk), len = k1 - k0;
    lab.assign(static_cast<size_t>(len) * n, 0);
    mem.assign(static_cast<size_t>(len) * nA, 0);
    for (long long j = 0; j < len; j++) {
      uint8_t *row = lab.data() + static_cast<size_t>(j) * n;
      if (!random) {
        if (k0 + j > 0) {
          int i = nA - 1;
          while (i >= 0 && comb[i] == n - nA + i) i--;
          if (i < 0) ERROR_exit("internal error while enumerating group assignments");
          comb[i]++;
          for (int q = i + 1; q < nA; q++) comb[q] = comb[q - 1] + 1;
        }
        for (int i = 0; i < nA; i++) row[comb[i]] = 1;
      } else {
        Draws g(opts.seed, k0 + j);
        for (int i = 0; i < n; i++) perm[i] = i;
        for (int i = 0; i < nA; i++) {
          int jj = i + int(g.next() * (n - i));
          std::swap(perm[i], perm[jj]);
          row[perm[i]] = 1;
        }
      }
    }
    for (long long j = 0; j < len; j++) {
      const uint8_t *row = lab.data() + static_cast<size_t>(j) * n;
      int *mj = mem.data() + static_cast<size_t>(j) * nA;
      for (int i = 0, q = 0; i < n; i++)
        if (row[i]) mj[q++] = i;
    }
    W.start_chunk(k0, len);
    dispatch_sided(opts.sided, [&](auto S) {
      if (have_avx2())
        kernels_avx2::shuffle_chunk<decltype(S)::value>(W, X.data(), n, nA, opts.unpooled, lab.data(), mem.data(), len);
      else
        kernels_base::shuffle_chunk<decltype(S)::value>(W, X.data(), n, nA, opts.unpooled, lab.data(), mem.data(), len);
    });
    W.end_chunk(k0, len);
    prog.show(k1);  // relabelings [k0, k1) are complete
  }
  pammick_finish_pvalues(famC, mask, nvox, W.count.data(), W.nullmax.data(),
                         W.negmin.empty() ? nullptr : W.negmin.data(), K, W.stat.data(), W.sign.data(), opts);
  EXRETURN;
}
