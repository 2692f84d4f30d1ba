/*
 * Builds reproducible resampling plans from a seed: bootstrap index tables, shift tables and phase
 * angles. Builders check their sizes, allocate, then fill the table from one generator stream in a
 * fixed loop order, so reordering the loops changes the set a seed gives. Row 0 of a shift set and
 * draw 0 of a phase set mean no change. A phase set stores no table; its angles are computed on
 * request from the position asked for. Builders return null on failure, and the caller releases a
 * set with the matching free function.
 */
#include "analysis/resample_sets.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

// Each step can be undone (a shifted xor, or a product with an odd constant), so different states
// give different outputs.
uint64_t mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

uint64_t THD_splitmix64_next(uint64_t *state) {
  *state += kGolden;
  return mix64(*state);
}

uint64_t THD_splitmix64_below(uint64_t *state, uint64_t k) {
  // A single choice still advances the state, so a one-member stratum uses up a draw like the
  // others.
  if (k <= 1) {
    (void)THD_splitmix64_next(state);
    return 0;
  }
  // L is a multiple of k, so below it each remainder is equally frequent; values from L up are
  // drawn again. For k = 10, r is 5 and the top six 64-bit values are rejected.
  const uint64_t r = UINT64_MAX % k;
  const uint64_t L = UINT64_MAX - r;
  for (;;) {
    uint64_t z = THD_splitmix64_next(state);
    if (z < L) return z % k;
  }
}

static THD_boot_set *boot_alloc(int n, int nboot) {
  THD_boot_set *set = (THD_boot_set *)calloc(1, sizeof(THD_boot_set));
  if (!set) return nullptr;
  // The cells are not initialised, so a builder must write all n * nboot of them.
  set->index = (int *)malloc((size_t)n * (size_t)nboot * sizeof(int));
  if (!set->index) {
    free(set);
    return nullptr;
  }
  set->n = n;
  set->nboot = nboot;
  return set;
}

THD_boot_set *THD_boot_set_build(int n, int nboot, uint64_t seed) {
  if (n < 2 || nboot < 1) return nullptr;
  THD_boot_set *set = boot_alloc(n, nboot);
  if (!set) return nullptr;
  uint64_t s = seed ^ THD_BOOT_SEED_MIX;
  size_t cells = (size_t)n * (size_t)nboot;
  for (size_t c = 0; c < cells; c++) set->index[c] = (int)THD_splitmix64_below(&s, (uint64_t)n);
  return set;
}

THD_boot_set *THD_boot_set_build_strata(int n, int nboot, uint64_t seed, const int *strata) {
  if (!strata) return THD_boot_set_build(n, nboot, seed);
  if (n < 2 || nboot < 1) return nullptr;
  std::vector<int> stratum_of;
  std::vector<std::vector<int>> members;
  try {
    // Stratum codes may be any integers; they are renumbered 0, 1, ... so that they can index
    // members.
    std::unordered_map<int, int> codes;  // stratum code -> number by first appearance
    stratum_of.resize((size_t)n);
    for (int i = 0; i < n; i++) {
      auto ins = codes.emplace(strata[i], (int)codes.size());
      if (ins.second) members.emplace_back();
      const int id = ins.first->second;
      stratum_of[(size_t)i] = id;
      members[(size_t)id].push_back(i);
    }
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  THD_boot_set *set = boot_alloc(n, nboot);
  if (!set) return nullptr;
  uint64_t s = seed ^ THD_BOOT_SEED_MIX;
  for (int b = 0; b < nboot; b++) {
    for (int i = 0; i < n; i++) {
      // Position i draws only from its own stratum, which keeps the stratum sizes in every
      // resample. With strata 5, 5, 9 positions 0 and 1 draw from items 0 and 1, and position 2 is
      // always item 2. A single stratum gives the same table as THD_boot_set_build.
      const std::vector<int> &mem = members[(size_t)stratum_of[(size_t)i]];
      uint64_t j = THD_splitmix64_below(&s, (uint64_t)mem.size());
      set->index[(size_t)b * n + i] = mem[(size_t)j];
    }
  }
  return set;
}

void THD_boot_set_free(THD_boot_set *set) {
  if (!set) return;
  free(set->index);
  free(set);
}

// A zeroed set of ndraw x units shifts; null without memory.
static THD_shift_set *shift_alloc(int units, int T, int ndraw, int min_shift) {
  THD_shift_set *set = (THD_shift_set *)calloc(1, sizeof(THD_shift_set));
  if (!set) return nullptr;
  set->shift = (int *)calloc((size_t)ndraw * (size_t)units, sizeof(int));
  if (!set->shift) {
    free(set);
    return nullptr;
  }
  set->ndraw = ndraw;
  set->nunit = units;
  set->ntime = T;
  set->min_shift = min_shift;
  return set;
}

THD_shift_set *THD_shift_set_build(int units, int T, int ndraw, int min_shift, uint64_t seed) {
  if (units < 2 || T < 3 || ndraw < 1 || min_shift < 1) return nullptr;
  // Done in 64 bits because 2 * min_shift may overflow an int; once this passes, the int
  // arithmetic for K is in range.
  if ((int64_t)T - 2 * (int64_t)min_shift < 1) return nullptr;
  THD_shift_set *set = shift_alloc(units, T, ndraw, min_shift);
  if (!set) return nullptr;
  // Shifts run from min_shift to T - min_shift inclusive: T = 10 and min_shift = 3 give K = 5,
  // shifts 3 to 7.
  const uint64_t K = (uint64_t)(T - 2 * min_shift + 1);
  uint64_t s = seed ^ THD_SHIFT_SEED_MIX;
  // Starts at 1, leaving row 0 at the zeros from calloc, the unshifted data.
  for (int d = 1; d < ndraw; d++)
    for (int u = 0; u < units; u++)
      set->shift[(size_t)d * units + u] = min_shift + (int)THD_splitmix64_below(&s, K);
  return set;
}

int THD_shift_alignments(int T, int min_shift) {
  if (T < 3 || min_shift < 1 || (int64_t)T - 2 * (int64_t)min_shift < 1) return 0;
  // The K allowed shifts plus the unshifted case: 6 for T = 10 and min_shift = 3.
  return T - 2 * min_shift + 2;
}

THD_shift_set *THD_shift_set_enumerate(int units, int T, int min_shift) {
  const int ndraw = THD_shift_alignments(T, min_shift);
  if (units < 2 || ndraw < 1) return nullptr;
  THD_shift_set *set = shift_alloc(units, T, ndraw, min_shift);
  if (!set) return nullptr;
  // All units of a row share one shift, so each alignment appears exactly once: 0 in row 0, then
  // min_shift upwards.
  for (int d = 1; d < ndraw; d++)
    for (int u = 0; u < units; u++) set->shift[(size_t)d * units + u] = min_shift + d - 1;
  return set;
}

THD_shift_set *THD_shift_set_draw_alignments(int units, int T, int ndraw, int min_shift, uint64_t seed) {
  const int A = THD_shift_alignments(T, min_shift);
  if (units < 2 || ndraw < 1 || A < 1) return nullptr;
  THD_shift_set *set = shift_alloc(units, T, ndraw, min_shift);
  if (!set) return nullptr;
  uint64_t s = seed ^ THD_SHIFT_SEED_MIX;
  for (int d = 1; d < ndraw; d++) {
    // One value per row, drawn with replacement, so rows can repeat and a later row can be
    // unshifted too. With A = 6 and min_shift = 3, v = 0 gives 0, v = 1 gives 3 and v = 5 gives 7.
    const int v = (int)THD_splitmix64_below(&s, (uint64_t)A);
    for (int u = 0; u < units; u++) set->shift[(size_t)d * units + u] = v == 0 ? 0 : min_shift + v - 1;
  }
  return set;
}

void THD_shift_set_free(THD_shift_set *set) {
  if (!set) return;
  free(set->shift);
  free(set);
}

THD_phase_set *THD_phase_set_build(int units, int T, int ndraw, uint64_t seed) {
  if (units < 2 || T < 3 || ndraw < 1) return nullptr;
  THD_phase_set *set = (THD_phase_set *)calloc(1, sizeof(THD_phase_set));
  if (!set) return nullptr;
  set->ndraw = ndraw;
  set->nunit = units;
  set->ntime = T;
  // Counts the bins strictly between 0 and T/2: 4 for both T = 9 and T = 10.
  set->nbin = (T - 1) / 2;
  set->seed = seed ^ THD_PHASE_SEED_MIX;
  return set;
}

void THD_phase_set_angle(const THD_phase_set *set, int draw, int unit, int bin, float *cs,
                         float *sn) {
  if (!cs || !sn) return;
  *cs = 1.0f;
  *sn = 0.0f;
  if (!set) return;
  // Draw 0 and anything out of range keep the zero angle set above, cosine 1 and sine 0.
  if (draw < 1 || draw >= set->ndraw || unit < 0 || unit >= set->nunit || bin < 1 ||
      bin > set->nbin)
    return;
  // A flat position with bin running fastest, then unit, then draw. With nbin 4 and nunit 3, draw
  // 2, unit 1, bin 3 gives 4 * (3 + 1) + 2 = 18.
  const uint64_t c = (uint64_t)set->nbin * ((uint64_t)set->nunit * (uint64_t)(draw - 1) +
                                            (uint64_t)unit) +
                     (uint64_t)(bin - 1);
  // This is the state THD_splitmix64_next would reach after c + 1 steps from seed, so angles can
  // be asked for in any order without stepping through the stream.
  const uint64_t s = set->seed + (c + 1) * kGolden;
  const uint64_t z = mix64(s);
  const double two_pi = 6.283185307179586476925286766559;
  // The top 53 bits fit a double exactly and give a fraction of a full turn in [0, 1).
  const double ang = (double)(z >> 11) * two_pi * 0x1.0p-53;
  *cs = (float)std::cos(ang);
  *sn = (float)std::sin(ang);
}

void THD_phase_set_free(THD_phase_set *set) { free(set); }
