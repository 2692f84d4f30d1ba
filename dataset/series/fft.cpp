/*
 * Transforms complex vectors in place, cutting fast lengths recursively into halves, quarters,
 * thirds or fifths and handing the rest to fftradixf. csfft chooses the route from the length; the
 * splitting steps copy interleaved parts into scratch, transform each part, then recombine them
 * into x with twiddle factors. Twiddles and scratch are cached per thread, and the level counters
 * give each nested step of one radix its own cache. nest_depth marks calls made from inside a
 * split, so that inverse scaling is applied once, to the whole vector.
 */
#include "dataset/series/fft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

int scale_inverse = 0;
int force_general = 0;
// Caches and recursion state are per thread, so transforms may run on
// several threads at once (the two switches above are process-wide).
thread_local int nest_depth = 0;
thread_local int remembered_n = -1;
thread_local int remembered_general = 0;

inline complex cmul(complex a, complex b) { return complex{a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r}; }
inline complex cadd(complex a, complex b) { return complex{a.r + b.r, a.i + b.i}; }
inline complex csub(complex a, complex b) { return complex{a.r - b.r, a.i - b.i}; }
// s*i*z for s = +1 or -1.
inline complex si_mul(float s, complex z) { return complex{-s * z.i, s * z.r}; }

// Table entries (cos, sin) of 2 pi k / n for k < count; entry 0 exactly (1, 0).
void fill_table(std::vector<complex> &t, int count, int n) {
  t.resize((size_t)count);
  for (int k = 0; k < count; k++) {
    if (k == 0) {
      t[0] = complex{1.0f, 0.0f};
      continue;
    }
    const double a = 2.0 * M_PI * k / n;
    t[k] = complex{(float)std::cos(a), (float)std::sin(a)};
  }
}

// Tables hold the positive exponent only; the conjugate serves the negative one, and mode 0 counts
// as negative.
inline complex tw(const std::vector<complex> &t, int k, int mode) {
  complex w = t[(size_t)k];
  if (mode <= 0) w.i = -w.i;
  return w;
}

// ---------------------------------------------------------------- power-of-two tables
thread_local int built_n = -666;
thread_local std::vector<complex> pos_tab, neg_tab;

void fft2(complex *x) {
  const complex a = x[0], b = x[1];
  x[0] = cadd(a, b);
  x[1] = csub(a, b);
}

// Two rounds of pair sums. For x = 1, 2, 3, 4 the sums e, f are 4, 6 and the differences a, b are
// -2, -2, giving 10 and -2 at places 0 and 2; with mode > 0, places 1 and 3 get -2-2i and -2+2i.
void fft4(int mode, complex *x) {
  const float s = (mode > 0) ? 1.0f : -1.0f;
  const complex e = cadd(x[0], x[2]), f = cadd(x[1], x[3]);
  const complex a = csub(x[0], x[2]), b = csub(x[1], x[3]);
  x[0] = cadd(e, f);
  x[2] = csub(e, f);
  x[1] = cadd(a, si_mul(s, b));
  x[3] = csub(a, si_mul(s, b));
}

// Radix-2 decimation in time from the power-of-two tables (lengths 8..32).
void radix2_from_tables(int mode, int n, complex *x) {
  if (built_n != n) csfft_build_tables(n);
  const std::vector<complex> &tab = (mode > 0) ? pos_tab : neg_tab;
  // Bit-reversal permutation: j counts in step with i but carries from the top bit down, so for n
  // = 8 it runs 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j exchanges each pair once; a second
  // swap would undo the first.
  for (int i = 1, j = 0; i < n; i++) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (int m = 1; m < n; m *= 2)
    for (int j0 = 0; j0 < n; j0 += 2 * m)
      for (int j = 0; j < m; j++) {
        const complex a = x[j0 + j];
        const complex b = (j == 0) ? x[j0 + j + m] : cmul(tab[(size_t)(m - 1 + j)], x[j0 + j + m]);
        x[j0 + j] = cadd(a, b);
        x[j0 + j + m] = csub(a, b);
      }
}

// Radix-4 combination of the four quarter transforms in sc into x.
void radix4_combine(int mode, int m, complex *x, complex *const sc[4], const std::vector<complex> &t) {
  const float s = (mode > 0) ? 1.0f : -1.0f;
  // The largest twiddle index is 3(m-1), hence tables of 3m entries. The inputs must lie outside
  // x, since each round writes four places spread over it.
  for (int k = 0; k < m; k++) {
    const complex a = sc[0][k];
    const complex b = cmul(tw(t, k, mode), sc[1][k]);
    const complex c = cmul(tw(t, 2 * k, mode), sc[2][k]);
    const complex d = cmul(tw(t, 3 * k, mode), sc[3][k]);
    const complex ac = cadd(a, c), amc = csub(a, c), bd = cadd(b, d), bmd = csub(b, d);
    x[k] = cadd(ac, bd);
    x[k + m] = cadd(amc, si_mul(s, bmd));
    x[k + 2 * m] = csub(ac, bd);
    x[k + 3 * m] = csub(amc, si_mul(s, bmd));
  }
}

// Split-by-four kernel for one fixed length. Each size keeps its own thread_local instance, so 512
// calling 128 does not overwrite the scratch of the outer call. Table and scratch are filled on
// the first run.
struct QuarterKernel {
  int n;
  void (*sub)(int, complex *);
  std::vector<complex> table;
  std::vector<complex> scr[4];
  bool built = false;
  void run(int mode, complex *x) {
    const int m = n / 4;
    if (!built) {
      fill_table(table, 3 * m, n);
      for (auto &s : scr) s.resize((size_t)m);
      built = true;
    }
    for (int i = 0; i < m; i++)
      for (int r = 0; r < 4; r++) scr[r][(size_t)i] = x[4 * i + r];
    for (auto &s : scr) sub(mode, s.data());
    complex *const sc[4] = {scr[0].data(), scr[1].data(), scr[2].data(), scr[3].data()};
    radix4_combine(mode, m, x, sc, table);
  }
};

// Per-level cache of a decimation step.
struct LevelCache {
  // Part length m the table and scratch were made for; -1 before the first use. Each cache array
  // serves one radix, so m alone also fixes n.
  int cached = -1;
  std::vector<complex> table;
  std::vector<complex> scr[5];
};

// Transform of a sub-vector of length m inside a decimation step.
void sub_transform(int mode, int m, complex *v) {
  // These powers of two go straight to their kernels without csfft's length test. Other lengths
  // return to csfft, which does not scale them because csfft and csfft_many raise nest_depth
  // around the split. listed_in_subtransform in fft_batch.cpp repeats this list, so the two must
  // change together.
  switch (m) {
    case 1: return;
    case 2: fft2(v); return;
    case 4: fft4(mode, v); return;
    case 8: csfft_kernel_8(mode, v); return;
    case 16: csfft_kernel_16(mode, v); return;
    case 32: csfft_kernel_32(mode, v); return;
    case 64: csfft_kernel_64(mode, v); return;
    case 128: csfft_kernel_128(mode, v); return;
    case 256: csfft_kernel_256(mode, v); return;
    case 512: csfft_kernel_512(mode, v); return;
    case 1024:
    case 2048: fft_4dec(mode, m, v); return;
    default: csfft(mode, m, v); return;
  }
}

// Current nesting of each split, used as the index into its caches. Without it length 18 would
// lose its outer scratch: its parts of 6 are themselves split by three while the outer parts are
// still needed.
thread_local int level3 = 0, level5 = 0, level4 = 0;
thread_local LevelCache cache3[3], cache5[3], cache4[3];

void prepare_level(LevelCache &lc, int m, int n, int ntab, int nscr) {
  if (lc.cached != m) {
    fill_table(lc.table, ntab, n);
    for (int r = 0; r < nscr; r++) lc.scr[r].resize((size_t)m);
    lc.cached = m;
  }
}

}  // namespace

void csfft_build_tables(int n) {
  if (n == built_n) return;
  if (n > built_n) {
    try {
      pos_tab.assign((size_t)(n > 0 ? n : 1), complex{0, 0});
      neg_tab.assign((size_t)(n > 0 ? n : 1), complex{0, 0});
    } catch (...) {
      // a fatal stop ("** FATAL ERROR: " for "\n*** ", with the routine trace), as every fatal error is
      ORNU_fatal_stop(nullptr, "csfft cannot malloc space! ***");
    }
  }
  built_n = n;
  if (n < 2) return;
  csfft_radix2_twiddles(n, 1, pos_tab.data());
  csfft_radix2_twiddles(n, -1, neg_tab.data());
}

// Each stage starts at exactly 1 and turns the previous entry by pi/m in float. For n = 8, stage 1
// fills entry 0, stage 2 entries 1 and 2, and stage 4 entries 3 to 6. The batch plans take their
// radix-2 twiddles from here too, so a change in rounding reaches both.
void csfft_radix2_twiddles(int n, int mode, complex *tab) {
  for (int m = 1; m < n; m *= 2) {
    const double th = (mode > 0 ? M_PI : -M_PI) / m;
    const float c = (float)std::cos(th), t = (float)std::sin(th);
    tab[(size_t)(m - 1)] = complex{1.0f, 0.0f};
    for (int j = 1; j < m; j++) {
      const complex p = tab[(size_t)(m - 2 + j)];
      tab[(size_t)(m - 1 + j)] = complex{p.r * c - p.i * t, p.i * c + p.r * t};
    }
  }
}

void csfft_twiddles(int count, int n, complex *out) {
  std::vector<complex> t;
  fill_table(t, count, n);
  std::copy(t.begin(), t.end(), out);
}

int csfft_general_forced(void) { return force_general; }

int csfft_uses_general(int n) {
  // Finds the smallest even fast length not below n; n is fast only if it equals that. 30 gives
  // 30, but 15 moves on to 16 and so goes to the general engine.
  int b = n, c;
  for (;;) {
    c = csfft_next_fast_length(b);
    if (c % 2 == 0 || c >= 2147483647) break;
    b = c + 1;
  }
  return (c != n || force_general != 0 || n > 32768) ? 1 : 0;
}

int csfft_inverse_scaled(void) { return scale_inverse; }

void csfft_kernel_8(int mode, complex *x) { radix2_from_tables(mode, 8, x); }
void csfft_kernel_16(int mode, complex *x) { radix2_from_tables(mode, 16, x); }
void csfft_kernel_32(int mode, complex *x) { radix2_from_tables(mode, 32, x); }

void csfft_kernel_64(int mode, complex *x) {
  thread_local std::vector<complex> table, e(32), o(32);
  if (table.empty()) fill_table(table, 32, 64);
  for (int i = 0; i < 32; i++) e[(size_t)i] = x[2 * i], o[(size_t)i] = x[2 * i + 1];
  csfft_kernel_32(mode, e.data());
  csfft_kernel_32(mode, o.data());
  for (int k = 0; k < 32; k++) {
    const complex b = cmul(tw(table, k, mode), o[(size_t)k]);
    x[k] = cadd(e[(size_t)k], b);
    x[k + 32] = csub(e[(size_t)k], b);
  }
}

void csfft_kernel_128(int mode, complex *x) {
  thread_local QuarterKernel q{128, csfft_kernel_32, {}, {}, false};
  q.run(mode, x);
}
void csfft_kernel_256(int mode, complex *x) {
  thread_local QuarterKernel q{256, csfft_kernel_64, {}, {}, false};
  q.run(mode, x);
}
void csfft_kernel_512(int mode, complex *x) {
  thread_local QuarterKernel q{512, csfft_kernel_128, {}, {}, false};
  q.run(mode, x);
}

// The longest length nests three deep, 32768 to 8192 to 2048, before csfft_kernel_512 takes over,
// so the three entries of cache4 are enough.
void fft_4dec(int mode, int n, complex *x) {
  // the fatal stops here print "** FATAL ERROR: " for "\n*** " and the routine trace, as every fatal error does
  if (level4 >= 3) ORNU_fatal_stop("fft_4dec", "too many recursions!");
  void (*sub)(int, int, complex *) = nullptr;
  switch (n) {
    case 1024: sub = [](int md, int, complex *v) { csfft_kernel_256(md, v); }; break;
    case 2048: sub = [](int md, int, complex *v) { csfft_kernel_512(md, v); }; break;
    case 4096:
    case 8192:
    case 16384:
    case 32768: sub = [](int md, int mm, complex *v) { fft_4dec(md, mm, v); }; break;
    default: ORNU_fatal_stop(nullptr, "Illegal call to fft_4dec: N=%d", n);
  }
  const int m = n / 4;
  LevelCache &lc = cache4[level4];
  prepare_level(lc, m, n, 3 * m, 4);
  for (int i = 0; i < m; i++)
    for (int r = 0; r < 4; r++) lc.scr[r][(size_t)i] = x[4 * i + r];
  level4++;
  for (int r = 0; r < 4; r++) sub(mode, m, lc.scr[r].data());
  level4--;
  complex *const sc[4] = {lc.scr[0].data(), lc.scr[1].data(), lc.scr[2].data(), lc.scr[3].data()};
  radix4_combine(mode, m, x, sc, lc.table);
}

void fft_3dec(int mode, int n, complex *x) {
  // a fatal stop: "** FATAL ERROR: " for "\n*** "
  if (level3 >= 3) ORNU_fatal_stop("fft_3dec", "too many recursions!");
  // For a top-level csfft call the fast length has at most three factors of 3, so it uses at most
  // the three cache levels.
  const int m = n / 3;
  LevelCache &lc = cache3[level3];
  prepare_level(lc, m, n, 2 * m, 3);
  for (int i = 0; i < m; i++)
    for (int r = 0; r < 3; r++) lc.scr[r][(size_t)i] = x[3 * i + r];
  level3++;
  for (int r = 0; r < 3; r++) sub_transform(mode, m, lc.scr[r].data());
  level3--;
  const float s = (mode > 0) ? 1.0f : -1.0f;
  for (int k = 0; k < m; k++) {
    const complex a = lc.scr[0][(size_t)k];
    const complex b = cmul(tw(lc.table, k, mode), lc.scr[1][(size_t)k]);
    const complex c = cmul(tw(lc.table, 2 * k, mode), lc.scr[2][(size_t)k]);
    const complex p = cadd(b, c);
    // Outputs 1 and 2 share the weight -1/2 of b + c and differ in the sign of the i*sqrt(3)/2
    // term of b - c. The product with that constant is formed in double and then rounded to float;
    // fft_batch.cpp repeats this to get equal bits.
    const complex q = complex{a.r - 0.5f * p.r, a.i - 0.5f * p.i};
    const complex d = csub(b, c);
    const complex r = complex{(float)(d.r * 0.8660254038), (float)(d.i * 0.8660254038)};
    x[k] = cadd(a, p);
    x[k + m] = cadd(q, si_mul(s, r));
    x[k + 2 * m] = csub(q, si_mul(s, r));
  }
}

void fft_5dec(int mode, int n, complex *x) {
  // a fatal stop: "** FATAL ERROR: " for "\n*** "
  if (level5 >= 3) ORNU_fatal_stop("fft_5dec", "too many recursions!");
  const int m = n / 5;
  LevelCache &lc = cache5[level5];
  prepare_level(lc, m, n, 4 * m, 5);
  for (int i = 0; i < m; i++)
    for (int r = 0; r < 5; r++) lc.scr[r][(size_t)i] = x[5 * i + r];
  level5++;
  for (int r = 0; r < 5; r++) sub_transform(mode, m, lc.scr[r].data());
  level5--;
  const float sg = (mode > 0) ? 1.0f : -1.0f;
  const float C1 = 0.309017f, C2 = -0.809017f, S1 = sg * 0.95105654f, S2 = 0.618034f * S1;
  for (int k = 0; k < m; k++) {
    const complex a = lc.scr[0][(size_t)k];
    const complex b1 = cmul(tw(lc.table, k, mode), lc.scr[1][(size_t)k]);
    const complex b2 = cmul(tw(lc.table, 2 * k, mode), lc.scr[2][(size_t)k]);
    const complex b3 = cmul(tw(lc.table, 3 * k, mode), lc.scr[3][(size_t)k]);
    const complex b4 = cmul(tw(lc.table, 4 * k, mode), lc.scr[4][(size_t)k]);
    // Pairing parts 1 with 4 and 2 with 3 lets outputs 1 and 4 share e and u, and outputs 2 and 3
    // share f and v; within a pair only the sign of the i term changes.
    const complex p14 = cadd(b1, b4), m14 = csub(b1, b4), p23 = cadd(b2, b3), m23 = csub(b2, b3);
    x[k] = cadd(cadd(a, p14), p23);
    const complex u{m14.r * S1 + m23.r * S2, m14.i * S1 + m23.i * S2};
    const complex e{p14.r * C1 + p23.r * C2 + a.r, p14.i * C1 + p23.i * C2 + a.i};
    x[k + m] = cadd(e, complex{-u.i, u.r});
    x[k + 4 * m] = csub(e, complex{-u.i, u.r});
    const complex v{m14.r * S2 - m23.r * S1, m14.i * S2 - m23.i * S1};
    const complex f{p14.r * C2 + p23.r * C1 + a.r, p14.i * C2 + p23.i * C1 + a.i};
    x[k + 2 * m] = cadd(f, complex{-v.i, v.r});
    x[k + 3 * m] = csub(f, complex{-v.i, v.r});
  }
}

void csfft_scale_inverse(int scl) { scale_inverse = scl; }
void csfft_force_general(int force) { force_general = force; }
int csfft_returns_one(void) { return 1; }
int csfft_round_up_even(int n) { return (n > 0 && (n % 2) == 1) ? n + 1 : n; }

int csfft_next_fast_length(int n) {
  struct QD {
    int64_t q, d;
  };
  thread_local std::vector<QD> tab;
  if (tab.empty()) {
    for (int i = 0, p3 = 1; i <= 3; i++, p3 *= 3)
      for (int j = 0, p5 = 1; j <= 3; j++, p5 *= 5) {
        // Each odd product q = 3^i 5^j is paired with the largest power of two d not above it, so
        // q/d lies in [1, 2); 45 gets d = 32.
        const int64_t q = (int64_t)p3 * p5;
        int64_t d = 1;
        while ((double)q / (double)d >= 2.0) d *= 2;
        tab.push_back({q, d});
      }
    for (size_t a = 0; a < tab.size(); a++)  // bubble sort by ratio
      for (size_t b = 0; b + 1 < tab.size() - a; b++)
        if ((float)tab[b].q / (float)tab[b].d > (float)tab[b + 1].q / (float)tab[b + 1].d)
          std::swap(tab[b], tab[b + 1]);
  }
  if (n < 2) return 1;
  // R steps through the powers of two, and the sorted ratios make the first v that reaches n the
  // smallest in [R, 2R). For n = 11, R = 8 gives 8, 9, 10 and then 12, which is returned. Entries
  // with d above R are skipped because q*R/d would not be whole.
  for (int64_t R = 1;; R *= 2) {
    for (const QD &e : tab) {
      if (e.d > R) continue;
      const int64_t v = e.q * R / e.d;
      if (v >= n) return (v > 2147483647LL) ? 2147483647 : (int)v;
    }
    if (2 * R >= n) return (2 * R > 2147483647LL) ? 2147483647 : (int)(2 * R);
  }
}

int csfft_next_even_length(int n) {
  for (;;) {
    const int c = csfft_next_fast_length(n);
    // Rejecting multiples of 9 and 25 leaves at most one factor 3 and one factor 5: from 17, the
    // fast length 18 is passed over for 20.
    if (c % 2 == 0 && c % 9 != 0 && c % 25 != 0) return c;
    if (c >= 2147483647) return c;
    n = c + 1;
  }
}

int csfft(int mode, int n, complex *x) {
  if (n < 2 || x == nullptr) return 0;
  if (n != remembered_n) {
    remembered_n = n;
    remembered_general = csfft_uses_general(n);
  }
  // Read before any split raises nest_depth. Length 30 transforms parts of 10 through csfft; only
  // the outer call may scale, or the result would gain an extra factor 1/10.
  const bool top = (nest_depth == 0);
  int status = 0;
  if (remembered_general) {
    // r and i alternate in memory, so the stride is two floats, and the sign of that argument
    // carries the direction. Scratch limits of n are enough for a single dimension.
    status = fftradixf(&x[0].r, &x[0].i, (uint64_t)n, (uint64_t)n, (uint64_t)n, (mode > 0) ? 2 : -2, n, n);
  } else {
    switch (n) {
      case 2: fft2(x); break;
      case 4: fft4(mode, x); break;
      case 8: csfft_kernel_8(mode, x); break;
      case 16: csfft_kernel_16(mode, x); break;
      case 32: csfft_kernel_32(mode, x); break;
      case 64: csfft_kernel_64(mode, x); break;
      case 128: csfft_kernel_128(mode, x); break;
      case 256: csfft_kernel_256(mode, x); break;
      case 512: csfft_kernel_512(mode, x); break;
      case 1024:
      case 2048:
      case 4096:
      case 8192:
      case 16384:
      case 32768: fft_4dec(mode, n, x); break;
      default:
        nest_depth++;
        if (n % 3 == 0)
          fft_3dec(mode, n, x);
        else
          fft_5dec(mode, n, x);
        nest_depth--;
        break;
    }
  }
  if (mode > 0 && scale_inverse && top) {
    const float f = 1.0f / (float)n;
    for (int i = 0; i < n; i++) x[i].r *= f, x[i].i *= f;
  }
  return status;
}

void csfft_many(int mode, int n, int count, complex *x) {
  if (n < 2 || count < 1 || x == nullptr) return;
  if (count == 1) {
    csfft(mode, n, x);
    return;
  }
  for (int v = 0; v < count; v++) {
    complex *xv = x + (int64_t)v * n;
    if (n % 3 == 0) {
      nest_depth++;
      fft_3dec(mode, n, xv);
      nest_depth--;
    } else if (n % 5 == 0) {
      nest_depth++;
      fft_5dec(mode, n, xv);
      nest_depth--;
    } else if ((n & (n - 1)) == 0) {
      // A power of two can be done from the radix-2 tables alone, which are built for the first
      // vector and then reused for the others.
      radix2_from_tables(mode, n, xv);
    } else {
      const int saved = scale_inverse;
      scale_inverse = 0;
      csfft(mode, n, xv);
      scale_inverse = saved;
    }
  }
}
