// Subject-bootstrap draws with at least three distinct subjects.
#include "analysis/boot_valid.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/boot_pairs.h"

// Draws 2N candidate rows and packs the first N usable ones to the front in draw order; the caller
// owns the result.
THD_boot_set *THD_boot_set_build_valid(int n, int N, uint64_t seed, const int *strata) {
  // The cap on N keeps 2 * N within int: 2 * 1073741823 = 2147483646.
  if (n < 3 || N < 1 || N > 1073741823) return nullptr;
  THD_boot_set *set =
      strata == nullptr ? THD_boot_set_build(n, 2 * N, seed) : THD_boot_set_build_strata(n, 2 * N, seed, strata);
  if (set == nullptr) return nullptr;
  std::vector<int> flag;
  try {
    flag.assign((size_t)n, 0);
  } catch (const std::bad_alloc &) {
    THD_boot_set_free(set);
    return nullptr;
  }
  int kept = 0;
  for (int b = 0; b < set->nboot && kept < N; b++) {
    if (THD_boot_distinct(set, b, flag.data()) < 3) continue;
    // kept never passes b, so only rows already examined are overwritten.
    if (b != kept)
      std::memmove(set->index + (size_t)kept * n, set->index + (size_t)b * n, sizeof(int) * (size_t)n);
    kept++;
  }
  if (kept < N) {
    THD_boot_set_free(set);
    return nullptr;
  }
  int *shrunk = (int *)realloc(set->index, sizeof(int) * (size_t)N * (size_t)n);
  // A failed realloc leaves the larger block valid, so the set keeps it.
  if (shrunk != nullptr) set->index = shrunk;
  set->nboot = N;
  return set;
}
