/*
 * Sorts plain arrays in place, moving a companion array in step with the keys where one is given.
 * The public functions are thin wrappers over shared templates: full_sort tries a fixed network
 * first, otherwise coarse partitions the long segments and insertion finishes, while the pair and
 * companion forms skip the networks. coarse has to run before insertion, because it confines each
 * element to its final segment and leaves insertion short moves. rsort_floatint takes a separate
 * path, a byte-wise radix sort with heap scratch that falls back to qsort_floatint.
 */
#include "numeric/sort.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Marks "no companion array".
struct NoComp {};

// Pending segments.  The smaller part of each partition is pushed last and so
// taken next, which bounds the depth by log2(n); the segments are disjoint,
// so the order in which they are taken does not change the result.
constexpr int kStackSize = 128;

// Callers pass a null c together with NoComp. The constexpr test removes the companion accesses at
// compile time, so that pointer is not read.
template <typename K, typename C>
inline void swap_at(K* k, C* c, int p, int q) {
  K t = k[p];
  k[p] = k[q];
  k[q] = t;
  if constexpr (!std::is_same_v<C, NoComp>) {
    C u = c[p];
    c[p] = c[q];
    c[q] = u;
  }
}

// Network sort of a[0..n-1] for n in 2..21, 25, 27.  Returns false for other n.
template <typename T>
bool network_sort(int n, T* a) {
// The strict > leaves equal elements where they are and does nothing when either one is NaN. The
// macro uses the names a and T of the enclosing function.
#define CMP(i, j)                 \
  do {                            \
    if (a[i] > a[j]) {            \
      T t_ = a[i];                \
      a[i] = a[j];                \
      a[j] = t_;                  \
    }                             \
  } while (0)
#include "numeric/sort_networks.inc"
  switch (n) {
    case 2: NETWORK_2 return true;
    case 3: NETWORK_3 return true;
    case 4: NETWORK_4 return true;
    case 5: NETWORK_5 return true;
    case 6: NETWORK_6 return true;
    case 7: NETWORK_7 return true;
    case 8: NETWORK_8 return true;
    case 9: NETWORK_9 return true;
    case 10: NETWORK_10 return true;
    case 11: NETWORK_11 return true;
    case 12: NETWORK_12 return true;
    case 13: NETWORK_13 return true;
    case 14: NETWORK_14 return true;
    case 15: NETWORK_15 return true;
    case 16: NETWORK_16 return true;
    case 17: NETWORK_17 return true;
    case 18: NETWORK_18 return true;
    case 19: NETWORK_19 return true;
    case 20: NETWORK_20 return true;
    case 21: NETWORK_21 return true;
    case 25: NETWORK_25 return true;
    case 27: NETWORK_27 return true;
    default: return false;
  }
#undef CMP
}

// One median-of-three partition of k[l..r]; returns the pivot's final place.
template <typename K, typename C>
inline int partition(K* k, C* c, int l, int r) {
  // Ordering the three samples also sets up the scans below: k[l] <= pivot stops the downward scan
  // and k[r] >= pivot stops the upward one, so neither loop needs a bounds test.
  int m = (l + r) / 2;
  if (k[l] > k[m]) swap_at(k, c, l, m);
  if (k[l] > k[r]) swap_at(k, c, l, r);
  if (k[m] > k[r]) swap_at(k, c, m, r);
  K pivot = k[m];
  // The pivot is held aside and the old k[r] fills its slot; k[r] itself stays in place as the
  // upper stop. For 3 1 2 the samples become 1 2 3, the pivot is 2, the scans end with i = 1 and j
  // = 0, and the result is 1 2 3 with 1 returned.
  k[m] = k[r];
  [[maybe_unused]] C pc{};
  if constexpr (!std::is_same_v<C, NoComp>) {
    pc = c[m];
    c[m] = c[r];
  }
  int i = l, j = r;
  for (;;) {
    do {
      ++i;
    } while (k[i] < pivot);
    do {
      --j;
    } while (k[j] > pivot);
    // Both scans stop on keys equal to the pivot, so runs of equal keys are exchanged and split
    // near the middle instead of all falling on one side.
    if (j <= i) break;
    swap_at(k, c, i, j);
  }
  // k[i] is not below the pivot, so it may go to the right end, which frees place i for the pivot.
  k[r] = k[i];
  k[i] = pivot;
  if constexpr (!std::is_same_v<C, NoComp>) {
    c[r] = c[i];
    c[i] = pc;
  }
  return i;
}

// Quicksort phase: segments longer than `cutoff` are partitioned further.
// With `net_small`, a part that is not pushed and has at most 21 elements is
// sorted at once by its network (keys without companions only).
template <typename K, typename C>
void coarse(int n, K* k, C* c, int cutoff, bool net_small) {
  // Each segment takes two entries, l pushed before r, so they pop in reverse. The first segment
  // is partitioned whatever the cutoff, which is why callers make sure n is at least 3.
  int stack[2 * kStackSize];
  int sp = 0;
  stack[sp++] = 0;
  stack[sp++] = n - 1;
  while (sp > 0) {
    int r = stack[--sp];
    int l = stack[--sp];
    int i = partition(k, c, l, r);
    int nl = i - l, nr = r - i;
    // The pivot at i is final and belongs to neither part. A part of exactly cutoff elements is
    // left alone.
    bool pl = nl > cutoff, pr = nr > cutoff;
    if constexpr (std::is_same_v<C, NoComp>) {
      if (net_small) {
        // Parts of 22 up to cutoff elements have no network here and stay unsorted for the
        // caller's insertion pass. For lengths 0 and 1 network_sort just returns false.
        if (!pl && nl <= 21) network_sort(nl, k + l);
        if (!pr && nr <= 21) network_sort(nr, k + i + 1);
      }
    }
    if (pl && pr) {
      if (nl >= nr) {
        stack[sp++] = l; stack[sp++] = i - 1;
        stack[sp++] = i + 1; stack[sp++] = r;
      } else {
        stack[sp++] = i + 1; stack[sp++] = r;
        stack[sp++] = l; stack[sp++] = i - 1;
      }
    } else if (pl) {
      stack[sp++] = l; stack[sp++] = i - 1;
    } else if (pr) {
      stack[sp++] = i + 1; stack[sp++] = r;
    }
  }
}

// Shifts larger keys up one place until v fits. Strict comparisons keep equal keys in order, and
// an element already in place costs one comparison. For 2 5 3 the last step moves 5 up and puts 3
// at index 1.
template <typename K, typename C>
void insertion(int n, K* k, C* c) {
  for (int i = 1; i < n; ++i) {
    K v = k[i];
    if (!(k[i - 1] > v)) continue;
    [[maybe_unused]] C w{};
    if constexpr (!std::is_same_v<C, NoComp>) w = c[i];
    int j = i;
    do {
      k[j] = k[j - 1];
      if constexpr (!std::is_same_v<C, NoComp>) c[j] = c[j - 1];
      --j;
    } while (j > 0 && k[j - 1] > v);
    k[j] = v;
    if constexpr (!std::is_same_v<C, NoComp>) c[j] = w;
  }
}

// Lengths with a network finish there; the other lengths below 40 use insertion alone, and from 40
// on coarse runs first.
template <typename T>
void full_sort(int n, T* a) {
  if (a == nullptr || n < 2) return;
  if (network_sort(n, a)) return;
  NoComp* none = nullptr;
  if (n >= 40) coarse(n, a, none, 40, std::is_same_v<T, float>);
  insertion(n, a, none);
}

template <typename T>
void coarse_only(int n, T* a, int cutoff, bool net_small) {
  // partition needs three elements or more. With two, m equals l, so filling the pivot's slot
  // overwrites the lower stop and the downward scan could run past l.
  if (cutoff < 3) cutoff = 3;
  if (a == nullptr || n < cutoff) return;
  NoComp* none = nullptr;
  coarse(n, a, none, cutoff, net_small);
}

// Pair sorts: the quicksort phase with the given cutoff.
template <typename K, typename C>
void pair_coarse(int n, K* k, C* c, int cutoff) {
  if (cutoff < 3) cutoff = 3;
  if (k == nullptr || c == nullptr || n < cutoff) return;
  coarse(n, k, c, cutoff, false);
}

template <typename K, typename C>
void pair_isort(int n, K* k, C* c) {
  if (k == nullptr || c == nullptr || n < 2) return;
  insertion(n, k, c);
}

// Companion sorts: stage for n >= 10 leaving segments of at most 10.
template <typename K, typename C>
void companion_sort(int n, K* k, C* c) {
  if (k == nullptr || c == nullptr || n < 2) return;
  // insertion runs for any n here, so arrays shorter than 10 are sorted by it alone and keep equal
  // keys in order; partitioning may reorder them.
  if (n >= 10) coarse(n, k, c, 10, false);
  insertion(n, k, c);
}

// Flips the sign through the bits, so a second call restores zeros and NaNs exactly as well. The
// memcpy avoids reading a float through an integer pointer.
inline void flip_signs(int n, float* a) {
  for (int i = 0; i < n; ++i) {
    uint32_t u;
    std::memcpy(&u, a + i, 4);
    u ^= 0x80000000u;
    std::memcpy(a + i, &u, 4);
  }
}

}  // namespace

void qsort_short(int n, short* a) { full_sort(n, a); }
void qsort_int(int n, int* a) { full_sort(n, a); }
void qsort_float(int n, float* a) { full_sort(n, a); }

// For 1 3 2 the steps give -1 -3 -2, then -3 -2 -1, then 3 2 1.
void qsort_float_desc(int n, float* a) {
  if (n <= 1 || a == nullptr) return;
  flip_signs(n, a);
  qsort_float(n, a);
  flip_signs(n, a);
}

void qsort_int_partial(int n, int* a, int nblock) {
  if (nblock >= 3 && nblock < n && n >= 28)
    qsort_int_coarse(n, a, nblock);
  else
    qsort_int(n, a);
}

void isort_short(int n, short* a) {
  if (a == nullptr || n < 2) return;
  NoComp* none = nullptr;
  insertion(n, a, none);
}

void isort_float(int n, float* a) {
  if (a == nullptr || n < 2) return;
  NoComp* none = nullptr;
  insertion(n, a, none);
}

void qsort_short_coarse(int n, short* a, int cutoff) { coarse_only(n, a, cutoff, false); }
void qsort_int_coarse(int n, int* a, int cutoff) { coarse_only(n, a, cutoff, false); }
void qsort_float_coarse(int n, float* a, int cutoff) { coarse_only(n, a, cutoff, true); }

void qsort_pair_coarse(int n, float* key, int* comp, int cutoff) { pair_coarse(n, key, comp, cutoff); }
void isort_pair(int n, float* key, int* comp) { pair_isort(n, key, comp); }

void qsort_pair(int n, float* key, int* comp) {
  pair_coarse(n, key, comp, 40);
  pair_isort(n, key, comp);
}

// With a null comp neither sorting step runs and the two sign flips cancel, so the keys come back
// unchanged.
void qsort_pair_desc(int n, float* key, int* comp) {
  if (n <= 1 || key == nullptr) return;
  flip_signs(n, key);
  pair_coarse(n, key, comp, 40);
  if (comp != nullptr) pair_isort(n, key, comp);
  flip_signs(n, key);
}

void qsort_intpair_coarse(int n, int* comp, int* key, int cutoff) { pair_coarse(n, key, comp, cutoff); }
void isort_intpair(int n, int* comp, int* key) { pair_isort(n, key, comp); }

void qsort_intpair(int n, int* comp, int* key) {
  pair_coarse(n, key, comp, 40);
  pair_isort(n, key, comp);
}

void qsort_floatint(int n, float* key, int* comp) { companion_sort(n, key, comp); }
void qsort_intint(int n, int* key, int* comp) { companion_sort(n, key, comp); }
void qsort_floatfloat(int n, float* key, float* comp) { companion_sort(n, key, comp); }
void qsort_floatptr(int n, float* key, void** comp) { companion_sort(n, key, comp); }
void qsort_doubleint(int n, double* key, int* comp) { companion_sort(n, key, comp); }
void qsort_doubleptr(int n, double* key, double** comp) { companion_sort(n, key, comp); }

void rsort_floatint(int n, float* key, int* comp) {
  if (n < 2 || key == nullptr || comp == nullptr) return;
  if (n < 64) {
    qsort_floatint(n, key, comp);
    return;
  }
  std::vector<uint32_t> ka, kb;
  std::vector<int> cb;
  try {
    ka.resize((size_t)n);
    kb.resize((size_t)n);
    cb.resize((size_t)n);
  } catch (const std::bad_alloc&) {
    // Neither input array has been written yet, so the fallback starts from the original data; the
    // same holds for the NaN exit below.
    qsort_floatint(n, key, comp);
    return;
  }
  // Unsigned keys in the order of the floats: negatives inverted, the sign
  // bit set on the rest.  The four byte histograms come from one pass.
  int count[4][256] = {};
  for (int i = 0; i < n; i++) {
    if (key[i] != key[i]) {  // NaN
      qsort_floatint(n, key, comp);
      return;
    }
    uint32_t u;
    std::memcpy(&u, &key[i], sizeof u);
    // For example -2 maps to 0x3fffffff, -1 to 0x407fffff and 1 to 0xbf800000, which is their
    // order as unsigned numbers.
    u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    ka[(size_t)i] = u;
    // The passes only permute the keys, so these counts stay valid for all four digits.
    for (int d = 0; d < 4; d++) count[d][(u >> (8 * d)) & 255u]++;
  }
  uint32_t *src = ka.data(), *dst = kb.data();
  int *csrc = comp, *cdst = cb.data();
  for (int d = 0; d < 4; d++) {
    const int shift = 8 * d;
    int* c = count[d];
    if (c[(src[0] >> shift) & 255u] == n) continue;  // one byte value throughout: the order stands
    // Turns the counts into first output places: counts 2, 0, 3 become 0, 2, 2.
    int sum = 0;
    for (int b = 0; b < 256; b++) {
      const int k = c[b];
      c[b] = sum;
      sum += k;
    }
    // Reading forward keeps keys with the same byte in their current order. Each pass relies on
    // this to preserve the order made by the lower bytes.
    for (int i = 0; i < n; i++) {
      const int at = c[(src[i] >> shift) & 255u]++;
      dst[at] = src[i];
      cdst[at] = csrc[i];
    }
    std::swap(src, dst);
    std::swap(csrc, cdst);
  }
  // Skipped passes do not swap the buffers, so the companions end in the scratch array after an
  // odd number of executed passes and are copied back just then.
  if (csrc != comp) std::memcpy(comp, csrc, sizeof(int) * (size_t)n);
  for (int i = 0; i < n; i++) {
    uint32_t u = src[i];
    // Undoes the mapping: a set top bit marks a key that was not negative, so the bit is cleared;
    // otherwise all bits are inverted back.
    u = (u & 0x80000000u) ? (u & 0x7fffffffu) : ~u;
    std::memcpy(&key[i], &u, sizeof u);
  }
}
