/*
 * Builds the resampling tables by passing counts, seeds and labels to the shared set builders,
 * copying the finished table into a plain vector and freeing the library's object. Two-label group
 * assignments are enumerated here instead when the exact set is wanted and small enough. Each
 * table is row-major with n entries per draw. Failure comes back as the return value, so a caller
 * must test it before reading the output.
 */
#include "programs/Dravik/dravik_resample.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"
#include "analysis/resample_sets.h"

namespace {

// Walks the subsets of size a from 0..n-1 in lexicographic order, a being the number of group-0
// positions. With gcode {0, 1, 0} the first subset {0, 1} fills positions 0 and 2, giving the row
// {0, 2, 1}; row 0 is thus the identity only when the group-0 subjects come first.
bool exact_assignments(int n, const int *gcode, isc_perm_rows &out) {
  std::vector<int> pos0, pos1;
  for (int i = 0; i < n; i++) (gcode[i] == 0 ? pos0 : pos1).push_back(i);
  const int a = int(pos0.size());
  if (a == 0 || pos1.empty()) return false;
  out.exact = true;
  out.n = n;
  out.rows.clear();
  std::vector<int> comb(static_cast<size_t>(a));
  std::iota(comb.begin(), comb.end(), 0);
  while (true) {
    std::vector<int> row(static_cast<size_t>(n));
    std::vector<char> in(static_cast<size_t>(n), 0);
    for (int k = 0; k < a; k++) {
      row[pos0[k]] = comb[k];
      in[comb[k]] = 1;
    }
    int k1 = 0;
    // The subjects left over go in ascending order, one order per subset, so rows differing only
    // within a group are not repeated.
    for (int s = 0; s < n; s++)
      if (!in[s]) row[pos1[k1++]] = s;
    out.rows.insert(out.rows.end(), row.begin(), row.end());
    // Finds the rightmost entry below its ceiling n - a + i. For n = 4, a = 2, {0, 3} steps to {1,
    // 2}; after {2, 3} no entry can grow and i ends at -1.
    int i = a - 1;
    while (i >= 0 && comb[i] == n - a + i) i--;
    if (i < 0) break;
    comb[i]++;
    for (int j = i + 1; j < a; j++) comb[j] = comb[j - 1] + 1;
  }
  out.nrow = int(out.rows.size() / size_t(n));
  return true;
}

}  // namespace

int isc_build_group_perms(int n, const int *gcode, bool exact_pref, int draws, int64_t seed, isc_perm_rows &out) {
  THD_perm_scheme *sc = THD_perm_scheme_new(n);
  if (sc == nullptr) return 2;
  sc->kind = PERM_KIND_RELABEL;
  sc->seed = uint64_t(seed);
  sc->nperm = draws;
  if (THD_perm_scheme_set_labels(sc, gcode) != 2) {
    THD_perm_scheme_free(sc);
    return 1;
  }
  // Exact enumeration when feasible and asked for, or when the draw count
  // reaches the number of distinct assignments.
  const int64_t count = THD_perm_group_size(sc);
  // A count of zero or less falls through to the random draws. Groups of 3 and 3 have 20
  // assignments, so 20 draws or more already switch to the exact set.
  if (count > 0 && count <= THD_PERM_EXACT_CAP && (exact_pref || int64_t(draws) >= count)) {
    // Exact: every subset of the group-0 size takes the group-0 places, each
    // distinct assignment once (the shared labelled enumeration repeats
    // assignments, so it is not used here).
    THD_perm_scheme_free(sc);
    return exact_assignments(n, gcode, out) ? 0 : 2;
  }
  sc->prefer_exact = 0;
  THD_perm_set *set = THD_perm_set_build(sc);
  THD_perm_scheme_free(sc);
  if (set == nullptr) return 2;
  out.n = n;
  out.nrow = set->nperm;
  out.exact = set->exact != 0;
  out.rows.assign(set->perm, set->perm + size_t(set->nperm) * n);
  THD_perm_set_free(set);
  return 0;
}

bool isc_build_boot(int n, const int *gcode, int nb, int64_t seed, std::vector<int> &out) {
  THD_boot_set *set = THD_boot_set_build_strata(n, nb, uint64_t(seed), gcode);
  if (set == nullptr) return false;
  // Sized by the set's own nboot, not by the nb asked for.
  out.assign(set->index, set->index + size_t(set->nboot) * n);
  THD_boot_set_free(set);
  return true;
}

void isc_fdr_qvalues_mask(int n, const float *p, const unsigned char *mask, float *q) {
  THD_fdr_qvalues_mask(n, p, mask, q);
}

float isc_perm_p2z(float p, float stat, int twosided) { return THD_perm_p2z(twosided ? 0 : 1, p, stat); }

bool isc_build_swaps(int n, bool exact_pref, int draws, int64_t seed, isc_swap_rows &out) {
  THD_perm_scheme *sc = THD_perm_scheme_new(n);
  if (sc == nullptr) return false;
  sc->kind = PERM_KIND_SIGN;
  // The offset keeps the swaps off the seed that the group relabellings use when both get the same
  // one.
  sc->seed = uint64_t(seed + 104729);
  sc->nperm = draws;
  // Held as a double because 2^n outgrows an integer for large n.
  const double count = std::ldexp(1.0, n);
  sc->prefer_exact = (count <= double(THD_PERM_EXACT_CAP) && (exact_pref || double(draws) >= count)) ? 1 : 0;
  THD_perm_set *set = THD_perm_set_build(sc);
  THD_perm_scheme_free(sc);
  if (set == nullptr) return false;
  out.n = n;
  out.nrow = set->nperm;
  out.exact = set->exact != 0;
  out.rows.resize(size_t(set->nperm) * n);
  for (size_t k = 0; k < out.rows.size(); k++) out.rows[k] = set->sign[k] < 0 ? 1 : 0;
  THD_perm_set_free(set);
  return true;
}

namespace {

// The shift table of a set, which it releases; false for a null set.
bool take_shifts(THD_shift_set *set, int n, std::vector<int> &out) {
  if (set == nullptr) return false;
  // The number of draws is read from the set, since the enumeration is given none.
  out.assign(set->shift, set->shift + size_t(set->ndraw) * n);
  THD_shift_set_free(set);
  return true;
}

}  // namespace

bool isc_build_shifts(int n, int T, int N, int K, int64_t seed, std::vector<int> &out) {
  return take_shifts(THD_shift_set_build(n, T, N, K, uint64_t(seed)), n, out);
}

bool isc_enumerate_shifts(int n, int T, int K, std::vector<int> &out) {
  return take_shifts(THD_shift_set_enumerate(n, T, K), n, out);
}

bool isc_draw_alignments(int n, int T, int N, int K, int64_t seed, std::vector<int> &out) {
  return take_shifts(THD_shift_set_draw_alignments(n, T, N, K, uint64_t(seed)), n, out);
}
