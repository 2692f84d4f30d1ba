/*
 * Replaces isolated outliers in a series by a local median. A vector is judged against its own
 * nine-point medians and one deviation scale; the vectim routine applies this per vector and
 * totals the counts, and the dataset routine extracts vectors, despikes them and writes them into
 * a new float dataset.
 */
#include "dataset/series/despike.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/purge.h"
#include "dataset/series/mask.h"
#include "numeric/order_stats.h"
#include "runtime/trace.h"

namespace {

// Exact median of nine values (a copy is partially sorted).
inline float median9(const float *w) {
  float a[9];
  std::copy(w, w + 9, a);
  std::nth_element(a, a + 4, a + 9);
  return a[4];
}

}  // namespace

int THD_despike9_vector(int n, float *vec) {
  if (n < 9 || vec == nullptr) return 0;
  std::vector<float> local((size_t)n), dev((size_t)n);
  for (int i = 0; i < n; i++) {
    // The window keeps nine points by sliding inward at the ends: with n = 20, i = 2 uses 0..8 and
    // i = 18 uses 11..19.
    const int w = (i < 4) ? 0 : (i + 4 >= n) ? n - 9 : i - 4;
    const float m = median9(vec + w);
    float d[9];
    for (int q = 0; q < 9; q++) d[q] = std::fabs(vec[w + q] - m);
    local[i] = m;
    dev[i] = median9(d);
  }
  const float s = median_float_inplace(n, dev.data());
  // The negated test also stops on a NaN scale.
  if (!(s > 0.0f)) return 0;
  const float t = 6.789f * s;
  int nrep = 0;
  // Replacement waits until all medians exist, so a replaced value never enters a neighbour's
  // window.
  for (int i = 0; i < n; i++)
    if (std::fabs(vec[i] - local[i]) > t) {
      vec[i] = local[i];
      nrep++;
    }
  return nrep;
}

THD_despike_counts THD_vectim_despike9(THD_vectim *mrv) {
  ENTRY("THD_vectim_despike9");
  THD_despike_counts c{0, 0};
  if (mrv == nullptr || mrv->length <= 8) RETURN(c);
  for (int r = 0; r < mrv->count; r++) {
    const int k = THD_despike9_vector(mrv->length, VECTIM_PTR(mrv, r));
    if (k > 0) c.nvec++, c.ntot += k;
  }
  RETURN(c);
}

THD_3DIM_DATASET *THD_despike9_dataset(THD_3DIM_DATASET *inset, const uint8_t *mask) {
  ENTRY("THD_despike9_dataset");
  if (!THD_mask_dset_ok(inset) || DSET_NVALS(inset) <= 8) RETURN(nullptr);
  THD_vectim *mrv = THD_dset_to_vectim(inset, mask, 0);
  // The purge precedes the null test, so the input's bricks are dropped even when null is
  // returned.
  THD_purge_datablock(inset->dblk, DATABLOCK_MEM_ANY);
  if (mrv == nullptr) RETURN(nullptr);
  THD_vectim_despike9(mrv);
  THD_3DIM_DATASET *outset = EDIT_empty_copy(inset);
  for (int iv = 0; iv < DSET_NVALS(outset); iv++) EDIT_substitute_brick(outset, iv, MRI_float, nullptr);
  THD_vectim_to_dset(mrv, outset);
  THD_vectim_free(mrv);
  RETURN(outset);
}
