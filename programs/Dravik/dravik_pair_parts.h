// The median parts of a pair table's lists, included twice by
// dravik_pair_summary.cpp: once for any processor and once built for AVX2
// with the bit-manipulation instructions (a bit deposit selects the k-th
// rank of a word).  Both give the same values.  No include guard on
// purpose; the includer supplies the table's declarations, select_bit,
// <cmath>, <cstring> and <immintrin.h>.  No templates are instantiated here, so that
// none is built for AVX2 alone.

// The k-th (0-based) set bit of one word: by a bit deposit in the build
// that has one (ISC_PAIR_PARTS_DEPOSIT), else as select_bit narrows a word.
inline int select_in_word(uint64_t x, int k) {
#ifdef ISC_PAIR_PARTS_DEPOSIT
  return int(_tzcnt_u64(_pdep_u64(uint64_t(1) << k, x)));
#else
  return select_bit(&x, 1, k);
#endif
}

inline int select_set(const uint64_t *w, int nw, int k) {
  for (int i = 0; i < nw; i++) {
    const int c = __builtin_popcountll(w[i]);
    if (k < c) return i * 64 + select_in_word(w[i], k);
    k -= c;
  }
  return -1;
}

// The bits of word wd of a set over the ranks below rank to.
inline uint64_t ranks_below(int wd, int to) {
  const int d = to - wd * 64, h = d < 0 ? 0 : (d > 64 ? 64 : d);
  return h == 64 ? ~uint64_t(0) : (uint64_t(1) << h) - 1;
}

// The median, its tie range [a, b) and the limits' order statistics of a
// list of m pairs whose k-th smallest rank select(k) gives.
template <class Select>
inline void median_of_set(const isc_pair_table &t, int m, int plo, int phi, Select select,
                          isc_pair_median_parts &out, int &a, int &b) {
  const int rmid = select(m / 2);
  const float mid = t.sorted[size_t(rmid)];
  if (m % 2 == 1) {
    out.med = mid;
    out.zmed = t.sorted_z[size_t(rmid)];
    a = t.tie_lo[size_t(rmid)];
    b = t.tie_hi[size_t(rmid)];
  } else {
    const int r1 = select(m / 2 - 1);
    const float low = t.sorted[size_t(r1)];
    out.med = (low + mid) * 0.5f;
    const double v = double(out.med);
    out.zmed = std::atanh(v < -0.999999 ? -0.999999 : (0.999999 < v ? 0.999999 : v));  // as std::clamp
    if (out.med == low) {
      a = t.tie_lo[size_t(r1)];
      b = t.tie_hi[size_t(r1)];
    } else if (out.med == mid) {
      a = t.tie_lo[size_t(rmid)];
      b = t.tie_hi[size_t(rmid)];
    } else {
      a = b = r1 + 1;
    }
  }
  const int rlo = select(plo), rhi = select(phi);
  out.lo = t.sorted[size_t(rlo)];
  out.hi = t.sorted[size_t(rhi)];
  out.zlo = t.sorted_z[size_t(rlo)];
  out.zhi = t.sorted_z[size_t(rhi)];
  out.plo = plo;
  out.phi = phi;
}

// The median parts of a list of nmem members mem whose m pairs have the
// ranks in the set w (t.bits' size in words).  The ranks below the median's
// value and those equal to it come from the tie ranges of the order
// statistics that form the median: a list value lies below an odd list's
// median exactly when its value lies below the median's ties, and an even
// list's median lies strictly between its two middle values unless it
// rounds onto one of them.  Each member's count of its pairs below (a tie a
// half) is the popcount of its pairs' set against those ranks; every count
// and sum is of halves, so they are exact in any order.
inline void parts_of_set(isc_pair_table &t, const uint64_t *w, int m, int nmem, const int *mem, int plo, int phi,
                         isc_pair_median_parts &out) {
  const int nw = int(t.bits.size());
  int a = 0, b = 0;
  median_of_set(t, m, plo, phi, [&](int k) { return select_set(w, nw, k); }, out, a, b);
  // The list's ranks below the median's value and those equal to it:
  // [0, a) and [a, b); the words past b hold neither.
  uint64_t *below = t.below.data(), *equal = t.equal.data();
  const int nwb = (b + 63) / 64 < nw ? (b + 63) / 64 : nw;
  int nbelow = 0, nequal = 0;
  for (int wd = 0; wd < nwb; wd++) {
    below[wd] = w[wd] & ranks_below(wd, a);
    equal[wd] = w[wd] & ranks_below(wd, b) & ~ranks_below(wd, a);
    nbelow += __builtin_popcountll(below[wd]);
    nequal += __builtin_popcountll(equal[wd]);
  }
  // Twice each member's count: its pairs below, twice, and its ties.
  int tie_a = -1, tie_b = -1;
  if (nequal == 1) {
    int wd = 0;
    while (equal[wd] == 0) wd++;
    const int q = wd * 64 + __builtin_ctzll(equal[wd]);
    tie_a = t.pair_a[size_t(q)];
    tie_b = t.pair_b[size_t(q)];
  }
  long long H2 = 0;
  for (int i = 0; i < nmem; i++) {
    const uint64_t *sb = t.subj_bits.data() + size_t(mem[i]) * nw;
    int lt = 0, eq = 0;
    for (int wd = 0; wd < nwb; wd++) lt += __builtin_popcountll(sb[wd] & below[wd]);
    if (nequal == 1) {
      eq = (mem[i] == tie_a) + (mem[i] == tie_b);
    } else if (nequal > 1) {
      for (int wd = 0; wd < nwb; wd++) eq += __builtin_popcountll(sb[wd] & equal[wd]);
    }
    const long long H = 2LL * lt + eq;
    H2 += H * H;
  }
  out.S = nbelow + 0.5 * nequal;
  out.Q = out.S - 0.125 * (2.0 * nequal);  // a tie's square is a quarter, not a half
  out.R2 = 0.25 * double(H2);
}

inline bool median_parts(isc_pair_table &t, const isc_pair_lists &pl, int l, int nmem, const int *mem, int plo, int phi,
                         isc_pair_median_parts &out) {
  const int *ix = pl.idx.data() + pl.start[size_t(l)];
  const int m = pl.start[size_t(l) + 1] - pl.start[size_t(l)];
  if (m < 2 || t.kind != 1) return false;
  uint64_t *w = t.bits.data();
  const int nw = int(t.bits.size());
  if (!t.onehot.empty() && !pl.idx8.empty()) {
    // At most 256 pairs: the union of the pairs' one-bit sets.
    const uint8_t *ix8 = pl.idx8.data() + pl.start[size_t(l)];
    uint64_t u[4] = {0, 0, 0, 0};
    for (int k = 0; k < m; k++)
      for (int j = 0; j < 4; j++) u[j] |= t.onehot[size_t(ix8[k]) * 4 + j];
    for (int j = 0; j < nw; j++) w[j] = u[j];
  } else {
    for (int k = 0; k < m; k++) {
      const uint32_t r = t.rank[size_t(ix[k])];
      w[r >> 6] |= uint64_t(1) << (r & 63);
    }
  }
  parts_of_set(t, w, m, nmem, mem, plo, phi, out);
  for (int wd = 0; wd < nw; wd++) w[wd] = 0;
  return true;
}

// parts_of_set for a table of at most 256 pairs, its sets in 4 words held
// in registers (w's words past the ranks zero): the same values.
// A list's ranks below its median's value and equal to it (at most 256
// pairs).
struct median_sets {
  uint64_t below[4], equal[4];
  int nequal = 0;
  bool two = false;  // below and equal within the first two words
};

// The R2 of a list's members from its sets below the median and equal to
// it (st).
inline double r2_of_members(const isc_pair_table &t, const median_sets &st, int nmem, const int *mem) {
  const uint64_t *below = st.below, *equal = st.equal;
  const int nequal = st.nequal;
  // Each member's count of its pairs below; the words past the median's
  // ties hold none (most lists' medians lie in the first two).
  const uint64_t *bits = t.subj_bits4.data();
  const bool two = st.two;
  auto count_below = [&](int s) {
    const uint64_t *sb = bits + size_t(s) * 4;
    int lt = __builtin_popcountll(sb[0] & below[0]) + __builtin_popcountll(sb[1] & below[1]);
    if (!two) lt += __builtin_popcountll(sb[2] & below[2]) + __builtin_popcountll(sb[3] & below[3]);
    return lt;
  };
  // Twice a member's count is 2 lt + eq, its pairs below twice and its
  // ties once; with at most one tie the squares' sum is 4 sum(lt^2) plus
  // the tie's two members' 4 lt + 1.
  long long H2 = 0;
  if (nequal <= 1) {
    long long L2 = 0;
    if (two) {
      for (int i = 0; i < nmem; i++) {
        const uint64_t *sb = bits + size_t(mem[i]) * 4;
        const long long lt = __builtin_popcountll(sb[0] & below[0]) + __builtin_popcountll(sb[1] & below[1]);
        L2 += lt * lt;
      }
    } else {
      for (int i = 0; i < nmem; i++) {
        const long long lt = count_below(mem[i]);
        L2 += lt * lt;
      }
    }
    H2 = 4 * L2;
    if (nequal == 1) {
      int wd = 0;
      while (equal[wd] == 0) wd++;
      const int q = wd * 64 + __builtin_ctzll(equal[wd]);
      H2 += 4LL * (count_below(t.pair_a[size_t(q)]) + count_below(t.pair_b[size_t(q)])) + 2;
    }
  } else {
    for (int i = 0; i < nmem; i++) {
      const uint64_t *sb = bits + size_t(mem[i]) * 4;
      int eq = 0;
      for (int wd = 0; wd < 4; wd++) eq += __builtin_popcountll(sb[wd] & equal[wd]);
      const long long H = 2LL * count_below(mem[i]) + eq;
      H2 += H * H;
    }
  }
  return 0.25 * double(H2);
}

// parts_of_set4 where the median's ties hold at most one rank (every list
// of values without ties at its median): each member's count of its pairs
// below is its set of subjects below the median's rank within the list's
// subjects (lmask), and the pairs below are half the members' counts.
inline void parts_one_tie(const isc_pair_table &t, uint32_t lmask, int nmem, const int *mem, int a, int b,
                          isc_pair_median_parts &out) {
  const uint32_t *below = t.below_subj.data() + size_t(a) * t.nsubj;
  long long L2 = 0;
  int total = 0;
  for (int i = 0; i < nmem; i++) {
    const int lt = __builtin_popcount(below[mem[i]] & lmask);
    L2 += (long long)lt * lt;
    total += lt;
  }
  const int nbelow = total / 2, nequal = b - a;
  long long H2 = 4 * L2;
  if (nequal == 1)
    H2 += 4LL * (__builtin_popcount(below[t.pair_a[size_t(a)]] & lmask) +
                 __builtin_popcount(below[t.pair_b[size_t(a)]] & lmask)) +
          2;
  out.S = nbelow + 0.5 * nequal;
  out.Q = out.S - 0.125 * (2.0 * nequal);  // a tie's square is a quarter, not a half
  out.R2 = 0.25 * double(H2);
}

// lmask: the list's subjects as a set (0 when a subject lies past 31).
inline void parts_of_set4(const isc_pair_table &t, const uint64_t *w, int m, int nmem, const int *mem, int plo,
                          int phi, uint32_t lmask, isc_pair_median_parts &out) {
  int cum[5] = {0, 0, 0, 0, 0};  // the set's ranks before each word
  for (int wd = 0; wd < 4; wd++) cum[wd + 1] = cum[wd] + __builtin_popcountll(w[wd]);
  auto select = [&](int k) {  // the word by comparisons, without branches
    const int wd = int(cum[1] <= k) + int(cum[2] <= k) + int(cum[3] <= k);
    return wd * 64 + select_in_word(w[wd], k - cum[wd]);
  };
  int a = 0, b = 0;
  median_of_set(t, m, plo, phi, select, out, a, b);
  if (b - a <= 1 && lmask != 0 && !t.below_subj.empty()) {
    // The one rank of [a, b), if any, is the list's own (one of the order
    // statistics that formed the median).
    parts_one_tie(t, lmask, nmem, mem, a, b, out);
    return;
  }
  // The sets below the median's value and equal to it from the table's
  // masks of the ranks below a and below b.
  const uint64_t *below_a = t.prefix4.data() + size_t(a) * 4, *below_b = t.prefix4.data() + size_t(b) * 4;
  median_sets sets;
  uint64_t *below = sets.below, *equal = sets.equal;
  int nbelow = 0, nequal = 0;
  for (int wd = 0; wd < 4; wd++) {
    below[wd] = w[wd] & below_a[wd];
    equal[wd] = w[wd] & below_b[wd] & ~below_a[wd];
    nbelow += __builtin_popcountll(below[wd]);
    nequal += __builtin_popcountll(equal[wd]);
  }
  sets.nequal = nequal;
  sets.two = b <= 128;
  out.S = nbelow + 0.5 * nequal;
  out.Q = out.S - 0.125 * (2.0 * nequal);  // a tie's square is a quarter, not a half
  out.R2 = r2_of_members(t, sets, nmem, mem);
}

// Both lists of a split: a list's ranks are those in use that no subject of
// the other list has.
inline bool split_parts(isc_pair_table &t, int na, const int *a, int nb, const int *b, const int *pa, const int *pb,
                        isc_pair_median_parts *out) {
  const int ma = na * (na - 1) / 2, mb = nb * (nb - 1) / 2;
  if (ma < 2 || mb < 2 || t.kind != 1) return false;
  if (!t.subj_bits4.empty()) {
    // The four words as one vector value, so that the sets are or-ed, and
    // stored, whole (words or-ed one by one and read back as a vector
    // waited on their stores); each list's subjects as a set beside them.
    typedef uint64_t words4 __attribute__((vector_size(32)));
    const uint64_t *bits = t.subj_bits4.data();
    words4 ua = {0, 0, 0, 0}, ub = {0, 0, 0, 0}, v;
    uint32_t la = 0, lb = 0;
    for (int i = 0; i < na; i++) {
      std::memcpy(&v, bits + size_t(a[i]) * 4, sizeof v);
      ua |= v;
      la |= uint32_t(1) << (a[i] & 31);
    }
    for (int i = 0; i < nb; i++) {
      std::memcpy(&v, bits + size_t(b[i]) * 4, sizeof v);
      ub |= v;
      lb |= uint32_t(1) << (b[i] & 31);
    }
    if (t.nsubj > 32) la = lb = 0;
    std::memcpy(&v, t.valid4.data(), sizeof v);
    uint64_t in_a[4], in_b[4];
    const words4 sa = v & ~ub, sb = v & ~ua;
    std::memcpy(in_a, &sa, sizeof sa);
    std::memcpy(in_b, &sb, sizeof sb);
    parts_of_set4(t, in_a, ma, na, a, pa[0], pa[1], la, out[0]);
    parts_of_set4(t, in_b, mb, nb, b, pb[0], pb[1], lb, out[1]);
    return true;
  }
  const int nw = int(t.bits.size());
  uint64_t *sa = t.split.data(), *sb = sa + nw;
  // Word by word, the subjects' sets or-ed in registers: or-ing them into
  // the sets in memory made each word wait on its own store.
  const uint64_t *bits = t.subj_bits.data();
  for (int wd = 0; wd < nw; wd++) {
    uint64_t ua = 0, ub = 0;  // the pairs that a subject of a, of b is in
    for (int i = 0; i < na; i++) ua |= bits[size_t(a[i]) * nw + wd];
    for (int i = 0; i < nb; i++) ub |= bits[size_t(b[i]) * nw + wd];
    sa[wd] = t.valid[size_t(wd)] & ~ub;
    sb[wd] = t.valid[size_t(wd)] & ~ua;
  }
  parts_of_set(t, sa, ma, na, a, pa[0], pa[1], out[0]);
  parts_of_set(t, sb, mb, nb, b, pb[0], pb[1], out[1]);
  return true;
}

