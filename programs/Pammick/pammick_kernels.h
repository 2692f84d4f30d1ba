// Pammick's relabeling kernels: the exact and random sign-flip loops and the
// label-shuffle loop.  pammick_engine.cpp includes this file twice, inside
// two namespaces of its own: once compiled for the base instruction set and
// once for AVX2 (picked at run time).  Both builds do the same IEEE
// operations in the same order (no contraction into fused multiply-adds),
// so their counts and extremes are the same bits; AVX2 only runs more
// voxels per instruction.
//
// Not a stand-alone header: it uses the engine's TestWork, run_parallel,
// fast_onesample, fast_twosample, tally and the two-pass fallbacks.
// ------------------------------------------------------------ sign-flip kernels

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
  run_parallel(W.nthreads, W.nblocks(vb), [&](int w, int item) {
    std::vector<double> L(static_cast<size_t>(nL));
    std::vector<float> ob(static_cast<size_t>(nL)), d(static_cast<size_t>(n)), work(static_cast<size_t>(n));
    std::vector<unsigned char> okb(static_cast<size_t>(nL));
    float *mx = W.wmax[w].data();
    float *mn = (SIDED == PAMMICK_BISIDED) ? W.wmin[w].data() : nullptr;
    float dummy = 0.0f;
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
      const float s = W.stat[v], sg = W.sign[v];
      int cnt = 0;
      // Local copies and unaliased pointers, so the table sweep vectorises.
      const int nLl = nL, nlol = nlo, nl = n;
      const double in1 = inv_n, in2 = inv_nn1, cbl = cb;
      const double *__restrict Lp = L.data();
      float *__restrict obp = ob.data();
      unsigned char *__restrict okp = okb.data();
      for (long long hi = k0 >> nlol; hi < (k1 >> nlol); hi++) {
        double H = 0.0;
        for (int i = nlol; i < nl; i++) H += ((hi >> (i - nlol)) & 1) ? -double(d[i]) : double(d[i]);
        if (Q == 0.0) {
          // every value is 0: so is every relabeled t (no need for the two-pass form)
          for (int lo = 0; lo < nLl; lo++) obp[lo] = 0.0f;
        } else {
          int nbad = 0;
          for (int lo = 0; lo < nLl; lo++) {
            const bool ok = fast_onesample(Lp[lo] + H, in1, in2, Q, Aabs, cbl, &obp[lo]);
            okp[lo] = ok;
            nbad += !ok;
          }
          // The table is scanned for the rare unsettled values only when
          // there are any.
          if (nbad > 0)
            for (int lo = 0; lo < nLl; lo++)
              if (!okp[lo]) obp[lo] = flipped_t(d.data(), nl, (unsigned long long)((hi << nlol) | lo), work.data());
        }
        long long base = (hi << nlo) - k0;
        if constexpr (SIDED == PAMMICK_BISIDED) {
          for (int lo = 0; lo < nLl; lo++) tally<SIDED>(obp[lo], s, sg, cnt, mx[base + lo], mn[base + lo]);
        } else {
          for (int lo = 0; lo < nLl; lo++) tally<SIDED>(obp[lo], s, sg, cnt, mx[base + lo], dummy);
        }
      }
      W.count[v] += cnt;
    }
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
  run_parallel(W.nthreads, W.nblocks(kBlock), [&](int w, int item) {
    const size_t q0 = static_cast<size_t>(item) * kBlock;
    const int nb = int(std::min(W.vox.size() - q0, static_cast<size_t>(kBlock)));
    const int nl = n;
    std::vector<double> dd(static_cast<size_t>(nl) * kBlock, 0.0);
    std::vector<float> dv(static_cast<size_t>(nl) * kBlock), work(static_cast<size_t>(nl));
    std::vector<double> sg1(static_cast<size_t>(nl));
    double Q[kBlock] = {0}, Aabs[kBlock] = {0}, T[kBlock] = {0}, S[kBlock];
    float s[kBlock], sg[kBlock], ob[kBlock];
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
    for (long long j = 0; j < len; j++) {
      const int *fj = flips + j * (nl + 1);
      const int nf = fj[0];
      {
        double *__restrict Sp = S;
        for (int b = 0; b < kBlock; b++) Sp[b] = 0.0;
        for (int q = 1; q <= nf; q++) {
          const double *__restrict di = dd.data() + static_cast<size_t>(fj[q]) * kBlock;
          for (int b = 0; b < kBlock; b++) Sp[b] += di[b];
        }
        for (int b = 0; b < kBlock; b++) Sp[b] = T[b] - 2.0 * Sp[b];
      }
      {
        const int nbl = nb;
        const double in1 = inv_n, in2 = inv_nn1, cbl = cb;
        unsigned char *__restrict okp = okb;
        float *__restrict obp = ob;
        for (int b = 0; b < nbl; b++) okp[b] = fast_onesample(S[b], in1, in2, Q[b], Aabs[b], cbl, &obp[b]);
      }
      bool any = false;
      for (int b = 0; b < nb; b++) {
        if (Q[b] == 0.0) {  // all values 0: every relabeled t is 0
          okb[b] = 1;
          ob[b] = 0.0f;
        }
        any |= !okb[b];
      }
      if (any) {
        for (int i = 0; i < nl; i++) sg1[i] = 1.0;
        for (int q = 1; q <= nf; q++) sg1[fj[q]] = -1.0;
        for (int b = 0; b < nb; b++)
          if (!okb[b]) ob[b] = flipped_t_signs(dv.data() + static_cast<size_t>(b) * nl, nl, sg1.data(), work.data());
      }
      float m1 = mx[j], m2 = mn ? mn[j] : 0.0f;
      for (int b = 0; b < nb; b++) tally<SIDED>(ob[b], s[b], sg[b], cnt[b], m1, m2);
      mx[j] = m1;
      if (mn) mn[j] = m2;
    }
    for (int b = 0; b < nb; b++) W.count[W.vox[q0 + b]] += cnt[b];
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
  run_parallel(W.nthreads, W.nblocks(kBlock), [&](int w, int item) {
    const size_t q0 = static_cast<size_t>(item) * kBlock;
    const int nb = int(std::min(W.vox.size() - q0, static_cast<size_t>(kBlock)));
    const int nl = n, nal = nA;
    std::vector<double> xx(static_cast<size_t>(nl) * kBlock, 0.0), x2(static_cast<size_t>(nl) * kBlock, 0.0);
    double S1[kBlock], Q1[kBlock], T[kBlock] = {0}, QT[kBlock] = {0}, Aabs[kBlock] = {0};
    float s[kBlock], sg[kBlock], ob[kBlock];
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
    for (long long j = 0; j < len; j++) {
      const int *mj = mem + j * nal;
      {
        double *__restrict S1p = S1;
        double *__restrict Q1p = Q1;
        for (int b = 0; b < kBlock; b++) S1p[b] = Q1p[b] = 0.0;
        for (int q = 0; q < nal; q++) {
          const double *__restrict xi = xx.data() + static_cast<size_t>(mj[q]) * kBlock;
          const double *__restrict qi = x2.data() + static_cast<size_t>(mj[q]) * kBlock;
          for (int b = 0; b < kBlock; b++) {
            S1p[b] += xi[b];
            Q1p[b] += qi[b];
          }
        }
      }
      {
        const int nbl = nb, wl = welch;
        const double cbl = cb, cbdl = cbd;
        const TwoConst tcl = tc;
        unsigned char *__restrict okp = okb;
        float *__restrict obp = ob;
        if (wl) {
          for (int b = 0; b < nbl; b++)
            okp[b] = fast_twosample(S1[b], Q1[b], T[b], QT[b], Aabs[b], tcl, 1, cbl, cbdl, &obp[b]);
        } else {
          for (int b = 0; b < nbl; b++)
            okp[b] = fast_twosample(S1[b], Q1[b], T[b], QT[b], Aabs[b], tcl, 0, cbl, cbdl, &obp[b]);
        }
      }
      const uint8_t *lj = lab + j * nl;
      for (int b = 0; b < nb; b++) {
        if (QT[b] == 0.0) {  // all values 0: every relabeled t is 0
          ob[b] = 0.0f;
        } else if (!okb[b]) {
          ob[b] = pammick_twosample_t(X, nl, nal, lj, W.vox[q0 + b], welch, nullptr);
        }
      }
      float m1 = mx[j], m2 = mn ? mn[j] : 0.0f;
      for (int b = 0; b < nb; b++) tally<SIDED>(ob[b], s[b], sg[b], cnt[b], m1, m2);
      mx[j] = m1;
      if (mn) mn[j] = m2;
    }
    for (int b = 0; b < nb; b++) W.count[W.vox[q0 + b]] += cnt[b];
  });
}
