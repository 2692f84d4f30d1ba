#include "dataset/series/brick_masks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dataset/file_system.h"
#include "dataset/load.h"
#include "dataset/series/mask.h"
#include "image/mri_image.h"
#include "runtime/trace.h"

namespace {

// The shared start: checks, loading and the zeroed array; null on failure
// (after the message of the routine's tag).
uint8_t *start(THD_3DIM_DATASET *dset, int ival, uint8_t **mask, const char *tag) {
  if (mask == nullptr) return nullptr;
  *mask = nullptr;
  if (!THD_mask_dset_ok(dset) || ival < 0) return nullptr;
  if (ival >= DSET_NVALS(dset)) {
    fprintf(stderr, "** %s: sub-brick %d out-of-range\n", tag, ival);
    return nullptr;
  }
  if (THD_count_databricks(dset->dblk) < DSET_NVALS(dset)) THD_load_datablock(dset->dblk);
  const int kind = DSET_BRICK_TYPE(dset, ival);
  if (kind != MRI_byte && kind != MRI_short && kind != MRI_int && kind != MRI_float) {
    fprintf(stderr, "** %s: invalid dataset type %s, sorry...\n", tag, mri_kind_name(kind));
    return nullptr;
  }
  if (DSET_ARRAY(dset, ival) == nullptr) return nullptr;  // the values could not be loaded
  const int64_t nvox = DSET_NVOX(dset);
  uint8_t *m = static_cast<uint8_t *>(calloc(size_t(nvox), 1));
  if (m == nullptr) fprintf(stderr, "** %s: failed to allocate mask of %d bytes\n", tag, int(nvox));
  return m;
}

int rounded_threshold(double t, double lo, double hi) {
  double e = t + 0.99999;
  if (e < lo) e = lo;
  if (e > hi) e = hi;
  return int(std::nearbyint(e));
}

// The lowest eight bits of an integer label.
uint8_t low_byte(long long v) { return uint8_t(static_cast<unsigned long long>(v) & 0xFFu); }

// A float label as an integer; values beyond the int range or NaN give 0.
long long float_label(float v) {
  if (!(std::fabs(v) < 2147483647.0f)) return 0;
  return (long long)int(v);
}

}  // namespace

int thd_mask_from_brick(THD_3DIM_DATASET *dset, int ival, float thresh, uint8_t **mask, int absflag) {
  ENTRY("thd_mask_from_brick");
  uint8_t *m = start(dset, ival, mask, "tmfb");
  if (m == nullptr) RETURN(-1);
  const int64_t nvox = DSET_NVOX(dset);
  const float fac = DSET_BRICK_FACTOR(dset, ival);
  const float t = (fac != 0.0f) ? thresh / fac : thresh;
  int count = 0;
  void *arr = DSET_ARRAY(dset, ival);
  switch (DSET_BRICK_TYPE(dset, ival)) {
    case MRI_byte: {
      if (t > 255.0f) break;
      const int e = rounded_threshold(t, 0.0, 255.0);
      const uint8_t *v = static_cast<const uint8_t *>(arr);
      for (int64_t i = 0; i < nvox; i++)
        if (v[i] != 0 && v[i] >= e) m[i] = 1, count++;
      break;
    }
    case MRI_short: {
      if (t > 32767.0f) break;
      const int e = rounded_threshold(t, -32767.0, 32767.0);
      const int16_t *v = static_cast<const int16_t *>(arr);
      for (int64_t i = 0; i < nvox; i++)
        if (v[i] != 0 && (v[i] >= e || (absflag && v[i] <= -e))) m[i] = 1, count++;
      break;
    }
    case MRI_int: {
      const double te = double(t) + 0.99999;
      const long long e = (std::fabs(te) < 2147483647.0) ? (long long)te : (te > 0 ? 2147483647LL : -2147483647LL);
      const int32_t *v = static_cast<const int32_t *>(arr);
      for (int64_t i = 0; i < nvox; i++)
        if (v[i] != 0 && (v[i] >= e || (absflag && v[i] <= -e))) m[i] = 1, count++;
      break;
    }
    default: {
      const float *v = static_cast<const float *>(arr);
      for (int64_t i = 0; i < nvox; i++)
        if (v[i] != 0.0f && (v[i] >= t || (absflag && v[i] <= -t))) m[i] = 1, count++;
      break;
    }
  }
  *mask = m;
  RETURN(count);
}

int thd_multi_mask_from_brick(THD_3DIM_DATASET *dset, int ival, uint8_t **mask) {
  ENTRY("thd_multi_mask_from_brick");
  uint8_t *m = start(dset, ival, mask, "tmmfb");
  if (m == nullptr) RETURN(-1);
  const int64_t nvox = DSET_NVOX(dset);
  float g = DSET_BRICK_FACTOR(dset, ival);
  if (g == 1.0f) g = 0.0f;
  const int kind = DSET_BRICK_TYPE(dset, ival);
  const void *arr = DSET_ARRAY(dset, ival);
  auto value = [&](int64_t i) -> float {
    switch (kind) {
      case MRI_byte: return float(static_cast<const uint8_t *>(arr)[i]);
      case MRI_short: return float(static_cast<const int16_t *>(arr)[i]);
      case MRI_int: return float(static_cast<const int32_t *>(arr)[i]);
      default: return static_cast<const float *>(arr)[i];
    }
  };
  for (int64_t i = 0; i < nvox; i++) {
    if (g != 0.0f) {
      m[i] = low_byte(float_label(std::nearbyint(value(i) * g)));
    } else {
      switch (kind) {
        case MRI_byte: m[i] = static_cast<const uint8_t *>(arr)[i]; break;
        case MRI_short: m[i] = low_byte(static_cast<const int16_t *>(arr)[i]); break;
        case MRI_int: m[i] = low_byte(static_cast<const int32_t *>(arr)[i]); break;
        default: m[i] = low_byte(float_label(static_cast<const float *>(arr)[i])); break;
      }
    }
  }
  *mask = m;
  RETURN(0);
}
