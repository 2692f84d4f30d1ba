// Distinct subjects and pair vectors of subject-bootstrap draws.
#include "analysis/boot_pairs.h"

#include <cstddef>
#include <cstring>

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
