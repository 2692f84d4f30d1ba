/*
 * Converts stored sub-bricks to float, double or int values with the scale factor applied. Each
 * image extractor checks the index, makes an image of the same axis lengths, converts voxel by
 * voxel according to the stored kind and hands the new image to the caller. The array functions
 * pass these extractors to one shared template, which either takes over the data of a single image
 * or joins all sub-bricks into one block. The float extractor loads missing data itself, while the
 * double and int ones need the data in memory beforehand.
 */
#include "dataset/extract.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dataset/dataset.h"
#include "dataset/purge.h"
#include "runtime/runtime.h"


namespace {

// The bounds and the brick array are tested before DSET_BRICK because that lookup indexes by iv.
// The last test also rejects a slot that holds no image.
bool valid(int iv, THD_3DIM_DATASET *dset) {
  return iv >= 0 && ISVALID_DSET(dset) && dset->dblk->brick != nullptr && iv < dset->dblk->nvals &&
         DSET_BRICK(dset, iv) != nullptr;
}

MRI_IMAGE *new_like(const MRI_IMAGE *src, int kind) {
  return mri_new_7D_generic(src->nx, src->ny, src->nz, src->nt, src->nu, src->nv, src->nw, kind, 1);
}

// The weights add up to 1, so a grey voxel keeps its level. Bytes 200, 100, 50 give 59.8 + 58.7 +
// 5.7 = 124.2.
double luminance(const uint8_t *b) { return 0.299 * b[0] + 0.587 * b[1] + 0.114 * b[2]; }

// Float-to-int that truncates toward zero and saturates (NaN gives 0): a
// plain cast of an out-of-range value is undefined.
int to_int(double v) {
  // NaN differs from itself. It must be caught first, since it would fail both range tests and
  // reach the cast.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not be
  // an int constant.
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// Frees the half-made result, so a caller must return null right after and not touch res again.
void refuse(MRI_IMAGE *res, int kind) {
  mri_free(res);
  ERROR_message("Can't handle sub-bricks of type %s\n", mri_kind_name(kind));
}

// T must be the value type of the images that get returns, because their bytes are handed over or
// copied without conversion.
template <typename T, typename Get>
T *image_to_array(int iv, THD_3DIM_DATASET *dset, Get get) {
  if (dset == nullptr) return nullptr;
  if (iv >= 0) {
    MRI_IMAGE *im = get(iv, dset);
    if (im == nullptr) return nullptr;
    T *arr = static_cast<T *>(mri_data_pointer(im));
    // The data pointer is detached before mri_free so that the array outlives its image and passes
    // to the caller.
    mri_set_data_pointer(nullptr, im);
    mri_free(im);
    return arr;
  }
  if (iv != -1) {
    ERROR_message("Bad value of %d\n", iv);
    return nullptr;
  }
  // Only what the loop cannot read without a fault refuses silently; any
  // other invalid dataset reaches sub-brick 0, whose extraction fails aloud.
  if (!ISVALID_DATABLOCK(dset->dblk) || dset->daxes == nullptr) return nullptr;
  if (DSET_NVOX(dset) < 0 || DSET_NVALS(dset) < 0) return nullptr;
  const int64_t nvox = DSET_NVOX(dset);
  // The product is formed in size_t, so a long series does not overflow int. Sub-brick i starts at
  // element i * nvox: with 1000 voxels, sub-brick 2 fills 2000 to 2999.
  T *arr = static_cast<T *>(std::calloc(static_cast<size_t>(nvox) * DSET_NVALS(dset), sizeof(T)));
  if (arr == nullptr) {
    ERROR_message("Failed to allocate");
    return nullptr;
  }
  for (int i = 0; i < DSET_NVALS(dset); ++i) {
    MRI_IMAGE *im = get(i, dset);
    if (im == nullptr) {
      ERROR_message("Failed toextract sb %d from dset", i);
      // One failed sub-brick discards the whole block, so a caller does not get a partly filled
      // array.
      std::free(arr);
      return nullptr;
    }
    std::memcpy(arr + static_cast<size_t>(i) * nvox, mri_data_pointer(im), sizeof(T) * static_cast<size_t>(nvox));
    mri_free(im);
  }
  return arr;
}

}  // namespace

MRI_IMAGE *THD_extract_float_brick(int iv, THD_3DIM_DATASET *dset) {
  ENTRY("THD_extract_float_brick");
  if (!valid(iv, dset)) RETURN(nullptr);
  MRI_IMAGE *src = DSET_BRICK(dset, iv);
  MRI_IMAGE *res = new_like(src, MRI_float);
  if (mri_data_pointer(src) == nullptr) THD_load_datablock(dset->dblk);
  // The image is looked up again so that the code does not rely on the load keeping the same image
  // object.
  src = DSET_BRICK(dset, iv);
  const void *in = mri_data_pointer(src);
  if (in == nullptr) {
    ERROR_message("NULL ptr in THD_extract_float_brick(%d)", iv);
    RETURN(res);
  }
  float *out = mri_float_ptr(res);
  // Bounded by both the grid and the new image, so neither a larger grid nor a larger image leads
  // to a write past the end of out.
  const int64_t n = std::min<int64_t>(DSET_NVOX(dset), res->nvox);
  switch (src->kind) {
    case MRI_byte: for (int64_t k = 0; k < n; ++k) out[k] = static_cast<const uint8_t *>(in)[k]; break;
    case MRI_short: for (int64_t k = 0; k < n; ++k) out[k] = static_cast<const int16_t *>(in)[k]; break;
    case MRI_float: std::memcpy(out, in, sizeof(float) * static_cast<size_t>(n)); break;
    case MRI_complex: for (int64_t k = 0; k < n; ++k) out[k] = complex_abs(static_cast<const complex *>(in)[k]); break;
    case MRI_rgb:
      for (int64_t k = 0; k < n; ++k) out[k] = static_cast<float>(luminance(static_cast<const uint8_t *>(in) + 3 * k));
      break;
    default: refuse(res, src->kind); RETURN(nullptr);
  }
  // Runs before scaling, so it looks at the converted values themselves. The double extractor has
  // no such step and passes NaN and infinities on.
  THD_zero_nonfinite_floats(n, out);
  float f = DSET_BRICK_FACTOR(dset, iv);
  // A factor of 0 means unscaled, not "multiply by zero". With a factor of 0.5, a stored short 7
  // becomes 3.5.
  if (f == 0.0f) f = 1.0f;
  if (f != 1.0f)
    for (int64_t k = 0; k < n; ++k) out[k] *= f;
  RETURN(res);
}

MRI_IMAGE *THD_extract_double_brick(int iv, THD_3DIM_DATASET *dset) {
  ENTRY("THD_extract_double_brick");
  if (!valid(iv, dset)) RETURN(nullptr);
  MRI_IMAGE *src = DSET_BRICK(dset, iv);
  const void *in = mri_data_pointer(src);
  // Unloaded data are refused with a message rather than read through a null pointer.
  if (in == nullptr) {
    ERROR_message("NULL ptr in THD_extract_double_brick(%d)", iv);
    RETURN(nullptr);
  }
  // Made only after the data check, so the refusal above has no image to free.
  MRI_IMAGE *res = new_like(src, MRI_double);
  double *out = mri_double_ptr(res);
  const int64_t n = std::min<int64_t>(DSET_NVOX(dset), res->nvox);
  switch (src->kind) {
    case MRI_byte: for (int64_t k = 0; k < n; ++k) out[k] = static_cast<const uint8_t *>(in)[k]; break;
    case MRI_short: for (int64_t k = 0; k < n; ++k) out[k] = static_cast<const int16_t *>(in)[k]; break;
    case MRI_float: for (int64_t k = 0; k < n; ++k) out[k] = static_cast<const float *>(in)[k]; break;
    case MRI_double: std::memcpy(out, in, sizeof(double) * static_cast<size_t>(n)); break;
    case MRI_complex: for (int64_t k = 0; k < n; ++k) out[k] = complex_abs(static_cast<const complex *>(in)[k]); break;
    case MRI_rgb: for (int64_t k = 0; k < n; ++k) out[k] = luminance(static_cast<const uint8_t *>(in) + 3 * k); break;
    default: refuse(res, src->kind); RETURN(nullptr);
  }
  float f = DSET_BRICK_FACTOR(dset, iv);
  if (f == 0.0f) f = 1.0f;
  if (f != 1.0f)
    for (int64_t k = 0; k < n; ++k) out[k] *= static_cast<double>(f);
  // The float factor is widened for each product, so the values keep double precision but the
  // factor has only float precision.
  RETURN(res);
}

MRI_IMAGE *THD_extract_int_brick(int iv, THD_3DIM_DATASET *dset) {
  ENTRY("THD_extract_int_brick");
  if (!valid(iv, dset)) RETURN(nullptr);
  MRI_IMAGE *src = DSET_BRICK(dset, iv);
  const void *in = mri_data_pointer(src);
  // Unloaded data are refused with a message rather than read through a null pointer.
  if (in == nullptr) {
    ERROR_message("NULL ptr in THD_extract_int_brick(%d)", iv);
    RETURN(nullptr);
  }
  MRI_IMAGE *res = new_like(src, MRI_int);
  int *out = mri_int_ptr(res);
  const int64_t n = std::min<int64_t>(DSET_NVOX(dset), res->nvox);
  float f = DSET_BRICK_FACTOR(dset, iv);
  if (f == 0.0f) f = 1.0f;
  // Scaling happens before truncation: a stored 7 with factor 0.5 becomes 3.5 and then 3.
  // Truncating first would lose the fraction of float, double, complex and rgb values.
  const bool scaled = (f != 1.0f);
  switch (src->kind) {
    case MRI_byte:
      for (int64_t k = 0; k < n; ++k) {
        const float v = static_cast<const uint8_t *>(in)[k];
        out[k] = to_int(scaled ? v * f : v);
      }
      break;
    case MRI_short:
      for (int64_t k = 0; k < n; ++k) {
        // Float holds each 16-bit value exactly, so the unscaled path returns the stored number.
        const float v = static_cast<const int16_t *>(in)[k];
        out[k] = to_int(scaled ? v * f : v);
      }
      break;
    case MRI_float:
      for (int64_t k = 0; k < n; ++k) {
        const float v = static_cast<const float *>(in)[k];
        out[k] = to_int(scaled ? v * f : v);
      }
      break;
    case MRI_double:
      for (int64_t k = 0; k < n; ++k) {
        // Kept in double throughout, since float could not hold large whole numbers exactly before
        // the truncation.
        const double v = static_cast<const double *>(in)[k];
        out[k] = to_int(scaled ? v * static_cast<double>(f) : v);
      }
      break;
    case MRI_complex:
      for (int64_t k = 0; k < n; ++k) {
        const float v = complex_abs(static_cast<const complex *>(in)[k]);
        out[k] = to_int(scaled ? v * f : v);
      }
      break;
    case MRI_rgb:
      for (int64_t k = 0; k < n; ++k) {
        const double v = luminance(static_cast<const uint8_t *>(in) + 3 * k);
        out[k] = to_int(scaled ? v * static_cast<double>(f) : v);
      }
      break;
    default: refuse(res, src->kind); RETURN(nullptr);
  }
  RETURN(res);
}

float *THD_extract_to_float(int iv, THD_3DIM_DATASET *dset) {
  ENTRY("THD_extract_to_float");
  RETURN(image_to_array<float>(iv, dset, THD_extract_float_brick));
}

double *THD_extract_to_double(int iv, THD_3DIM_DATASET *dset) {
  ENTRY("THD_extract_to_double");
  RETURN(image_to_array<double>(iv, dset, THD_extract_double_brick));
}

int *THD_extract_to_int(int iv, THD_3DIM_DATASET *dset) {
  ENTRY("THD_extract_to_int");
  RETURN(image_to_array<int>(iv, dset, THD_extract_int_brick));
}
