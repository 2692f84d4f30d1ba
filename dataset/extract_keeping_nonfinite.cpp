/*
 * Reads one sub-brick as scaled floats without the zeroing step of the ordinary float extraction.
 * Kinds that cannot hold NaN or infinity go to that extraction, and the three floating kinds are
 * converted here after a load if needed.
 */
#include "dataset/extract_keeping_nonfinite.h"

#include <cmath>
#include <cstdlib>

#include "dataset/extract.h"
#include "dataset/load.h"

float *THD_extract_to_float_keep_nonfinite(int iv, THD_3DIM_DATASET *dset) {
  if (!ISVALID_DSET(dset) || iv < 0 || iv >= DSET_NVALS(dset)) return nullptr;
  const int kind = DSET_BRICK_TYPE(dset, iv);
  // Double has to stay on this path, because THD_extract_float_brick refuses it.
  if (kind != MRI_float && kind != MRI_double && kind != MRI_complex) return THD_extract_to_float(iv, dset);
  if (DSET_ARRAY(dset, iv) == nullptr) THD_load_datablock(dset->dblk);
  const void *in = DSET_ARRAY(dset, iv);
  const int64_t n = DSET_NVOX(dset);
  if (in == nullptr || n <= 0) return nullptr;
  float *out = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(n)));
  if (out == nullptr) return nullptr;
  float f = DSET_BRICK_FACTOR(dset, iv);
  if (f == 0.0f) f = 1.0f;
  for (int64_t k = 0; k < n; ++k) {
    float v;
    if (kind == MRI_float) {
      v = static_cast<const float *>(in)[k];
    } else if (kind == MRI_double) {
      v = static_cast<float>(static_cast<const double *>(in)[k]);
    } else {
      // A complex voxel is two neighbouring floats, so voxel k starts at float 2k; the pair (3, 4)
      // gives 5.
      const float *c = static_cast<const float *>(in) + 2 * k;
      v = std::hypot(c[0], c[1]);
    }
    out[k] = f != 1.0f ? v * f : v;
  }
  return out;
}
