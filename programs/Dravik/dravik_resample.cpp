#include "programs/Dravik/dravik_resample.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "analysis/perm_results.h"
#include "analysis/perm_sets.h"

namespace {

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
    for (int s = 0; s < n; s++)
      if (!in[s]) row[pos1[k1++]] = s;
    out.rows.insert(out.rows.end(), row.begin(), row.end());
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

bool isc_build_group_perms(int n, const int *gcode, bool exact_pref, int draws, int64_t seed, isc_perm_rows &out) {
  THD_perm_scheme *sc = THD_perm_scheme_new(n);
  if (sc == nullptr) return false;
  sc->kind = PERM_KIND_RELABEL;
  sc->seed = uint64_t(seed);
  sc->nperm = draws;
  if (THD_perm_scheme_set_labels(sc, gcode) != 2) {
    THD_perm_scheme_free(sc);
    return false;
  }
  // Exact enumeration when feasible and asked for, or when the draw count
  // reaches the number of distinct assignments.
  const int64_t count = THD_perm_group_size(sc);
  if (count > 0 && count <= THD_PERM_EXACT_CAP && (exact_pref || int64_t(draws) >= count)) {
    // Exact: every subset of the group-0 size takes the group-0 places, each
    // distinct assignment once (the shared labelled enumeration repeats
    // assignments, so it is not used here).
    THD_perm_scheme_free(sc);
    return exact_assignments(n, gcode, out);
  }
  sc->prefer_exact = 0;
  THD_perm_set *set = THD_perm_set_build(sc);
  THD_perm_scheme_free(sc);
  if (set == nullptr) return false;
  out.n = n;
  out.nrow = set->nperm;
  out.exact = set->exact != 0;
  out.rows.assign(set->perm, set->perm + size_t(set->nperm) * n);
  THD_perm_set_free(set);
  return true;
}

void isc_build_boot(int n, const int *gcode, int nb, int64_t seed, std::vector<int> &out) {
  int ng = 0;
  for (int i = 0; i < n; i++) ng = std::max(ng, gcode[i] + 1);
  std::vector<std::vector<int>> mem(static_cast<size_t>(ng));
  for (int i = 0; i < n; i++) mem[gcode[i]].push_back(i);
  std::mt19937_64 gen(uint64_t(seed) ^ 0x9e3779b97f4a7c15ULL);
  out.resize(size_t(nb) * n);
  for (int b = 0; b < nb; b++)
    for (int i = 0; i < n; i++) {
      const auto &m = mem[gcode[i]];
      std::uniform_int_distribution<int> u(0, int(m.size()) - 1);
      out[size_t(b) * n + i] = m[u(gen)];
    }
}

void isc_fdr_qvalues_mask(int n, const float *p, const unsigned char *mask, float *q) {
  THD_fdr_qvalues_mask(n, p, mask, q);
}

float isc_perm_p2z(float p, float stat, int twosided) { return THD_perm_p2z(twosided ? 0 : 1, p, stat); }

bool isc_build_swaps(int n, bool exact_pref, int draws, int64_t seed, isc_swap_rows &out) {
  THD_perm_scheme *sc = THD_perm_scheme_new(n);
  if (sc == nullptr) return false;
  sc->kind = PERM_KIND_SIGN;
  sc->seed = uint64_t(seed + 104729);
  sc->nperm = draws;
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

bool isc_build_shifts(int n, int T, int N, int K, int64_t seed, std::vector<int> &out) {
  if (K < 1 || 2 * K >= T || N < 1) return false;
  out.assign(size_t(N) * n, 0);
  std::mt19937_64 gen{static_cast<uint64_t>(seed) ^ 0x5bd1e995ULL};
  std::uniform_int_distribution<int> u(K, T - K);
  for (int k = 1; k < N; k++)
    for (int i = 0; i < n; i++) out[size_t(k) * n + i] = u(gen);
  return true;
}

void isc_phase_angle(int64_t seed, int draw, int unit, int bin, double *c, double *s) {
  // splitmix64 of the counter (seed, draw, unit, bin).
  uint64_t z = uint64_t(seed) * 0x9E3779B97F4A7C15ULL ^ (uint64_t(uint32_t(draw)) << 32) ^
               (uint64_t(uint32_t(unit)) << 16) ^ uint64_t(uint32_t(bin)) * 0xD1B54A32D192ED03ULL;
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  const double phi = double(z >> 11) * (1.0 / 9007199254740992.0) * 6.283185307179586;
  *c = std::cos(phi);
  *s = std::sin(phi);
}
