/*
 * Runs eight transforms of one length in lockstep, one per vector lane, repeating csfft's
 * arithmetic so that the results agree bit for bit. csfft_batch8 fetches a plan cached per thread:
 * a chain of nodes, each naming a kernel, its part length and the node for the parts, with
 * twiddles and scratch in two shared arrays. run walks that chain by recursion, the splitting
 * kernels calling it again on parts held in scratch. Without AVX2 or a usable plan, each lane is
 * copied out and passed to csfft. A change to a kernel, constant or split order in fft.cpp has to
 * be matched here.
 */
#include "dataset/series/fft_batch.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "dataset/series/fft.h"

namespace {

// How csfft takes one length: the kernel and, for the splitting kernels,
// the plan of the part lengths.
enum Kind { K_NONE, K_FFT2, K_FFT4, K_RADIX2, K_HALVES64, K_QUARTERS, K_THIRDS, K_FIFTHS };

// One step of a plan. All parts of a step have equal length and run one after another, so a single
// sub node serves them; -1 marks a leaf. Tables and scratch are held as offsets because the arrays
// may move while the plan grows.
struct Node {
  int kind = K_NONE, n = 1, m = 1, sub = -1;
  size_t tab_pos = 0, tab_neg = 0;  // float offsets of (cos, sin) pairs per exponent sign
  size_t scr = 0;                   // float offset of the node's scratch points
};

struct Plan {
  int n = 0;
  // False marks a length that csfft gives to its general engine; the plan is kept all the same, so
  // the test is not repeated.
  bool ok = false;
  std::vector<Node> nodes;  // nodes[0] is the whole length
  std::vector<float> tabs, scratch;
};

// Stores the table twice, the second time conjugated, so run picks the exponent sign by offset
// instead of flipping it at each use as tw does.
void add_table(Plan &p, Node &nd, const std::vector<complex> &pos) {
  nd.tab_pos = p.tabs.size();
  for (const complex &w : pos) p.tabs.push_back(w.r), p.tabs.push_back(w.i);
  nd.tab_neg = p.tabs.size();
  for (const complex &w : pos) p.tabs.push_back(w.r), p.tabs.push_back(-w.i);
}

void add_scratch(Plan &p, Node &nd, int points) {
  nd.scr = p.scratch.size();
  p.scratch.resize(p.scratch.size() + size_t(points) * 16);
}

// Mirrors the cases of sub_transform in fft.cpp, which bypass csfft's length test; the two lists
// must stay in step.
bool listed_in_subtransform(int n) {
  return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32 || n == 64 || n == 128 || n == 256 || n == 512 ||
         n == 1024 || n == 2048;
}

// The node index of length n, -1 where csfft would use its general engine.
// through_csfft: the length is reached through csfft's own length test.
int build(Plan &p, int n, bool through_csfft) {
  if (through_csfft && csfft_uses_general(n)) return -1;
  // The slot is taken before recursing, so the whole length gets index 0, which plan_for tests and
  // csfft_batch8 runs. The node is filled in a local copy and stored at the end because the
  // recursion can reallocate nodes and would leave a reference dangling.
  const int at = int(p.nodes.size());
  p.nodes.emplace_back();
  Node nd;
  nd.n = n;
  const bool pow2 = n > 0 && (n & (n - 1)) == 0;
  if (n == 1) {
    nd.kind = K_NONE;
  } else if (n == 2) {
    nd.kind = K_FFT2;
  } else if (n == 4) {
    nd.kind = K_FFT4;
  } else if (n == 8 || n == 16 || n == 32) {
    nd.kind = K_RADIX2;
    std::vector<complex> pos(size_t(n - 1)), neg(size_t(n - 1));
    csfft_radix2_twiddles(n, 1, pos.data());
    csfft_radix2_twiddles(n, -1, neg.data());
    nd.tab_pos = p.tabs.size();
    for (const complex &w : pos) p.tabs.push_back(w.r), p.tabs.push_back(w.i);
    nd.tab_neg = p.tabs.size();
    for (const complex &w : neg) p.tabs.push_back(w.r), p.tabs.push_back(w.i);
  } else if (n == 64) {
    nd.kind = K_HALVES64;
    nd.m = 32;
    std::vector<complex> t(32);
    csfft_twiddles(32, 64, t.data());
    add_table(p, nd, t);
    add_scratch(p, nd, 64);
  } else if (pow2 && n <= 32768) {
    nd.kind = K_QUARTERS;
    nd.m = n / 4;
    std::vector<complex> t(size_t(3 * nd.m));
    csfft_twiddles(3 * nd.m, n, t.data());
    add_table(p, nd, t);
    add_scratch(p, nd, n);
  } else if (n % 3 == 0 || n % 5 == 0) {
    // Three is tried before five, as in csfft: 30 becomes thirds of 10, then fifths of 2. The
    // other order could round differently.
    const int r = (n % 3 == 0) ? 3 : 5;
    nd.kind = (r == 3) ? K_THIRDS : K_FIFTHS;
    nd.m = n / r;
    std::vector<complex> t(size_t((r - 1) * nd.m));
    csfft_twiddles((r - 1) * nd.m, n, t.data());
    add_table(p, nd, t);
    add_scratch(p, nd, n);
  } else {
    return -1;
  }
  if (nd.kind == K_HALVES64 || nd.kind == K_QUARTERS) {
    nd.sub = build(p, nd.m, false);
  } else if (nd.kind == K_THIRDS || nd.kind == K_FIFTHS) {
    nd.sub = build(p, nd.m, !listed_in_subtransform(nd.m));
  }
  if ((nd.kind == K_HALVES64 || nd.kind == K_QUARTERS || nd.kind == K_THIRDS || nd.kind == K_FIFTHS) && nd.sub < 0)
    return -1;
  p.nodes[size_t(at)] = nd;
  return at;
}

// Plans are held by pointer, so a returned reference stays valid when later lengths make the list
// grow. They stay until the thread ends.
Plan &plan_for(int n) {
  thread_local std::vector<std::unique_ptr<Plan>> plans;
  for (auto &p : plans)
    if (p->n == n) return *p;
  auto p = std::make_unique<Plan>();
  p->n = n;
  // Built with the general engine not forced (callers check the switch).
  p->ok = build(*p, n, true) == 0;
  plans.push_back(std::move(p));
  return *plans.back();
}

// ------------------------------------------------------------------ 8 lanes
// Every routine below does, per lane, the operations of the csfft kernel of
// the same name, in the same order and precision.

#define LANES8 __attribute__((target("avx2")))

typedef float v8 __attribute__((vector_size(32)));
// For loads and stores on plain float buffers: alignment of 4 allows any float address, and
// may_alias permits the access through a vector type.
typedef float v8u __attribute__((vector_size(32), aligned(4), may_alias));
typedef double v8d __attribute__((vector_size(64)));

struct cv {
  v8 r, i;
};

LANES8 inline cv get(const float *x, int t) {
  return cv{*(const v8u *)(x + 16 * size_t(t)), *(const v8u *)(x + 16 * size_t(t) + 8)};
}
LANES8 inline void put(float *x, int t, cv z) {
  *(v8u *)(x + 16 * size_t(t)) = z.r;
  *(v8u *)(x + 16 * size_t(t) + 8) = z.i;
}
LANES8 inline cv add(cv a, cv b) { return cv{a.r + b.r, a.i + b.i}; }
LANES8 inline cv sub(cv a, cv b) { return cv{a.r - b.r, a.i - b.i}; }
// Twiddle (wr, wi) times z, as csfft's cmul(w, z).
LANES8 inline cv twmul(const float *w, cv z) {
  const float wr = w[0], wi = w[1];
  return cv{wr * z.r - wi * z.i, wr * z.i + wi * z.r};
}
// s*i*z for s = +1 or -1, as csfft's si_mul.
LANES8 inline cv si(float s, cv z) { return cv{-s * z.i, s * z.r}; }

LANES8 void run(Plan &p, int at, int mode, float *x);

LANES8 void fft2_8(float *x) {
  const cv a = get(x, 0), b = get(x, 1);
  put(x, 0, add(a, b));
  put(x, 1, sub(a, b));
}

LANES8 void fft4_8(int mode, float *x) {
  const float s = (mode > 0) ? 1.0f : -1.0f;
  const cv x0 = get(x, 0), x1 = get(x, 1), x2 = get(x, 2), x3 = get(x, 3);
  const cv e = add(x0, x2), f = add(x1, x3);
  const cv a = sub(x0, x2), b = sub(x1, x3);
  put(x, 0, add(e, f));
  put(x, 2, sub(e, f));
  put(x, 1, add(a, si(s, b)));
  put(x, 3, sub(a, si(s, b)));
}

LANES8 void radix2_8(int n, const float *tab, float *x) {
  for (int i = 1, j = 0; i < n; i++) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      const cv a = get(x, i), b = get(x, j);
      put(x, i, b);
      put(x, j, a);
    }
  }
  for (int m = 1; m < n; m *= 2)
    for (int j0 = 0; j0 < n; j0 += 2 * m)
      for (int j = 0; j < m; j++) {
        const cv a = get(x, j0 + j);
        const cv b = (j == 0) ? get(x, j0 + j + m) : twmul(tab + 2 * size_t(m - 1 + j), get(x, j0 + j + m));
        put(x, j0 + j, add(a, b));
        put(x, j0 + j + m, sub(a, b));
      }
}

LANES8 void halves64_8(Plan &p, const Node &nd, int mode, const float *tab, float *x) {
  // The odd half starts 32 points of 16 floats after the even half. Scratch is not resized while a
  // plan runs, so these pointers survive the nested run calls.
  float *e = p.scratch.data() + nd.scr, *o = e + 32 * 16;
  for (int i = 0; i < 32; i++) put(e, i, get(x, 2 * i)), put(o, i, get(x, 2 * i + 1));
  run(p, nd.sub, mode, e);
  run(p, nd.sub, mode, o);
  for (int k = 0; k < 32; k++) {
    const cv b = twmul(tab + 2 * k, get(o, k));
    const cv ek = get(e, k);
    put(x, k, add(ek, b));
    put(x, k + 32, sub(ek, b));
  }
}

// Split x into r interleaved parts of m points in the scratch, transform each.
LANES8 float *split_and_transform(Plan &p, const Node &nd, int r, int mode, float *x) {
  float *scr = p.scratch.data() + nd.scr;
  const int m = nd.m;
  // Point r*i + q goes to slot i of part q. For length 12 in thirds, m is 4 and point 7 goes to
  // part 1, slot 2, whose real parts start at float 64 + 32 = 96 of this node's scratch.
  for (int i = 0; i < m; i++)
    for (int q = 0; q < r; q++) put(scr + size_t(q) * m * 16, i, get(x, r * i + q));
  // The parts use the sub node's scratch in turn; that area is separate from this node's, so
  // finished parts stay intact.
  for (int q = 0; q < r; q++) run(p, nd.sub, mode, scr + size_t(q) * m * 16);
  return scr;
}

LANES8 void quarters_8(Plan &p, const Node &nd, int mode, const float *tab, float *x) {
  const int m = nd.m;
  const float *scr = split_and_transform(p, nd, 4, mode, x);
  const float *s0 = scr, *s1 = scr + size_t(m) * 16, *s2 = s1 + size_t(m) * 16, *s3 = s2 + size_t(m) * 16;
  const float s = (mode > 0) ? 1.0f : -1.0f;
  for (int k = 0; k < m; k++) {
    const cv a = get(s0, k);
    const cv b = twmul(tab + 2 * size_t(k), get(s1, k));
    const cv c = twmul(tab + 2 * size_t(2 * k), get(s2, k));
    const cv d = twmul(tab + 2 * size_t(3 * k), get(s3, k));
    const cv ac = add(a, c), amc = sub(a, c), bd = add(b, d), bmd = sub(b, d);
    put(x, k, add(ac, bd));
    put(x, k + m, add(amc, si(s, bmd)));
    put(x, k + 2 * m, sub(ac, bd));
    put(x, k + 3 * m, sub(amc, si(s, bmd)));
  }
}

// fft_3dec multiplies by this constant in double and rounds back to float. A float product could
// differ in the last bit, so the lanes are widened for it.
LANES8 v8 times_sqrt3_half(v8 v) {
  const v8d d = __builtin_convertvector(v, v8d) * 0.8660254038;
  return __builtin_convertvector(d, v8);
}

LANES8 void thirds_8(Plan &p, const Node &nd, int mode, const float *tab, float *x) {
  const int m = nd.m;
  const float *scr = split_and_transform(p, nd, 3, mode, x);
  const float *s0 = scr, *s1 = scr + size_t(m) * 16, *s2 = s1 + size_t(m) * 16;
  const float s = (mode > 0) ? 1.0f : -1.0f;
  for (int k = 0; k < m; k++) {
    const cv a = get(s0, k);
    const cv b = twmul(tab + 2 * size_t(k), get(s1, k));
    const cv c = twmul(tab + 2 * size_t(2 * k), get(s2, k));
    const cv pp = add(b, c);
    const cv q = cv{a.r - 0.5f * pp.r, a.i - 0.5f * pp.i};
    const cv d = sub(b, c);
    const cv r = cv{times_sqrt3_half(d.r), times_sqrt3_half(d.i)};
    put(x, k, add(a, pp));
    put(x, k + m, add(q, si(s, r)));
    put(x, k + 2 * m, sub(q, si(s, r)));
  }
}

LANES8 void fifths_8(Plan &p, const Node &nd, int mode, const float *tab, float *x) {
  const int m = nd.m;
  const float *scr = split_and_transform(p, nd, 5, mode, x);
  const size_t st = size_t(m) * 16;
  const float sg = (mode > 0) ? 1.0f : -1.0f;
  const float C1 = 0.309017f, C2 = -0.809017f, S1 = sg * 0.95105654f, S2 = 0.618034f * S1;
  for (int k = 0; k < m; k++) {
    const cv a = get(scr, k);
    const cv b1 = twmul(tab + 2 * size_t(k), get(scr + st, k));
    const cv b2 = twmul(tab + 2 * size_t(2 * k), get(scr + 2 * st, k));
    const cv b3 = twmul(tab + 2 * size_t(3 * k), get(scr + 3 * st, k));
    const cv b4 = twmul(tab + 2 * size_t(4 * k), get(scr + 4 * st, k));
    const cv p14 = add(b1, b4), m14 = sub(b1, b4), p23 = add(b2, b3), m23 = sub(b2, b3);
    put(x, k, add(add(a, p14), p23));
    // The order of the sums here follows fft_5dec term by term; regrouping them could change the
    // rounding.
    const cv u{m14.r * S1 + m23.r * S2, m14.i * S1 + m23.i * S2};
    const cv e{p14.r * C1 + p23.r * C2 + a.r, p14.i * C1 + p23.i * C2 + a.i};
    put(x, k + m, add(e, cv{-u.i, u.r}));
    put(x, k + 4 * m, sub(e, cv{-u.i, u.r}));
    const cv v{m14.r * S2 - m23.r * S1, m14.i * S2 - m23.i * S1};
    const cv f{p14.r * C2 + p23.r * C1 + a.r, p14.i * C2 + p23.i * C1 + a.i};
    put(x, k + 2 * m, add(f, cv{-v.i, v.r}));
    put(x, k + 3 * m, sub(f, cv{-v.i, v.r}));
  }
}

LANES8 void run(Plan &p, int at, int mode, float *x) {
  const Node &nd = p.nodes[size_t(at)];
  const float *tab = p.tabs.data() + ((mode > 0) ? nd.tab_pos : nd.tab_neg);
  switch (nd.kind) {
    case K_NONE: return;
    case K_FFT2: fft2_8(x); return;
    case K_FFT4: fft4_8(mode, x); return;
    case K_RADIX2: radix2_8(nd.n, tab, x); return;
    case K_HALVES64: halves64_8(p, nd, mode, tab, x); return;
    case K_QUARTERS: quarters_8(p, nd, mode, tab, x); return;
    case K_THIRDS: thirds_8(p, nd, mode, tab, x); return;
    case K_FIFTHS: fifths_8(p, nd, mode, tab, x); return;
    default: return;
  }
}

LANES8 void scale_8(int n, float *x) {
  const float f = 1.0f / (float)n;
  for (int t = 0; t < 2 * n; t++) *(v8u *)(x + 8 * size_t(t)) = *(const v8u *)(x + 8 * size_t(t)) * f;
}

int one_lane_at_a_time(int mode, int n, float *x) {
  std::vector<complex> v(static_cast<size_t>(n));
  int status = 0;
  for (int l = 0; l < 8; l++) {
    for (int t = 0; t < n; t++) v[size_t(t)] = complex{x[16 * size_t(t) + l], x[16 * size_t(t) + 8 + l]};
    // A failed lane sets the status but does not stop the others. csfft applies the inverse
    // scaling itself, so callers must not scale this result again.
    if (csfft(mode, n, v.data()) != 0) status = -1;
    for (int t = 0; t < n; t++) x[16 * size_t(t) + l] = v[size_t(t)].r, x[16 * size_t(t) + 8 + l] = v[size_t(t)].i;
  }
  return status;
}

}  // namespace

int csfft_batch8(int mode, int n, float *x) {
  if (n < 2 || x == nullptr) return 0;
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (!avx2) return one_lane_at_a_time(mode, n, x);
  // Tested before plan_for because csfft_uses_general also answers 1 while the switch is on; a
  // plan built then would be stored as not ok and stay so.
  if (csfft_general_forced()) return one_lane_at_a_time(mode, n, x);
  Plan &p = plan_for(n);
  if (!p.ok) return one_lane_at_a_time(mode, n, x);
  run(p, 0, mode, x);
  // run does not scale at any level, so the factor 1/n is applied once here, as csfft does for a
  // top-level call.
  if (mode > 0 && csfft_inverse_scaled()) scale_8(n, x);
  return 0;
}
