// Pammick's per-relabeling evaluation, eight statistics at a time (AVX2):
// the same three routines as pammick_exact_tally.h, with the same counts
// and extremes.
//
// Most relabeled statistics need not be known to the last bit: a count only
// asks whether the statistic reaches the voxel's observed one, an extreme
// only whether it passes the relabeling's current extreme.  So each
// statistic is first placed in an interval from a single-precision estimate
// (reciprocal square root with one Newton step, relative error below 1e-6)
// widened by 1e-4 of its size plus the one-pass form's own rounding bound.
// The interval holds the defined float for certain wherever the one-pass
// form's bound holds (spread above 1e-6 of the sum of squares, variance
// between 1e-30 and 1e30).  Where the interval settles both questions the
// statistic is counted from it; elsewhere (near a threshold, above the
// current extreme, or outside those ranges) it is evaluated exactly as in
// the scalar routine, in the same order.  Skipped statistics are ones that
// could not change an extreme, so extremes and counts are the scalar
// routine's bits.
//
// Not a stand-alone header: pammick_engine.cpp includes it inside its AVX2
// namespace, after pammick_exact_tally.h (in namespace scalar).

// Relative widening of the estimate: its own error (below 1e-6), the float
// roundings, and the one-pass bound's relative part for spreads above 1e-6
// of the sum of squares (cb (Q/SS + 1) < 2e6 cb).
inline float screen_relative(double cb) { return float(1e-4 + 2e6 * cb); }

// Packs two groups of four doubles into eight floats (a first).
inline __m256 screen_pack(__m256d a, __m256d b) { return _mm256_set_m128(_mm256_cvtpd_ps(b), _mm256_cvtpd_ps(a)); }

// Interval [lo, hi] of t = num / sqrt(var) from single-precision num and var;
// absb is the absolute part of the bound before the division by sqrt(var).
// valid is false where var lies outside 1e-30..1e30.
inline void screen_interval(__m256 num, __m256 var, __m256 absb, __m256 rel, __m256 &lo, __m256 &hi, __m256 &valid) {
  valid = _mm256_and_ps(_mm256_cmp_ps(var, _mm256_set1_ps(1e-30f), _CMP_GT_OQ),
                        _mm256_cmp_ps(var, _mm256_set1_ps(1e30f), _CMP_LT_OQ));
  __m256 r = _mm256_rsqrt_ps(var);
  const __m256 half_var = _mm256_mul_ps(_mm256_set1_ps(0.5f), var);
  r = _mm256_mul_ps(r, _mm256_sub_ps(_mm256_set1_ps(1.5f), _mm256_mul_ps(half_var, _mm256_mul_ps(r, r))));
  const __m256 t = _mm256_mul_ps(num, r);
  const __m256 at = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), t);
  const __m256 err =
      _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(at, rel), _mm256_mul_ps(absb, r)), _mm256_set1_ps(1e-29f));
  lo = _mm256_sub_ps(t, err);
  hi = _mm256_add_ps(t, err);
}

// Which statistics in [lo, hi] are settled (count and extremes decided) and
// which of those count, by the counting rules of tally().
template <int SIDED>
inline void screen_decide(__m256 lo, __m256 hi, __m256 s, __m256 sg, __m256 mx, __m256 mn, __m256 &yes,
                          __m256 &settled) {
  __m256 vlo, vhi, skip;
  if constexpr (SIDED == PAMMICK_1SIDED) {
    (void)sg;
    (void)mn;
    vlo = lo;
    vhi = hi;
    skip = _mm256_cmp_ps(hi, mx, _CMP_LE_OQ);
  } else if constexpr (SIDED == PAMMICK_2SIDED) {
    (void)sg;
    (void)mn;
    const __m256 neg = _mm256_set1_ps(-0.0f);
    vhi = _mm256_max_ps(hi, _mm256_xor_ps(lo, neg));
    vlo = _mm256_max_ps(_mm256_max_ps(lo, _mm256_xor_ps(hi, neg)), _mm256_setzero_ps());
    skip = _mm256_cmp_ps(vhi, mx, _CMP_LE_OQ);
  } else {
    const __m256 neg = _mm256_set1_ps(-0.0f);
    const __m256 pos = _mm256_cmp_ps(sg, _mm256_setzero_ps(), _CMP_GT_OQ);
    vlo = _mm256_blendv_ps(_mm256_xor_ps(hi, neg), lo, pos);
    vhi = _mm256_blendv_ps(_mm256_xor_ps(lo, neg), hi, pos);
    skip = _mm256_and_ps(_mm256_cmp_ps(hi, mx, _CMP_LE_OQ), _mm256_cmp_ps(_mm256_xor_ps(lo, neg), mn, _CMP_LE_OQ));
  }
  yes = _mm256_cmp_ps(vlo, s, _CMP_GE_OQ);
  const __m256 no = _mm256_cmp_ps(vhi, s, _CMP_LT_OQ);
  settled = _mm256_and_ps(_mm256_or_ps(yes, no), skip);
}

// One-sample interval of eight relabelings from the double sums S (two
// groups of four) and the sums of squares Q.
inline void screen_onesample(__m256d S0, __m256d S1, __m256d Q0, __m256d Q1, __m256d inv_n, __m256 inv_nf,
                             __m256 inv_nn1f, __m256 absb, __m256 rel, __m256 &lo, __m256 &hi, __m256 &valid) {
  // the one-pass spread, as fast_onesample forms it
  const __m256d SS0 = _mm256_sub_pd(Q0, _mm256_mul_pd(S0, _mm256_mul_pd(S0, inv_n)));
  const __m256d SS1 = _mm256_sub_pd(Q1, _mm256_mul_pd(S1, _mm256_mul_pd(S1, inv_n)));
  const __m256 SS = screen_pack(SS0, SS1), Qf = screen_pack(Q0, Q1);
  const __m256 num = _mm256_mul_ps(screen_pack(S0, S1), inv_nf);
  screen_interval(num, _mm256_mul_ps(SS, inv_nn1f), absb, rel, lo, hi, valid);
  valid = _mm256_and_ps(valid, _mm256_cmp_ps(SS, _mm256_mul_ps(_mm256_set1_ps(1e-6f), Qf), _CMP_GT_OQ));
}

template <int SIDED>
void exact_sweep(const SweepVoxel &x, double H, long long hi, float *mx, float *mn, int &cnt) {
  if (x.nL < 8 || x.Q == 0.0) {
    scalar::exact_sweep<SIDED>(x, H, hi, mx, mn, cnt);
    return;
  }
  float dummy = 0.0f;
  const __m256d Hv = _mm256_set1_pd(H), Qv = _mm256_set1_pd(x.Q), inv_n = _mm256_set1_pd(x.inv_n);
  const __m256 inv_nf = _mm256_set1_ps(float(x.inv_n)), inv_nn1f = _mm256_set1_ps(float(x.inv_nn1));
  const __m256 absb = _mm256_set1_ps(float(2.0 * x.cb * x.Aabs * x.inv_n)), rel = _mm256_set1_ps(screen_relative(x.cb));
  const __m256 s = _mm256_set1_ps(x.s), sg = _mm256_set1_ps(x.sg);
  for (int lo = 0; lo < x.nL; lo += 8) {
    const __m256d S0 = _mm256_add_pd(_mm256_loadu_pd(x.L + lo), Hv);
    const __m256d S1 = _mm256_add_pd(_mm256_loadu_pd(x.L + lo + 4), Hv);
    __m256 tlo, thi, valid, yes, settled;
    screen_onesample(S0, S1, Qv, Qv, inv_n, inv_nf, inv_nn1f, absb, rel, tlo, thi, valid);
    const __m256 mxv = _mm256_loadu_ps(mx + lo);
    const __m256 mnv = (SIDED == PAMMICK_BISIDED) ? _mm256_loadu_ps(mn + lo) : mxv;
    screen_decide<SIDED>(tlo, thi, s, sg, mxv, mnv, yes, settled);
    const unsigned sb = unsigned(_mm256_movemask_ps(_mm256_and_ps(settled, valid)));
    cnt += __builtin_popcount(unsigned(_mm256_movemask_ps(yes)) & sb);
    for (unsigned ub = ~sb & 0xffu; ub != 0; ub &= ub - 1) {
      const int k = lo + __builtin_ctz(ub);
      float o = 0.0f;
      if (!fast_onesample(x.L[k] + H, x.inv_n, x.inv_nn1, x.Q, x.Aabs, x.cb, &o))
        o = flipped_t(x.d, x.n, (unsigned long long)((hi << x.nlo) | k), x.work);
      tally<SIDED>(o, x.s, x.sg, cnt, mx[k], (SIDED == PAMMICK_BISIDED) ? mn[k] : dummy);
    }
  }
}

// Lanes of the block group starting at b0 that hold voxels.
inline unsigned screen_lanes(int nb, int b0) { return nb - b0 >= 8 ? 0xffu : (1u << (nb - b0)) - 1u; }

// Adds one to cnt[b0 + i] for the lanes set in mask.
inline void screen_count(int *cnt, __m256 mask) {
  __m256i *p = reinterpret_cast<__m256i *>(cnt);
  _mm256_storeu_si256(p, _mm256_sub_epi32(_mm256_loadu_si256(p), _mm256_castps_si256(mask)));
}

// Once per block: pre[b] = 1e-6 Q[b] (the least spread screened) and
// pre[kBlock + b] the absolute part of the bound, as floats.
inline void onesample_prepare(const OneBlock &x) {
  for (int b = 0; b < kBlock; b++) {
    x.pre[b] = 1e-6f * float(x.Q[b]);
    x.pre[kBlock + b] = float(2.0 * x.cb * x.Aabs[b] * x.inv_n);
  }
}

template <int SIDED, typename Exact>
void onesample_block(const OneBlock &x, int *cnt, float &m1, float &m2, Exact &&exact) {
  const __m256d inv_n = _mm256_set1_pd(x.inv_n);
  const __m256 inv_nf = _mm256_set1_ps(float(x.inv_n)), inv_nn1f = _mm256_set1_ps(float(x.inv_nn1));
  const __m256 rel = _mm256_set1_ps(screen_relative(x.cb));
  for (int b0 = 0; b0 < x.nb; b0 += 8) {
    const __m256d S0 = _mm256_loadu_pd(x.S + b0), S1 = _mm256_loadu_pd(x.S + b0 + 4);
    const __m256d SS0 = _mm256_sub_pd(_mm256_loadu_pd(x.Q + b0), _mm256_mul_pd(S0, _mm256_mul_pd(S0, inv_n)));
    const __m256d SS1 = _mm256_sub_pd(_mm256_loadu_pd(x.Q + b0 + 4), _mm256_mul_pd(S1, _mm256_mul_pd(S1, inv_n)));
    const __m256 SS = screen_pack(SS0, SS1);
    __m256 tlo, thi, valid, yes, settled;
    screen_interval(_mm256_mul_ps(screen_pack(S0, S1), inv_nf), _mm256_mul_ps(SS, inv_nn1f),
                    _mm256_loadu_ps(x.pre + kBlock + b0), rel, tlo, thi, valid);
    valid = _mm256_and_ps(valid, _mm256_cmp_ps(SS, _mm256_loadu_ps(x.pre + b0), _CMP_GT_OQ));
    screen_decide<SIDED>(tlo, thi, _mm256_loadu_ps(x.s + b0), _mm256_loadu_ps(x.sg + b0), _mm256_set1_ps(m1),
                         _mm256_set1_ps(m2), yes, settled);
    settled = _mm256_and_ps(settled, valid);  // lanes past the block have no spread, so never settle
    screen_count(cnt + b0, _mm256_and_ps(yes, settled));
    const unsigned sb = unsigned(_mm256_movemask_ps(settled));
    for (unsigned ub = ~sb & screen_lanes(x.nb, b0); ub != 0; ub &= ub - 1) {
      const int b = b0 + __builtin_ctz(ub);
      float o = 0.0f;
      if (x.Q[b] != 0.0 && !fast_onesample(x.S[b], x.inv_n, x.inv_nn1, x.Q[b], x.Aabs[b], x.cb, &o)) o = exact(b);
      tally<SIDED>(o, x.s[b], x.sg[b], cnt[b], m1, m2);
    }
  }
}

// Whether twosample_block reads group 1's sums of squares from the kernel:
// the pooled statistic is screened from group 1's sum alone (its spread is
// the total sum of squares less the two groups' squared sums over their
// sizes), and the sum of squares is formed only for the voxels evaluated
// exactly.
inline bool twosample_needs_q1(int welch) { return welch != 0; }

// Group 1's sum of squares of voxel b, in member order as the kernel forms it.
inline double screen_q1(const TwoBlock &x, int b) {
  if (x.have_q1) return x.Q1[b];
  double q = 0.0;
  for (int i = 0; i < x.nA; i++) q += x.x2[static_cast<size_t>(x.members[i]) * kBlock + b];
  return q;
}

// Absolute part of the bound before the division by the standard error, per
// unit of the sum of magnitudes: the rounding of the group sums, both here
// and in the two-pass form (below (3n+5) eps (1/nA + 1/nB)), with a margin;
// the Welch form keeps the one-pass bound's.
inline double screen_twosample_abs(const TwoBlock &x) {
  const double n = x.tc.n1m1 + x.tc.n2m1 + 2.0;
  return x.welch ? 2.0 * x.cbd : 8.0 * (n + 2.0) * kEps * x.tc.isum;
}

// Once per block: pre[b] = 1e-6 QT[b] (the least spread screened) and
// pre[kBlock + b] the absolute part of the bound, as floats.
inline void twosample_prepare(const TwoBlock &x) {
  const double absc = screen_twosample_abs(x);
  for (int b = 0; b < kBlock; b++) {
    x.pre[b] = 1e-6f * float(x.QT[b]);
    x.pre[kBlock + b] = float(x.Aabs[b] * absc);
  }
}

template <int SIDED, typename Exact>
void twosample_block(const TwoBlock &x, int *cnt, float &m1, float &m2, Exact &&exact) {
  const TwoConst &c = x.tc;
  const __m256d i1 = _mm256_set1_pd(c.i1), i2 = _mm256_set1_pd(c.i2), i11 = _mm256_set1_pd(c.i11),
                i21 = _mm256_set1_pd(c.i21), scale = _mm256_set1_pd(c.ipool * c.isum);
  const __m256 rel = _mm256_set1_ps(screen_relative(x.cb));
  for (int b0 = 0; b0 < x.nb; b0 += 8) {
    __m256d diff[2], var[2], SS1[2], SS2[2] = {};
    for (int h = 0; h < 2; h++) {
      const int off = b0 + 4 * h;
      const __m256d S1 = _mm256_loadu_pd(x.S1 + off), QT = _mm256_loadu_pd(x.QT + off);
      const __m256d S2 = _mm256_sub_pd(_mm256_loadu_pd(x.T + off), S1);
      const __m256d mA = _mm256_mul_pd(S1, i1), mB = _mm256_mul_pd(S2, i2);
      diff[h] = _mm256_sub_pd(mA, mB);
      if (x.welch) {
        // as fast_twosample forms them
        const __m256d Q1 = _mm256_loadu_pd(x.Q1 + off);
        SS1[h] = _mm256_sub_pd(Q1, _mm256_mul_pd(S1, mA));
        SS2[h] = _mm256_sub_pd(_mm256_sub_pd(QT, Q1), _mm256_mul_pd(S2, mB));
        var[h] = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(SS1[h], i11), i1), _mm256_mul_pd(_mm256_mul_pd(SS2[h], i21), i2));
      } else {
        // the pooled spread (SS1 here), checked against the total as a whole
        SS1[h] = _mm256_sub_pd(_mm256_sub_pd(QT, _mm256_mul_pd(S1, mA)), _mm256_mul_pd(S2, mB));
        var[h] = _mm256_mul_pd(SS1[h], scale);
      }
    }
    __m256 tlo, thi, valid, yes, settled;
    screen_interval(screen_pack(diff[0], diff[1]), screen_pack(var[0], var[1]), _mm256_loadu_ps(x.pre + kBlock + b0),
                    rel, tlo, thi, valid);
    // the spreads above 1e-6 of the total sum of squares
    const __m256 minSS = x.welch ? _mm256_min_ps(screen_pack(SS1[0], SS1[1]), screen_pack(SS2[0], SS2[1]))
                                 : screen_pack(SS1[0], SS1[1]);
    valid = _mm256_and_ps(valid, _mm256_cmp_ps(minSS, _mm256_loadu_ps(x.pre + b0), _CMP_GT_OQ));
    screen_decide<SIDED>(tlo, thi, _mm256_loadu_ps(x.s + b0), _mm256_loadu_ps(x.sg + b0), _mm256_set1_ps(m1),
                         _mm256_set1_ps(m2), yes, settled);
    settled = _mm256_and_ps(settled, valid);  // lanes past the block have no spread, so never settle
    screen_count(cnt + b0, _mm256_and_ps(yes, settled));
    const unsigned sb = unsigned(_mm256_movemask_ps(settled));
    for (unsigned ub = ~sb & screen_lanes(x.nb, b0); ub != 0; ub &= ub - 1) {
      const int b = b0 + __builtin_ctz(ub);
      float o = 0.0f;
      if (x.QT[b] != 0.0 &&
          !fast_twosample(x.S1[b], screen_q1(x, b), x.T[b], x.QT[b], x.Aabs[b], c, x.welch, x.cb, x.cbd, &o))
        o = exact(b);
      tally<SIDED>(o, x.s[b], x.sg[b], cnt[b], m1, m2);
    }
  }
}


// -unpooled: which deviates of eight relabelings are settled by their t's
// interval [lo, hi] (from screen_interval) and the voxel's thresholds on t
// (welch_thresholds: a t below no makes a deviate that does not count, one
// at or above yes one that does), and which of those count.  A deviate
// never lies beyond its t on either side of 0, which settles the extremes.
template <int SIDED>
inline void screen_decide_thresholds(__m256 lo, __m256 hi, __m256 no_thr, __m256 yes_thr, __m256 sg, __m256 mx,
                                     __m256 mn, __m256 &yes, __m256 &settled) {
  const __m256 neg = _mm256_set1_ps(-0.0f), zero = _mm256_setzero_ps();
  __m256 vlo, vhi, skip;
  if constexpr (SIDED == PAMMICK_1SIDED) {
    (void)sg;
    (void)mn;
    vlo = lo;
    vhi = hi;
    skip = _mm256_cmp_ps(_mm256_max_ps(hi, zero), mx, _CMP_LE_OQ);
  } else if constexpr (SIDED == PAMMICK_2SIDED) {
    (void)sg;
    (void)mn;
    vhi = _mm256_max_ps(hi, _mm256_xor_ps(lo, neg));
    vlo = _mm256_max_ps(_mm256_max_ps(lo, _mm256_xor_ps(hi, neg)), zero);
    skip = _mm256_cmp_ps(vhi, mx, _CMP_LE_OQ);
  } else {
    const __m256 pos = _mm256_cmp_ps(sg, zero, _CMP_GT_OQ);
    vlo = _mm256_blendv_ps(_mm256_xor_ps(hi, neg), lo, pos);
    vhi = _mm256_blendv_ps(_mm256_xor_ps(lo, neg), hi, pos);
    skip = _mm256_and_ps(_mm256_cmp_ps(_mm256_max_ps(hi, zero), mx, _CMP_LE_OQ),
                         _mm256_cmp_ps(_mm256_max_ps(_mm256_xor_ps(lo, neg), zero), mn, _CMP_LE_OQ));
  }
  yes = _mm256_cmp_ps(vlo, yes_thr, _CMP_GE_OQ);
  const __m256 no = _mm256_cmp_ps(vhi, no_thr, _CMP_LT_OQ);
  settled = _mm256_and_ps(_mm256_or_ps(yes, no), skip);
}

// Once per block: pre[b] = the absolute part of the t's bound (the
// rounding of the means) before the division by the standard error.
inline void welch_prepare(const WelchBlock &x) {
  for (int b = 0; b < kBlock; b++) x.pre[b] = float(2.0 * x.cbd * (x.AA[b] + x.AB[b]));
}

// The deviates of a block of voxels, eight at a time.  Each relabeling's t
// is first placed in an interval from a single-precision estimate, as the
// two-sample screen does (screen_interval, widened by 1e-4 of its size plus
// the one-pass form's bound); where the interval settles the count against
// the voxel's thresholds and the extremes, the deviate is counted from it
// without being formed; elsewhere it is formed as in the scalar routine.
template <int SIDED, typename Exact>
void welch_block(const WelchBlock &x, const float *s, const float *sg, int *cnt, float &m1, float &m2,
                 Exact &&exact) {
  const WelchConst &c = x.c;
  const __m256d iA = _mm256_set1_pd(c.iA), iB = _mm256_set1_pd(c.iB), iA1 = _mm256_set1_pd(c.iA1),
                iB1 = _mm256_set1_pd(c.iB1), tiny = _mm256_set1_pd(1e-6);
  const __m256 rel = _mm256_set1_ps(screen_relative(x.cb)), tmax = _mm256_set1_ps(kWelchScreenT);
  const __m256 neg = _mm256_set1_ps(-0.0f);
  for (int b0 = 0; b0 < x.nb; b0 += 8) {
    __m256d dd[2], var[2], ok[2];
    for (int h = 0; h < 2; h++) {
      const int off = b0 + 4 * h;
      const __m256d SA = _mm256_loadu_pd(x.SA + off), SB = _mm256_loadu_pd(x.SB + off);
      const __m256d QA = _mm256_loadu_pd(x.QA + off), QB = _mm256_loadu_pd(x.QB + off);
      const __m256d mA = _mm256_mul_pd(SA, iA), mB = _mm256_mul_pd(SB, iB);
      // as fast_welch_z forms them
      const __m256d SSA = _mm256_sub_pd(QA, _mm256_mul_pd(SA, mA)), SSB = _mm256_sub_pd(QB, _mm256_mul_pd(SB, mB));
      dd[h] = _mm256_sub_pd(mA, mB);
      var[h] = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(SSA, iA1), iA), _mm256_mul_pd(_mm256_mul_pd(SSB, iB1), iB));
      ok[h] = _mm256_and_pd(_mm256_cmp_pd(SSA, _mm256_mul_pd(tiny, QA), _CMP_GT_OQ),
                            _mm256_cmp_pd(SSB, _mm256_mul_pd(tiny, QB), _CMP_GT_OQ));
    }
    __m256 tlo, thi, valid, yes, settled;
    screen_interval(screen_pack(dd[0], dd[1]), screen_pack(var[0], var[1]), _mm256_loadu_ps(x.pre + b0), rel, tlo, thi,
                    valid);
    // both spreads pass, and |t| lies where the thresholds hold
    valid = _mm256_and_ps(valid, _mm256_castsi256_ps(_mm256_set_m128i(_mm_castps_si128(_mm256_cvtpd_ps(ok[1])),
                                                                      _mm_castps_si128(_mm256_cvtpd_ps(ok[0])))));
    valid = _mm256_and_ps(valid, _mm256_cmp_ps(_mm256_max_ps(thi, _mm256_xor_ps(tlo, neg)), tmax, _CMP_LE_OQ));
    screen_decide_thresholds<SIDED>(tlo, thi, _mm256_loadu_ps(x.no + b0), _mm256_loadu_ps(x.yes + b0),
                                    _mm256_loadu_ps(sg + b0), _mm256_set1_ps(m1), _mm256_set1_ps(m2), yes, settled);
    settled = _mm256_and_ps(settled, valid);  // lanes past the block have no spread, so never settle
    screen_count(cnt + b0, _mm256_and_ps(yes, settled));
    const unsigned sb = unsigned(_mm256_movemask_ps(settled));
    for (unsigned ub = ~sb & screen_lanes(x.nb, b0); ub != 0; ub &= ub - 1) {
      const int b = b0 + __builtin_ctz(ub);
      float o = 0.0f;
      if (!fast_welch_z(x.SA[b], x.SB[b], x.QA[b], x.QB[b], x.AA[b], x.AB[b], c, x.cb, x.cbd, &o)) o = exact(b);
      tally<SIDED>(o, s[b], sg[b], cnt[b], m1, m2);
    }
  }
}
