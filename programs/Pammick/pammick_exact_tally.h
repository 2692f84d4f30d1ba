// Pammick's per-relabeling evaluation, one statistic at a time: the
// one-pass form with its bound, the two-pass form where the bound does not
// settle the float, then the counting rules.  The kernels of
// pammick_kernels.h call these three routines; pammick_interval_screen.h has
// vector forms of them with the same results.
//
// Not a stand-alone header: pammick_engine.cpp includes it inside a
// namespace of its own, after fast_onesample, fast_twosample, flipped_t,
// tally and the records of pammick_relabel_records.h.


// Relabelings (hi << nlo) | lo, lo = 0..nL-1, of one voxel: counts into cnt,
// extremes into mx[lo] (and mn[lo] when bisided).
template <int SIDED>
void exact_sweep(const SweepVoxel &x, double H, long long hi, float *mx, float *mn, int &cnt) {
  float dummy = 0.0f;
  float *__restrict obp = x.ob;
  if (x.Q == 0.0) {
    // every value is 0: so is every relabeled t (no need for the two-pass form)
    for (int lo = 0; lo < x.nL; lo++) obp[lo] = 0.0f;
  } else {
    // Local copies and unaliased pointers, so the sweep vectorises.
    const int nLl = x.nL;
    const double in1 = x.inv_n, in2 = x.inv_nn1, cbl = x.cb, Q = x.Q, Aabs = x.Aabs;
    const double *__restrict Lp = x.L;
    unsigned char *__restrict okp = x.okb;
    int nbad = 0;
    for (int lo = 0; lo < nLl; lo++) {
      const bool ok = fast_onesample(Lp[lo] + H, in1, in2, Q, Aabs, cbl, &obp[lo]);
      okp[lo] = ok;
      nbad += !ok;
    }
    // The table is scanned for the rare unsettled values only when there are
    // any.
    if (nbad > 0)
      for (int lo = 0; lo < nLl; lo++)
        if (!okp[lo]) obp[lo] = flipped_t(x.d, x.n, (unsigned long long)((hi << x.nlo) | lo), x.work);
  }
  if constexpr (SIDED == PAMMICK_BISIDED) {
    for (int lo = 0; lo < x.nL; lo++) tally<SIDED>(obp[lo], x.s, x.sg, cnt, mx[lo], mn[lo]);
  } else {
    (void)mn;
    for (int lo = 0; lo < x.nL; lo++) tally<SIDED>(obp[lo], x.s, x.sg, cnt, mx[lo], dummy);
  }
}


// Once per block, before its relabelings (nothing to prepare here).
inline void onesample_prepare(const OneBlock &x) { (void)x; }

// Counts into cnt[b], extremes into m1 (and m2 when bisided); exact(b)
// gives the two-pass statistic of voxel b for this relabeling.
template <int SIDED, typename Exact>
void onesample_block(const OneBlock &x, int *cnt, float &m1, float &m2, Exact &&exact) {
  {
    const int nbl = x.nb;
    const double in1 = x.inv_n, in2 = x.inv_nn1, cbl = x.cb;
    const double *__restrict S = x.S, *__restrict Q = x.Q, *__restrict Aabs = x.Aabs;
    unsigned char *__restrict okp = x.okb;
    float *__restrict obp = x.ob;
    for (int b = 0; b < nbl; b++) okp[b] = fast_onesample(S[b], in1, in2, Q[b], Aabs[b], cbl, &obp[b]);
  }
  for (int b = 0; b < x.nb; b++) {
    if (x.Q[b] == 0.0)  // all values 0: every relabeled t is 0
      x.ob[b] = 0.0f;
    else if (!x.okb[b])
      x.ob[b] = exact(b);
  }
  for (int b = 0; b < x.nb; b++) tally<SIDED>(x.ob[b], x.s[b], x.sg[b], cnt[b], m1, m2);
}


// Once per block, before its relabelings (nothing to prepare here).
inline void twosample_prepare(const TwoBlock &x) { (void)x; }

// Whether twosample_block reads group 1's sums of squares from the kernel
// (here always).
inline bool twosample_needs_q1(int welch) {
  (void)welch;
  return true;
}

template <int SIDED, typename Exact>
void twosample_block(const TwoBlock &x, int *cnt, float &m1, float &m2, Exact &&exact) {
  {
    const int nbl = x.nb, wl = x.welch;
    const double cbl = x.cb, cbdl = x.cbd;
    const TwoConst tcl = x.tc;
    const double *__restrict S1 = x.S1, *__restrict Q1 = x.Q1, *__restrict T = x.T, *__restrict QT = x.QT,
                             *__restrict Aabs = x.Aabs;
    unsigned char *__restrict okp = x.okb;
    float *__restrict obp = x.ob;
    if (wl) {
      for (int b = 0; b < nbl; b++)
        okp[b] = fast_twosample(S1[b], Q1[b], T[b], QT[b], Aabs[b], tcl, 1, cbl, cbdl, &obp[b]);
    } else {
      for (int b = 0; b < nbl; b++)
        okp[b] = fast_twosample(S1[b], Q1[b], T[b], QT[b], Aabs[b], tcl, 0, cbl, cbdl, &obp[b]);
    }
  }
  for (int b = 0; b < x.nb; b++) {
    if (x.QT[b] == 0.0)  // all values 0: every relabeled t is 0
      x.ob[b] = 0.0f;
    else if (!x.okb[b])
      x.ob[b] = exact(b);
  }
  for (int b = 0; b < x.nb; b++) tally<SIDED>(x.ob[b], x.s[b], x.sg[b], cnt[b], m1, m2);
}


// -unpooled: once per block (nothing to prepare here).
inline void welch_prepare(const WelchBlock &x) { (void)x; }

// The deviates of a block of voxels of one relabeling, counted into cnt[b]
// with extremes into m1 (and m2 when bisided); exact(b) gives the defined
// deviate of voxel b where the one-pass form's bound does not settle it.
// A deviate whose t settles its count against the voxel's thresholds and
// cannot pass the extremes is counted without being formed.
template <int SIDED, typename Exact>
void welch_block(const WelchBlock &x, const float *s, const float *sg, int *cnt, float &m1, float &m2,
                 Exact &&exact) {
  for (int b = 0; b < x.nb; b++) {
    double t = 0.0, at = 0.0;
    int yes = 0;
    if (welch_t_interval(x.SA[b], x.SB[b], x.QA[b], x.QB[b], x.AA[b], x.AB[b], x.c, x.cb, x.cbd, &t, &at) &&
        settled_by_t<SIDED>(t - at, t + at, x.no[b], x.yes[b], sg[b], m1, m2, &yes)) {
      cnt[b] += yes;
      continue;
    }
    float o = 0.0f;
    if (!fast_welch_z(x.SA[b], x.SB[b], x.QA[b], x.QB[b], x.AA[b], x.AB[b], x.c, x.cb, x.cbd, &o)) o = exact(b);
    tally<SIDED>(o, s[b], sg[b], cnt[b], m1, m2);
  }
}
