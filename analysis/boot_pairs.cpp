// Distinct subjects and pair vectors of subject-bootstrap draws.
#include "analysis/boot_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "analysis/model_rdm.h"

struct THD_boot_ranks {
  int n = 0;
  int rule = 0;
  bool negate = false;
  std::vector<int> group;  // per subject: its tie group, groups in ascending value
  int ngroup = 0;
  // Scratch of one draw: copies per subject and tie group, positions below
  // each group; per position its subject's rank base, other copies, group.
  std::vector<int> copies, in_group, below;
  std::vector<float> pos_base, pos_extra, pos_group;
};

int THD_boot_distinct(const THD_boot_set *bs, int b, int *flag) {
  const int n = bs->n;
  const int *row = bs->index + (size_t)b * n;
  std::memset(flag, 0, sizeof(int) * (size_t)n);
  int d = 0;
  for (int i = 0; i < n; i++) {
    const int s = row[i];
    if (s < 0 || s >= n) continue;
    if (!flag[s]) flag[s] = 1, d++;
  }
  return d;
}

int THD_boot_pairs(const THD_boot_set *bs, int b, int k, const THD_rdm *const *rdm, float *const *out) {
  const int n = bs->n;
  const int *row = bs->index + (size_t)b * n;
  int c = 0;
  for (int l = 0; l < n; l++)
    for (int m = l + 1; m < n; m++) {
      const int s = row[l], t = row[m];
      if (s == t) continue;
      for (int j = 0; j < k; j++) out[j][c] = rdm[j]->mat[(size_t)s * rdm[j]->n + t];
      c++;
    }
  return c;
}

THD_boot_ranks *THD_boot_ranks_new(int n, const float *values, int rule, int negate) {
  if (n < 2 || values == nullptr || (rule != RDM_RULE_ANNAK && rule != RDM_RULE_NN)) return nullptr;
  for (int i = 0; i < n; i++)
    if (!std::isfinite(values[i])) return nullptr;
  THD_boot_ranks *src = new (std::nothrow) THD_boot_ranks;
  if (src == nullptr) return nullptr;
  try {
    src->n = n, src->rule = rule, src->negate = negate != 0;
    std::vector<int> order((size_t)n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
    src->group.assign((size_t)n, 0);
    int g = -1;
    for (int i = 0; i < n; i++) {
      if (i == 0 || values[order[i]] != values[order[i - 1]]) g++;
      src->group[order[i]] = g;
    }
    src->ngroup = g + 1;
    src->copies.assign((size_t)n, 0);
    src->in_group.assign((size_t)src->ngroup, 0);
    src->below.assign((size_t)src->ngroup, 0);
    src->pos_base.assign((size_t)n, 0.0f);
    src->pos_extra.assign((size_t)n, 0.0f);
    src->pos_group.assign((size_t)n, 0.0f);
  } catch (const std::bad_alloc &) {
    delete src;
    return nullptr;
  }
  return src;
}

void THD_boot_ranks_free(THD_boot_ranks *src) { delete src; }

namespace {

// The copies of every subject in the draw and, per position, its subject's
// rank base (1 + the positions below it + half the other subjects' tied
// positions), the other copies of its subject and its tie group; false for a
// drawn index outside the subjects.
bool rank_draw(THD_boot_ranks &r, const int *row) {
  const int n = r.n;
  std::fill(r.copies.begin(), r.copies.end(), 0);
  std::fill(r.in_group.begin(), r.in_group.end(), 0);
  for (int i = 0; i < n; i++) {
    if (row[i] < 0 || row[i] >= n) return false;
    r.copies[row[i]]++;
  }
  for (int s = 0; s < n; s++) r.in_group[r.group[s]] += r.copies[s];
  int cum = 0;
  for (int g = 0; g < r.ngroup; g++) r.below[g] = cum, cum += r.in_group[g];
  for (int l = 0; l < n; l++) {
    const int s = row[l], g = r.group[s];
    r.pos_base[l] = 1.0f + (float)r.below[g] + 0.5f * (float)(r.in_group[g] - r.copies[s]);
    r.pos_extra[l] = (float)(r.copies[s] - 1);
    r.pos_group[l] = (float)g;
  }
  return true;
}

// The draw's pair vector of a rank source, in position-pair order.  The
// rank of s among the other subjects' positions and t once is s's base less
// t's other copies where t ranks below s (half of them where they tie).
// The entries are the rule's up to a positive affine map, which no
// comparison metric that IS-RSA takes nor a standardised fit sees: minus
// the rank gap (nn), the sum of the two ranks (annak).
template <bool annak>
void ranked_column(const THD_boot_ranks &r, const int *row, float *out) {
  const int n = r.n;
  const float *pb = r.pos_base.data(), *pe = r.pos_extra.data(), *pg = r.pos_group.data();
  const float sign = r.negate ? -1.0f : 1.0f;
  int c = 0;
  for (int l = 0; l < n; l++) {
    const int s = row[l];
    const float bl = pb[l], el = pe[l], gl = pg[l];
    for (int m = l + 1; m < n; m++) {
      if (row[m] == s) continue;
      const float gm = pg[m];
      const float below = (gm < gl ? 1.0f : 0.0f) + (gm == gl ? 0.5f : 0.0f);  // m's subject below l's
      const float ul = bl - pe[m] * below, um = pb[m] - el * (1.0f - below);
      out[c++] = annak ? sign * (ul + um) : -sign * std::fabs(ul - um);
    }
  }
}

}  // namespace

int THD_boot_pairs_ranked(const THD_boot_set *bs, int b, int k, const THD_rdm *const *rdm,
                          THD_boot_ranks *const *ranks, float *const *out) {
  bool any = false;
  for (int j = 0; ranks != nullptr && j < k; j++) any = any || ranks[j] != nullptr;
  if (!any) return THD_boot_pairs(bs, b, k, rdm, out);
  const int n = bs->n;
  const int *row = bs->index + (size_t)b * n;
  for (int j = 0; j < k; j++)
    if (ranks[j] != nullptr && (ranks[j]->n != n || !rank_draw(*ranks[j], row))) return 0;
  int c = 0;
  for (int l = 0; l < n; l++)
    for (int m = l + 1; m < n; m++) {
      const int s = row[l], t = row[m];
      if (s == t) continue;
      for (int j = 0; j < k; j++)
        if (ranks[j] == nullptr) out[j][c] = rdm[j]->mat[(size_t)s * rdm[j]->n + t];
      c++;
    }
  for (int j = 0; j < k; j++)
    if (ranks[j] != nullptr) {
      if (ranks[j]->rule == RDM_RULE_ANNAK)
        ranked_column<true>(*ranks[j], row, out[j]);
      else
        ranked_column<false>(*ranks[j], row, out[j]);
    }
  return c;
}
