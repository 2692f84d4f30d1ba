/*
 * Turns a description of which observations may be exchanged or sign-flipped into a table of
 * relabellings, one row each, holding a source observation and a sign for every position. A scheme
 * is created with defaults, optionally given blocks and labels, and then built. Building first
 * counts the distinct relabellings, then either steps through them all like an odometer or draws
 * rows from a private seeded generator. Both ways keep their position in a State and copy it out
 * through write_row. The finished set owns its arrays and does not refer back to the scheme.
 */
#include "analysis/perm_sets.h"

#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

#include "analysis/rand48_stream.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// The largest 32-bit signed value; two factors within it cannot overflow an int64_t product.
constexpr int64_t kCountCap = 2147483647LL;

// Saturating product: -1 stays -1, and a product above the cap becomes -1.
int64_t sat_mul(int64_t a, int64_t b) {
  // Tested before the zero case, so a count that has saturated stays -1 whatever it is multiplied
  // by.
  if (a < 0 || b < 0) return -1;
  if (a == 0 || b == 0) return 0;
  if (a > kCountCap / b) return -1;
  return a * b;
}

// Binomial coefficient C(r, d) with 64-bit intermediates, -1 above the cap.
int64_t binom_sat(int64_t r, int64_t d) {
  if (d < 0 || d > r) return 0;
  // C(r, d) equals C(r, r - d), so the smaller one gives the shorter loop. For C(5, 3), k is 2 and
  // c goes 1, 4, 10.
  int64_t k = (d < r - d) ? d : r - d;
  int64_t c = 1;
  for (int64_t i = 1; i <= k; i++) {
    // c * (r - k + i) / i is exact at every step (it is C(r-k+i, i)).
    int64_t num = r - k + i;
    if (c > INT64_MAX / num) return -1;
    c = c * num / i;
    // The partial values never decrease as i grows, so once one is above the cap the final
    // coefficient is too.
    if (c > kCountCap) return -1;
  }
  return c;
}

// arr and key are parallel: key[m] belongs to the observation in arr[m], so code that moves one
// during enumeration must move the other. members stays fixed after init and gives the positions
// the block fills.
struct Block {
  std::vector<int> members;  // observation numbers, increasing
  std::vector<int> arr;      // current arrangement (observation numbers)
  std::vector<int> key;      // sort key of each arrangement slot
};

// Working state of one scheme inside one call.
struct State {
  int n = 0;
  int nblock = 0;
  bool within = false;      // permute inside each block
  bool whole = false;       // permute whole blocks
  int nunit = 0;            // sign units
  bool unit_per_block = false;
  std::vector<Block> blocks;
  // order[t] names the block whose observations go to the positions of block t.
  std::vector<int> order;   // block order
  std::vector<int8_t> usign;

  // Builds the state; false when the scheme is inconsistent.
  bool init(const THD_perm_scheme *s) {
    n = s->n;
    nblock = s->nblock;
    if (n < 2 || (s->kind & 3) == 0 || nblock < 1 || s->block == nullptr) return false;
    bool relabel = (s->kind & PERM_KIND_RELABEL) != 0;
    // Mode 0 permutes inside blocks, mode 1 moves whole blocks, and mode 2 does both. Without the
    // relabel bit both flags stay false and only signs can vary.
    within = relabel && (s->block_mode == 0 || s->block_mode == 2);
    whole = relabel && (s->block_mode == 1 || s->block_mode == 2);
    blocks.assign(nblock, Block{});
    for (int i = 0; i < n; i++) {
      int b = s->block[i];
      if (b < 0 || b >= nblock) return false;
      blocks[b].members.push_back(i);
    }
    // Block numbers must run from 0 to nblock - 1 without gaps.
    for (const Block &b : blocks)
      if (b.members.empty()) return false;
    // Whole blocks can trade places only at equal size, because write_row pairs slot m of one
    // block with slot m of another.
    if (whole) {
      size_t sz = blocks[0].members.size();
      for (const Block &b : blocks)
        if (b.members.size() != sz) return false;
    }
    // Without labels the observation number is the key, so all keys differ and every ordering
    // counts as distinct. With labels, observations sharing a label are interchangeable.
    for (Block &b : blocks) {
      b.arr = b.members;
      b.key.resize(b.arr.size());
      for (size_t m = 0; m < b.arr.size(); m++)
        b.key[m] = s->label ? s->label[b.arr[m]] : b.arr[m];
      sort_start(b);
    }
    order.resize(nblock);
    for (int i = 0; i < nblock; i++) order[i] = i;
    if (s->kind & PERM_KIND_SIGN) {
      // In mode 1 a block flips as one unit; in the other modes each observation has its own sign.
      unit_per_block = (s->block_mode == 1);
      nunit = unit_per_block ? nblock : n;
    }
    usign.assign(nunit, 1);
    return true;
  }

  // Stable insertion sort of a block by (key, observation number).
  static void sort_start(Block &b) {
    for (size_t i = 1; i < b.arr.size(); i++) {
      int a = b.arr[i], k = b.key[i];
      size_t j = i;
      // Ties go by observation number, so the starting arrangement is fully determined. Ascending
      // keys are also what next_perm needs to start from and what lets group_size find equal keys
      // as runs.
      while (j > 0 && (b.key[j - 1] > k || (b.key[j - 1] == k && b.arr[j - 1] > a))) {
        b.arr[j] = b.arr[j - 1];
        b.key[j] = b.key[j - 1];
        j--;
      }
      b.arr[j] = a;
      b.key[j] = k;
    }
  }

  // Puts a block back to its first arrangement after next_perm has run out. next_perm leaves the
  // last arrangement in place when it fails, so the keys have to be rebuilt along with arr.
  void reset_start(Block &b, const THD_perm_scheme *s) {
    b.arr = b.members;
    for (size_t m = 0; m < b.arr.size(); m++)
      b.key[m] = s->label ? s->label[b.arr[m]] : b.arr[m];
    sort_start(b);
  }

  void write_row(int *perm, int8_t *sign) const {
    for (int t = 0; t < nblock; t++) {
      const Block &tb = blocks[t];
      // With blocks {0,1} and {2,3}, order {1,0} and no shuffling inside blocks, perm becomes
      // 2,3,0,1.
      const Block &sb = blocks[whole ? order[t] : t];
      for (size_t m = 0; m < tb.members.size(); m++) {
        int pos = tb.members[m];
        perm[pos] = within ? sb.arr[m] : sb.members[m];
        int8_t sg = 1;
        // The sign belongs to the destination position or block; it does not travel with the
        // observation moved there.
        if (nunit > 0) sg = unit_per_block ? usign[t] : usign[pos];
        sign[pos] = sg;
      }
    }
  }

  int64_t group_size() const {
    int64_t g = 1;
    if (within) {
      for (const Block &b : blocks) {
        int64_t r = (int64_t)b.key.size();
        size_t i = 0;
        while (i < b.key.size()) {
          size_t j = i;
          while (j < b.key.size() && b.key[j] == b.key[i]) j++;
          int64_t d = (int64_t)(j - i);
          // Multiplies up a multinomial coefficient, one run of equal keys at a time. Keys
          // 0,0,1,1,1 give C(5,2) * C(3,3) = 10; three distinct keys give 3 * 2 * 1 = 6.
          g = sat_mul(g, binom_sat(r, d));
          r -= d;
          i = j;
        }
      }
    }
    if (whole) {
      for (int k = 2; k <= nblock; k++) g = sat_mul(g, k);
    }
    if (nunit > 0) {
      // Two to the power 31 is already one above kCountCap, so the shift below never needs more
      // than 30 bits.
      if (nunit > 30) return -1;
      if (g != 0 && g != -1) g = sat_mul(g, (int64_t)1 << nunit);
    }
    return g;
  }
};

// Next lexicographic permutation of keys, moving arr in step; false when
// there is none.
bool next_perm(std::vector<int> &key, std::vector<int> &arr) {
  int len = (int)key.size();
  if (len < 2) return false;
  // Finds the last place where a key is smaller than its successor. The strict comparison here and
  // in the search for j skips swaps of equal keys, so keys 0,0,1 yield just three arrangements:
  // 0,0,1, then 0,1,0, then 1,0,0.
  int i = len - 2;
  while (i >= 0 && !(key[i] < key[i + 1])) i--;
  if (i < 0) return false;
  int j = len - 1;
  while (!(key[j] > key[i])) j--;
  std::swap(key[i], key[j]);
  std::swap(arr[i], arr[j]);
  // The tail is in non-increasing order at this point; reversing it gives the smallest tail.
  for (int a = i + 1, b = len - 1; a < b; a++, b--) {
    std::swap(key[a], key[b]);
    std::swap(arr[a], arr[b]);
  }
  return true;
}

// Same step as next_perm for block numbers, which are all distinct. On false v still holds the
// last order, and the caller restores the first.
bool next_order(std::vector<int> &v) {
  int len = (int)v.size();
  if (len < 2) return false;
  int i = len - 2;
  while (i >= 0 && !(v[i] < v[i + 1])) i--;
  if (i < 0) return false;
  int j = len - 1;
  while (!(v[j] > v[i])) j--;
  std::swap(v[i], v[j]);
  for (int a = i + 1, b = len - 1; a < b; a++, b--) std::swap(v[a], v[b]);
  return true;
}

// drand48-equivalent private generator: srand48(seed) sets the state to
// (low 32 bits of seed) << 16 | 0x330E; the private stream on that state
// gives drand48's sequence without touching the process-wide generator.
THD_rand48 seeded_stream(uint64_t seed) {
  // Only the low 32 bits of the seed count, so seeds 5 and 5 + 2^32 give the same stream.
  return THD_rand48{((uint64_t)(uint32_t)(seed & 0xffffffffu) << 16) | 0x330Eu};
}

// Fisher-Yates from the end, using one draw for each m from the size down to 2. Changing the
// number or order of draws changes every later row for a given seed.
void shuffle_uniform(std::vector<int> &v, THD_rand48 &rng) {
  for (int m = (int)v.size(); m >= 2; m--) {
    int j = (int)(THD_rand48_uniform(&rng) * m);
    if (j >= m) j = m - 1;
    std::swap(v[m - 1], v[j]);
  }
}

}  // namespace

THD_perm_scheme *THD_perm_scheme_new(int n) {
  if (n < 2) return nullptr;
  THD_perm_scheme *s = (THD_perm_scheme *)calloc(1, sizeof(THD_perm_scheme));
  if (!s) return nullptr;
  s->block = (int *)calloc((size_t)n, sizeof(int));
  if (!s->block) {
    free(s);
    return nullptr;
  }
  s->n = n;
  s->kind = PERM_KIND_RELABEL;
  s->block_mode = 0;
  s->prefer_exact = 1;
  // A scheme left at 0 can only be built when its group is small enough to enumerate.
  s->nperm = 0;
  s->seed = 1234567ULL;
  // Matches the zeroed block array, which puts all observations in block 0.
  s->nblock = 1;
  s->label = nullptr;
  return s;
}

void THD_perm_scheme_free(THD_perm_scheme *scheme) {
  if (!scheme) return;
  free(scheme->block);
  free(scheme->label);
  free(scheme);
}

// Renumbers codes 0, 1, ... by first appearance into out; returns the count.
static int renumber_codes(int n, const int *codes, int *out) {
  std::unordered_map<int, int> seen;
  for (int i = 0; i < n; i++) {
    // emplace keeps the number of a code already seen. Codes 7,3,7,9 become 0,1,0,2 and the count
    // is 3.
    auto it = seen.emplace(codes[i], (int)seen.size()).first;
    out[i] = it->second;
  }
  return (int)seen.size();
}

// Returns the number of blocks, or 0 on failure. Null codes put all observations back into one
// block.
int THD_perm_scheme_set_blocks(THD_perm_scheme *scheme, const int *codes) {
  if (!scheme || scheme->n < 1) return 0;
  if (!scheme->block) {
    scheme->block = (int *)calloc((size_t)scheme->n, sizeof(int));
    if (!scheme->block) return 0;
  }
  int nb = 1;
  try {
    if (codes)
      nb = renumber_codes(scheme->n, codes, scheme->block);
    else
      for (int i = 0; i < scheme->n; i++) scheme->block[i] = 0;
  } catch (const std::bad_alloc &) {
    return 0;
  }
  scheme->nblock = nb;
  return nb;
}

// Returns the number of distinct labels, 1 when null codes clear them, or 0 on failure. The old
// labels are released first, so a failed allocation leaves the scheme unlabelled.
int THD_perm_scheme_set_labels(THD_perm_scheme *scheme, const int *codes) {
  if (!scheme) return 0;
  free(scheme->label);
  scheme->label = nullptr;
  if (!codes) return 1;
  if (scheme->n < 1) return 0;
  int *lab = (int *)malloc((size_t)scheme->n * sizeof(int));
  if (!lab) return 0;
  int nl = 0;
  try {
    nl = renumber_codes(scheme->n, codes, lab);
  } catch (const std::bad_alloc &) {
    free(lab);
    return 0;
  }
  scheme->label = lab;
  return nl;
}

// Returns -1 for a null or inconsistent scheme, for a count above the cap, and when memory runs
// out.
int64_t THD_perm_group_size(const THD_perm_scheme *scheme) {
  if (!scheme) return -1;
  try {
    State st;
    if (!st.init(scheme)) return -1;
    return st.group_size();
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

void THD_perm_set_free(THD_perm_set *set) {
  if (!set) return;
  free(set->perm);
  free(set->sign);
  free(set);
}

static THD_perm_set *alloc_set(int rows, int n) {
  THD_perm_set *set = (THD_perm_set *)calloc(1, sizeof(THD_perm_set));
  if (!set) return nullptr;
  // Widened before multiplying, since rows * n can exceed an int.
  size_t cells = (size_t)rows * (size_t)n;
  set->perm = (int *)calloc(cells, sizeof(int));
  set->sign = (int8_t *)calloc(cells, sizeof(int8_t));
  if (!set->perm || !set->sign) {
    THD_perm_set_free(set);
    return nullptr;
  }
  set->nperm = rows;
  set->n = n;
  return set;
}

static THD_perm_set *build_set(const THD_perm_scheme *scheme) {
  ENTRY("THD_perm_set_build");
  if (!scheme || scheme->n < 2) RETURN(nullptr);
  const int n = scheme->n;
  // A result of -1 matches neither branch below and leads to sampling; init then runs again and
  // reports an inconsistent scheme.
  int64_t G = THD_perm_group_size(scheme);
  bool exact = false;
  if (G >= 1 && G <= THD_PERM_EXACT_CAP) {
    // Four unlabelled observations in one block have 24 orderings, so a request for 1000 draws
    // becomes 24 exact rows even when enumeration is not preferred.
    if (scheme->prefer_exact == 1) {
      exact = true;
    } else if ((int64_t)scheme->nperm >= G) {
      INFO_message(
          "permutation set: %d draws requested but the group holds only %lld relabelings, so "
          "enumerating it exactly",
          scheme->nperm, (long long)G);
      exact = true;
    }
  } else if (G > THD_PERM_EXACT_CAP && scheme->prefer_exact == 1) {
    INFO_message(
        "permutation set: group holds %lld relabelings, above the exact-enumeration cap of %d; "
        "sampling %d at random instead",
        (long long)G, THD_PERM_EXACT_CAP, scheme->nperm);
  }
  if (!exact && scheme->nperm < 1) {
    ERROR_message(
        "permutation set: need a positive nperm when the relabeling group cannot be enumerated "
        "exactly");
    RETURN(nullptr);
  }
  State st;
  if (!st.init(scheme)) {
    ERROR_message("permutation set: inconsistent exchangeability scheme");
    RETURN(nullptr);
  }
  int rows = exact ? (int)G : scheme->nperm;
  THD_perm_set *set = alloc_set(rows, n);
  if (!set) {
    ERROR_message("permutation set: cannot allocate %d x %d relabelings", rows, n);
    RETURN(nullptr);
  }
  set->exact = exact ? 1 : 0;

  if (exact) {
    int written = 0;
    uint64_t counter = 0;
    // Equals 1 when there are no sign units. An exact build has at most 30 units, because
    // group_size returns -1 beyond that.
    const uint64_t nsign = (uint64_t)1 << st.nunit;
    bool done = false;
    for (;;) {
      st.write_row(set->perm + (size_t)written * n, set->sign + (size_t)written * n);
      written++;
      if (written >= rows) break;
      // odometer advance: signs, then each block's arrangement, then block order
      bool carried = true;
      if (st.nunit > 0) {
        counter++;
        if (counter < nsign) {
          // Bit u of the counter is the sign of unit u: counter 5 makes units 0 and 2 negative.
          for (int u = 0; u < st.nunit; u++) st.usign[u] = ((counter >> u) & 1) ? -1 : 1;
          carried = false;
        } else {
          counter = 0;
          for (int u = 0; u < st.nunit; u++) st.usign[u] = 1;
        }
      }
      if (carried && st.within) {
        // Each block is one wheel. The first that can advance ends the carry, and those before it
        // have been reset.
        for (Block &b : st.blocks) {
          if (next_perm(b.key, b.arr)) {
            carried = false;
            break;
          }
          st.reset_start(b, scheme);
        }
      }
      if (carried && st.whole) {
        if (next_order(st.order))
          carried = false;
        else
          for (int i = 0; i < st.nblock; i++) st.order[i] = i;
      }
      if (carried) {
        done = true;
        break;
      }
    }
    // Normally the row count is reached first, as group_size multiplies the lengths of the same
    // wheels. Otherwise nperm is cut to the rows filled.
    if (done && written < rows) {
      ERROR_message("permutation set: enumeration ended after %d of %d", written, rows);
      set->nperm = written;
    }
    RETURN(set);
  }

  // random draws: arrangements start in observation order, labels unused
  THD_rand48 rng = seeded_stream(scheme->seed);
  // init left arr sorted by label. Observation order makes row 0 the unpermuted data with all
  // signs positive, so nperm includes it and rows - 1 rows are drawn.
  for (Block &b : st.blocks) b.arr = b.members;
  for (int i = 0; i < st.nblock; i++) st.order[i] = i;
  for (int u = 0; u < st.nunit; u++) st.usign[u] = 1;
  st.write_row(set->perm, set->sign);
  for (int r = 1; r < rows; r++) {
    if (st.whole && st.nblock >= 2) shuffle_uniform(st.order, rng);
    if (st.within) {
      for (Block &b : st.blocks) {
        // Each draw restarts from members, whereas the block order is reshuffled from the previous
        // row's order. Repeated rows are not filtered out.
        b.arr = b.members;
        if (b.arr.size() >= 2) shuffle_uniform(b.arr, rng);
      }
    }
    for (int u = 0; u < st.nunit; u++) st.usign[u] = (THD_rand48_uniform(&rng) < 0.5) ? -1 : 1;
    st.write_row(set->perm + (size_t)r * n, set->sign + (size_t)r * n);
  }
  RETURN(set);
}

THD_perm_set *THD_perm_set_build(const THD_perm_scheme *scheme) {
  try {
    return build_set(scheme);
  } catch (const std::bad_alloc &) {
    ERROR_message("permutation set: cannot allocate working state for %d observations",
                  scheme ? scheme->n : 0);
    return nullptr;
  }
}

// out must not overlap in, because values are read in permuted order while out is being written.
// Sources 2,0,1 with signs 1,-1,1 turn 5,6,7 into 7,-5,6.
void THD_perm_set_apply(const THD_perm_set *set, int row, const float *in, float *out) {
  if (!set || !in || !out || !set->perm || !set->sign) return;
  if (row < 0 || row >= set->nperm || set->n < 1) return;
  const int n = set->n;
  const int *p = set->perm + (size_t)row * n;
  const int8_t *s = set->sign + (size_t)row * n;
  for (int k = 0; k < n; k++) out[k] = (float)s[k] * in[p[k]];
}

// Shuffles in place and advances the caller's state by count - 1 calls. It picks j by remainder
// instead of scaling, so it does not reproduce the arrangements of shuffle_uniform.
void THD_perm_shuffle_ints(int *values, int count, unsigned short state[3]) {
  if (!values || count < 2 || !state) return;
  for (int i = count; i >= 2; i--) {
    int j = (int)(nrand48(state) % i);
    int t = values[i - 1];
    values[i - 1] = values[j];
    values[j] = t;
  }
}
