// Pammick's relabeling kernels: the exact and random sign-flip loops and the
// label-shuffle loop.  pammick_engine.cpp includes this file twice, inside
// two namespaces of its own: once compiled for the base instruction set,
// with the one-at-a-time evaluation of pammick_exact_tally.h, and once for
// AVX2 (picked at run time) with the eight-at-a-time evaluation of
// pammick_interval_screen.h.  The sums are formed by the same IEEE operations in
// the same order in both (no contraction into fused multiply-adds), and both
// evaluations give the defined statistic's counts and extremes, so the two
// builds' results are the same bits.
//
// Not a stand-alone header: it uses the engine's TestWork, fast_onesample,
// fast_twosample, tally, the two-pass fallbacks and the per-relabeling
// evaluation of pammick_exact_tally.h or pammick_interval_screen.h.
// ------------------------------------------------------------ sign-flip kernels

// Four doubles operated on lane by lane (one AVX register, two SSE ones).
typedef double v4d __attribute__((vector_size(32)));
// (passed by reference: the base build has no AVX registers to pass them in)
inline void add4(v4d &acc, const double *p) {
  v4d v;
  __builtin_memcpy(&v, p, sizeof(v));
  acc += v;
}
inline void store4(double *p, const v4d &v) { __builtin_memcpy(p, &v, sizeof(v)); }

// Eight groups of four sums held in registers, for 32 voxels.
struct Sums32 {
  v4d a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
  // adds p[0..31]
  void add(const double *p) {
    add4(a0, p);
    add4(a1, p + 4);
    add4(a2, p + 8);
    add4(a3, p + 12);
    add4(a4, p + 16);
    add4(a5, p + 20);
    add4(a6, p + 24);
    add4(a7, p + 28);
  }
  const v4d &operator[](int r) const {
    switch (r) {
      case 0: return a0;
      case 1: return a1;
      case 2: return a2;
      case 3: return a3;
      case 4: return a4;
      case 5: return a5;
      case 6: return a6;
      default: return a7;
    }
  }
};
// p[i] = T[i] - 2 a[i]
inline void store_total_minus_twice(double *p, const double *T, const v4d &a) {
  v4d t;
  __builtin_memcpy(&t, T, sizeof(t));
  const v4d two = {2.0, 2.0, 2.0, 2.0};
  const v4d r = t - two * a;
  __builtin_memcpy(p, &r, sizeof(r));
}

// Exact enumeration: relabeling k flips the samples of the set bits of k.
// The sum of the low bits' values comes from a per-voxel table, the high
// bits' sum is formed once per table sweep.
template <int SIDED>
void exact_signflip_chunk(TestWork &W, const float *const *A, const float *const *B, int n, long long k0,
                          long long k1) {
  const int nlo = std::min(n, kLowBits);
  const int nL = 1 << nlo;
  const double inv_n = 1.0 / n, inv_nn1 = 1.0 / (double(n) * (n - 1));
  const double cb = 4.0 * (6.0 * n + 16.0) * kEps;
  const int vb = 16;
  ORNU_parallel_for(W.nblocks(vb), W.nthreads, [&](int item, int w) {
    std::vector<double> L(static_cast<size_t>(nL));
    std::vector<float> ob(static_cast<size_t>(nL)), d(static_cast<size_t>(n)), work(static_cast<size_t>(n));
    std::vector<unsigned char> okb(static_cast<size_t>(nL));
    float *mx = W.wmax[w].data();
    float *mn = (SIDED == PAMMICK_BISIDED) ? W.wmin[w].data() : nullptr;
    size_t e = std::min(W.vox.size(), static_cast<size_t>(item + 1) * vb);
    for (size_t q = static_cast<size_t>(item) * vb; q < e; q++) {
      int64_t v = W.vox[q];
      double Aabs = 0.0, Q = 0.0;
      for (int i = 0; i < n; i++) {
        d[i] = B ? A[i][v] - B[i][v] : A[i][v];
        Aabs += std::fabs(double(d[i]));
        Q += double(d[i]) * double(d[i]);
      }
      L[0] = 0.0;
      for (int i = 0; i < nlo; i++) L[0] += d[i];
      for (int lo = 1; lo < nL; lo++) {
        int top = 31 - __builtin_clz(unsigned(lo));
        L[lo] = L[lo ^ (1 << top)] - 2.0 * double(d[top]);
      }
      const SweepVoxel x{L.data(), nL, nlo, n, d.data(), work.data(), ob.data(), okb.data(), Q, Aabs,
                         inv_n, inv_nn1, cb, W.stat[v], W.sign[v]};
      int cnt = 0;
      for (long long hi = k0 >> nlo; hi < (k1 >> nlo); hi++) {
        double H = 0.0;
        for (int i = nlo; i < n; i++) H += ((hi >> (i - nlo)) & 1) ? -double(d[i]) : double(d[i]);
        const long long base = (hi << nlo) - k0;
        exact_sweep<SIDED>(x, H, hi, mx + base, mn ? mn + base : nullptr, cnt);
      }
      W.count[v] += cnt;
    }
    W.voxels_done(static_cast<long long>(e - static_cast<size_t>(item) * vb));
  });
}

// Random flips: flips holds, per relabeling, the count of flipped samples
// followed by their indices (n + 1 ints).  The sum is the total minus twice
// the flipped samples' sum, vectorised across a block of voxels.
template <int SIDED>
void random_signflip_chunk(TestWork &W, const float *const *A, const float *const *B, int n, const int *flips,
                           long long len) {
  const double inv_n = 1.0 / n, inv_nn1 = 1.0 / (double(n) * (n - 1));
  const double cb = 4.0 * (6.0 * n + 16.0) * kEps;
  ORNU_parallel_for(W.nblocks(kBlock), W.nthreads, [&](int item, int w) {
    const size_t q0 = static_cast<size_t>(item) * kBlock;
    const int nb = int(std::min(W.vox.size() - q0, static_cast<size_t>(kBlock)));
    const int nl = n;
    std::vector<double> dd(static_cast<size_t>(nl) * kBlock, 0.0);
    std::vector<float> dv(static_cast<size_t>(nl) * kBlock), work(static_cast<size_t>(nl));
    std::vector<double> sg1(static_cast<size_t>(nl));
    double Q[kBlock] = {0}, Aabs[kBlock] = {0}, T[kBlock] = {0}, S[kBlock];
    float s[kBlock] = {0}, sg[kBlock] = {0}, ob[kBlock];
    int cnt[kBlock] = {0};
    unsigned char okb[kBlock];
    for (int b = 0; b < nb; b++) {
      int64_t v = W.vox[q0 + b];
      for (int i = 0; i < nl; i++) {
        float x = B ? A[i][v] - B[i][v] : A[i][v];
        dv[static_cast<size_t>(b) * nl + i] = x;
        dd[static_cast<size_t>(i) * kBlock + b] = x;
        Q[b] += double(x) * double(x);
        Aabs[b] += std::fabs(double(x));
        T[b] += x;
      }
      s[b] = W.stat[v];
      sg[b] = W.sign[v];
    }
    float *mx = W.wmax[w].data();
    float *mn = (SIDED == PAMMICK_BISIDED) ? W.wmin[w].data() : nullptr;
    float pre[2 * kBlock];
    const OneBlock x{S, Q, Aabs, s, sg, nb, inv_n, inv_nn1, cb, ob, okb, pre};
    onesample_prepare(x);
    for (long long j = 0; j < len; j++) {
      const int *fj = flips + j * (nl + 1);
      const int nf = fj[0];
      // Sums in sample order, 32 voxels at a time held in registers.
      for (int b0 = 0; b0 < kBlock; b0 += 32) {
        Sums32 a;
        for (int q = 1; q <= nf; q++) a.add(dd.data() + static_cast<size_t>(fj[q]) * kBlock + b0);
        for (int r = 0; r < 8; r++) store_total_minus_twice(S + b0 + 4 * r, T + b0 + 4 * r, a[r]);
      }
      bool signs = false;
      auto exact = [&](int b) {
        if (!signs) {
          for (int i = 0; i < nl; i++) sg1[i] = 1.0;
          for (int q = 1; q <= nf; q++) sg1[fj[q]] = -1.0;
          signs = true;
        }
        return flipped_t_signs(dv.data() + static_cast<size_t>(b) * nl, nl, sg1.data(), work.data());
      };
      float m1 = mx[j], m2 = mn ? mn[j] : 0.0f;
      onesample_block<SIDED>(x, cnt, m1, m2, exact);
      mx[j] = m1;
      if (mn) mn[j] = m2;
    }
    for (int b = 0; b < nb; b++) W.count[W.vox[q0 + b]] += cnt[b];
    W.voxels_done(nb);
  });
}

// ------------------------------------------------------------ shuffle kernel

// lab holds one labelling of n bytes per relabeling of the chunk and mem
// the positions of its group-1 members (nA ints, increasing).
template <int SIDED>
void shuffle_chunk(TestWork &W, const float *const *X, int n, int nA, int welch, const uint8_t *lab, const int *mem,
                   long long len) {
  const double n1 = nA, n2 = n - nA;
  const TwoConst tc{1.0 / n1, 1.0 / n2, 1.0 / (n1 - 1.0), 1.0 / (n2 - 1.0), 1.0 / (n1 + n2 - 2.0),
                    1.0 / n2 + 1.0 / n1, n1 - 1.0, n2 - 1.0};
  const double cb = 4.0 * (3.0 * n + 8.0) * kEps;
  const double cbd = 4.0 * (2.0 * n + 2.0) * kEps / n2;
  ORNU_parallel_for(W.nblocks(kBlock), W.nthreads, [&](int item, int w) {
    const size_t q0 = static_cast<size_t>(item) * kBlock;
    const int nb = int(std::min(W.vox.size() - q0, static_cast<size_t>(kBlock)));
    const int nl = n, nal = nA;
    std::vector<double> xx(static_cast<size_t>(nl) * kBlock, 0.0), x2(static_cast<size_t>(nl) * kBlock, 0.0);
    double S1[kBlock], Q1[kBlock], T[kBlock] = {0}, QT[kBlock] = {0}, Aabs[kBlock] = {0};
    float s[kBlock] = {0}, sg[kBlock] = {0}, ob[kBlock];
    int cnt[kBlock] = {0};
    unsigned char okb[kBlock];
    for (int b = 0; b < nb; b++) {
      int64_t v = W.vox[q0 + b];
      for (int i = 0; i < nl; i++) {
        double x = X[i][v];
        xx[static_cast<size_t>(i) * kBlock + b] = x;
        x2[static_cast<size_t>(i) * kBlock + b] = x * x;  // exact: a float's square fits a double
        T[b] += x;
        QT[b] += x * x;
        Aabs[b] += std::fabs(x);
      }
      s[b] = W.stat[v];
      sg[b] = W.sign[v];
    }
    float *mx = W.wmax[w].data();
    float *mn = (SIDED == PAMMICK_BISIDED) ? W.wmin[w].data() : nullptr;
    const bool need_q1 = twosample_needs_q1(welch);
    float pre[2 * kBlock];
    twosample_prepare(TwoBlock{S1, Q1, T, QT, Aabs, s, sg, nb, tc, welch, cb, cbd, ob, okb, pre, x2.data(), nullptr,
                               nal, need_q1});
    for (long long j = 0; j < len; j++) {
      const int *mj = mem + j * nal;
      const TwoBlock x{S1, Q1, T, QT, Aabs, s, sg, nb, tc, welch, cb, cbd, ob, okb, pre, x2.data(), mj, nal, need_q1};
      // Sums in member order, 32 voxels at a time held in registers; the
      // sums of squares only where the evaluation asks for them.
      for (int b0 = 0; b0 < kBlock; b0 += 32) {
        Sums32 a;
        for (int q = 0; q < nal; q++) a.add(xx.data() + static_cast<size_t>(mj[q]) * kBlock + b0);
        for (int r = 0; r < 8; r++) store4(S1 + b0 + 4 * r, a[r]);
      }
      if (need_q1) {
        for (int b0 = 0; b0 < kBlock; b0 += 32) {
          Sums32 a;
          for (int q = 0; q < nal; q++) a.add(x2.data() + static_cast<size_t>(mj[q]) * kBlock + b0);
          for (int r = 0; r < 8; r++) store4(Q1 + b0 + 4 * r, a[r]);
        }
      }
      const uint8_t *lj = lab + j * nl;
      auto exact = [&](int b) { return pammick_twosample_t(X, nl, nal, lj, W.vox[q0 + b], welch, nullptr); };
      float m1 = mx[j], m2 = mn ? mn[j] : 0.0f;
      twosample_block<SIDED>(x, cnt, m1, m2, exact);
      mx[j] = m1;
      if (mn) mn[j] = m2;
    }
    for (int b = 0; b < nb; b++) W.count[W.vox[q0 + b]] += cnt[b];
    W.voxels_done(nb);
  });
}

// ------------------------------------------------------------ residual-flip kernel

// -unpooled: relabeling j flips the signs of some samples' residuals about
// the voxel's common mean.  flips holds, per relabeling, the counts of
// flipped samples of A and of B followed by their indices in increasing
// order (n + 2 ints).  Each group's signed sum is its total less twice its
// flipped residuals' sum; the sums of squares do not change.
template <int SIDED>
void residual_flip_chunk(TestWork &W, const float *const *X, int n, int nA, const double *centre, const float *no_thr,
                         const float *yes_thr, const int *flips, long long len) {
  const int nB = n - nA;
  const WelchConst wc{1.0 / nA, 1.0 / nB, 1.0 / (nA - 1.0), 1.0 / (nB - 1.0), nA - 1.0, nB - 1.0};
  const double cb = 4.0 * (6.0 * n + 16.0) * kEps;
  const double cbd = 4.0 * (2.0 * n + 4.0) * kEps;
  ORNU_parallel_for(W.nblocks(kBlock), W.nthreads, [&](int item, int w) {
    const size_t q0 = static_cast<size_t>(item) * kBlock;
    const int nb = int(std::min(W.vox.size() - q0, static_cast<size_t>(kBlock)));
    const int nl = n, nal = nA;
    std::vector<double> dd(static_cast<size_t>(nl) * kBlock, 0.0), ev(static_cast<size_t>(nl) * kBlock, 0.0);
    std::vector<double> sg1(static_cast<size_t>(nl));
    double QA[kBlock] = {0}, QB[kBlock] = {0}, AA[kBlock] = {0}, AB[kBlock] = {0}, TA[kBlock] = {0},
           TB[kBlock] = {0}, SA[kBlock], SB[kBlock];
    float s[kBlock] = {0}, sg[kBlock] = {0}, no[kBlock] = {0}, yes[kBlock] = {0};
    int cnt[kBlock] = {0};
    for (int b = 0; b < nb; b++) {
      const int64_t v = W.vox[q0 + b];
      no[b] = no_thr[v];
      yes[b] = yes_thr[v];
      for (int i = 0; i < nl; i++) {
        const double e = double(X[i][v]) - centre[v];
        dd[static_cast<size_t>(i) * kBlock + b] = e;
        ev[static_cast<size_t>(b) * nl + i] = e;
        if (i < nal) {
          QA[b] += e * e;
          AA[b] += std::fabs(e);
          TA[b] += e;
        } else {
          QB[b] += e * e;
          AB[b] += std::fabs(e);
          TB[b] += e;
        }
      }
      s[b] = W.stat[v];
      sg[b] = W.sign[v];
    }
    float *mx = W.wmax[w].data();
    float *mn = (SIDED == PAMMICK_BISIDED) ? W.wmin[w].data() : nullptr;
    float pre[kBlock];
    const WelchBlock x{SA, SB, QA, QB, AA, AB, no, yes, nb, wc, cb, cbd, pre};
    welch_prepare(x);
    for (long long j = 0; j < len; j++) {
      const int *fj = flips + j * (nl + 2);
      const int nfa = fj[0], nf = fj[0] + fj[1];
      const int *idx = fj + 2;
      for (int b0 = 0; b0 < kBlock; b0 += 32) {
        Sums32 a, bsum;
        for (int q = 0; q < nfa; q++) a.add(dd.data() + static_cast<size_t>(idx[q]) * kBlock + b0);
        for (int q = nfa; q < nf; q++) bsum.add(dd.data() + static_cast<size_t>(idx[q]) * kBlock + b0);
        for (int r = 0; r < 8; r++) {
          store_total_minus_twice(SA + b0 + 4 * r, TA + b0 + 4 * r, a[r]);
          store_total_minus_twice(SB + b0 + 4 * r, TB + b0 + 4 * r, bsum[r]);
        }
      }
      bool signs = false;
      auto exact = [&](int b) {
        if (!signs) {
          for (int i = 0; i < nl; i++) sg1[i] = 1.0;
          for (int q = 0; q < nf; q++) sg1[idx[q]] = -1.0;
          signs = true;
        }
        return welch_flip_z(ev.data() + static_cast<size_t>(b) * nl, nal, nl - nal, sg1.data());
      };
      float m1 = mx[j], m2 = mn ? mn[j] : 0.0f;
      welch_block<SIDED>(x, s, sg, cnt, m1, m2, exact);
      mx[j] = m1;
      if (mn) mn[j] = m2;
    }
    for (int b = 0; b < nb; b++) W.count[W.vox[q0 + b]] += cnt[b];
    W.voxels_done(nb);
  });
}
