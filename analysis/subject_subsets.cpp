/*
 * Cuts permutation sets, shift sets, matrices and row blocks down to a chosen list of subjects.
 * The three set and matrix functions first have compact_index check that list, then fill a newly
 * allocated result and leave their input untouched. Permutations also need its old-to-new index,
 * because their values are themselves subject numbers; shifts and matrix cells are copied by
 * position.
 */
#include "analysis/subject_subsets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The compact index of every kept subject (-1 for the others); false when
// kept is not increasing within [0, n).
bool compact_index(int n, int nk, const int *kept, std::vector<int> &pos) {
  if (n < 1 || nk < 1 || nk > n || kept == nullptr) return false;
  pos.assign((size_t)n, -1);
  for (int a = 0; a < nk; a++) {
    // Strict increase also rules out duplicates, so each kept subject gets one new index: n = 5
    // with kept {1, 3, 4} gives pos {-1, 0, -1, 1, 2}.
    if (kept[a] < 0 || kept[a] >= n || (a > 0 && kept[a] <= kept[a - 1])) return false;
    pos[(size_t)kept[a]] = a;
  }
  return true;
}

}  // namespace

THD_perm_set *THD_perm_set_restrict(const THD_perm_set *set, int nk, const int *kept) {
  std::vector<int> pos;
  if (set == nullptr || set->perm == nullptr || set->sign == nullptr || set->nperm < 1 ||
      !compact_index(set->n, nk, kept, pos))
    return nullptr;
  const int n = set->n, R = set->nperm;
  // calloc leaves perm and sign null, so the release after a failed malloc does not meet an
  // indeterminate pointer.
  THD_perm_set *out = static_cast<THD_perm_set *>(std::calloc(1, sizeof(THD_perm_set)));
  if (out == nullptr) return nullptr;
  const size_t cells = (size_t)R * (size_t)nk;
  out->perm = static_cast<int *>(std::malloc(cells * sizeof(int)));
  out->sign = static_cast<int8_t *>(std::malloc(cells * sizeof(int8_t)));
  if (out->perm == nullptr || out->sign == nullptr) {
    THD_perm_set_free(out);
    return nullptr;
  }
  out->nperm = R, out->n = nk, out->exact = set->exact;
  for (int r = 0; r < R; r++) {
    const int *row = set->perm + (size_t)r * n;
    const int8_t *sg = set->sign + (size_t)r * n;
    int *orow = out->perm + (size_t)r * nk;
    int8_t *osg = out->sign + (size_t)r * nk;
    for (int a = 0; a < nk; a++) {
      const int i = kept[a];
      // With row {1, 2, 0, 3} and kept {0, 2}, subject 0 leads to 1, which is dropped, then to 2,
      // so the new row is {1, 0}. The step limit ends a walk caught in a loop of dropped subjects,
      // and the test below then refuses the set.
      int j = row[i], steps = 0;
      // A row is a permutation, so its cycle through i comes back to i.
      while (j >= 0 && j < n && pos[(size_t)j] < 0 && steps++ < n) j = row[j];
      if (j < 0 || j >= n || pos[(size_t)j] < 0) {  // not a permutation: refused
        THD_perm_set_free(out);
        return nullptr;
      }
      orow[a] = pos[(size_t)j];
      osg[a] = sg[i];
    }
  }
  return out;
}

THD_shift_set *THD_shift_set_restrict(const THD_shift_set *set, int nk, const int *kept) {
  std::vector<int> pos;
  if (set == nullptr || set->shift == nullptr || set->ndraw < 1 || !compact_index(set->nunit, nk, kept, pos))
    return nullptr;
  THD_shift_set *out = static_cast<THD_shift_set *>(std::calloc(1, sizeof(THD_shift_set)));
  if (out == nullptr) return nullptr;
  out->shift = static_cast<int *>(std::malloc((size_t)set->ndraw * (size_t)nk * sizeof(int)));
  if (out->shift == nullptr) {
    std::free(out);
    return nullptr;
  }
  out->ndraw = set->ndraw, out->nunit = nk, out->ntime = set->ntime, out->min_shift = set->min_shift;
  // Rows are nk wide in the result but nunit wide in the source: with nunit 4 and kept {0, 3},
  // draw 2 of the second kept series moves from cell 11 to cell 5.
  for (int d = 0; d < set->ndraw; d++)
    for (int a = 0; a < nk; a++) out->shift[(size_t)d * nk + a] = set->shift[(size_t)d * set->nunit + kept[a]];
  return out;
}

THD_rdm *THD_rdm_restrict(const THD_rdm *r, int nk, const int *kept) {
  std::vector<int> pos;
  if (r == nullptr || r->mat == nullptr || !compact_index(r->n, nk, kept, pos)) return nullptr;
  THD_rdm *out = THD_rdm_new(nk);
  if (out == nullptr) return nullptr;
  out->is_dist = r->is_dist;
  // Rows and columns use the same list, so a kept item's diagonal cell stays on the diagonal.
  for (int a = 0; a < nk; a++)
    for (int b = 0; b < nk; b++) out->mat[(size_t)a * nk + b] = r->mat[(size_t)kept[a] * r->n + kept[b]];
  return out;
}

// Unlike the functions above, this one does not check kept: its indices must lie within rows, and
// out must not overlap rows because memcpy is used.
void THD_rows_restrict(size_t width, const float *rows, int nk, const int *kept, float *out) {
  if (rows == nullptr || kept == nullptr || out == nullptr || width == 0) return;
  for (int a = 0; a < nk; a++)
    std::memcpy(out + (size_t)a * width, rows + (size_t)kept[a] * width, width * sizeof(float));
}
