// Creation of image records, on-demand pixel access, the vector length of
// float-vector images, small queries, the auxiliary copy, the complex
// magnitude.
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/files/delayed_images.h"
#include "image/mri_image.h"
#include "image/mri_internal.h"
#include "image/mri_purge.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace mri_internal {

std::string format(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The measuring call consumes ap, so the second pass needs its own copy of the arguments, taken
  // beforehand.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    // One extra byte makes room for the terminating null that vsnprintf writes; the later resize
    // removes it, so size() equals the text length. A formatting error or an empty text returns an
    // empty string.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

bool trace_full() { return DBG_trace == 2; }

}  // namespace mri_internal

int mri_kind_bytes(int kind) {
  switch (kind) {
    case MRI_byte: return 1;
    case MRI_short: return 2;
    case MRI_int: return 4;
    case MRI_float: return 4;
    case MRI_double: return 8;
    case MRI_complex: return 8;
    case MRI_rgb: return 3;
    case MRI_rgba: return 4;
    default: return 0;
  }
}

const char *mri_kind_name(int kind) {
  static const char *const names[MRI_KIND_COUNT] = {
      "byte", "short", "int", "float", "double", "complex", "rgb", "RGBA", "fvect"};
  return (kind >= 0 && kind < MRI_KIND_COUNT) ? names[kind] : "unknown";
}

MRI_IMAGE *mri_new_7D_generic(int nx, int ny, int nz, int nt, int nu, int nv, int nw,
                              int kind, int make_space) {
  ENTRY("mri_new_7D_generic");

  // The zeroed record gives null name, fname, comments and data, zero origins, and fondisk 0, so
  // mri_data_pointer treats a new image as having nothing to fetch.
  auto *newim = static_cast<MRI_IMAGE *>(std::calloc(1, sizeof(MRI_IMAGE)));
  // the fatal stop's "** FATAL ERROR: " stands in place of the text's own "** "
  if (newim == nullptr) MRI_FATAL("malloc failure for new image pointer");

  // Raising the lengths to 1 also keeps the division in the size check below from dividing by
  // zero.
  if (nx < 1) nx = 1;
  if (ny < 1) ny = 1;
  if (nz < 1) nz = 1;
  if (nt < 1) nt = 1;
  if (nu < 1) nu = 1;
  if (nv < 1) nv = 1;
  if (nw < 1) nw = 1;

  newim->nx = nx; newim->ny = ny; newim->nz = nz; newim->nt = nt;
  newim->nu = nu; newim->nv = nv; newim->nw = nw;

  // The value count must fit the 32-bit counters the pixel loops and the
  // callers use; the products are checked step by step so none overflows.
  const int64_t lens[7] = {nx, ny, nz, nt, nu, nv, nw};
  int64_t count = 1;
  bool too_big = false;
  for (int64_t len : lens) {
    // Dividing the limit instead of multiplying the count tests the product before it is formed.
    // For 2048 x 2048 x 512, count is 4194304 when the third length is reached and the limit
    // divided by 512 is 4194303, so the image is refused.
    if (count > MRI_MAX_NVOX / len) { too_big = true; break; }
    count *= len;
  }
  if (too_big)
    MRI_FATAL_ERR("mri_new: image of %d x %d x %d x %d x %d x %d x %d values is too large"
                  " (at most %lld values)",
                  nx, ny, nz, nt, nu, nv, nw, static_cast<long long>(MRI_MAX_NVOX));

  // This int product cannot overflow: all lengths are at least 1, so nx*ny is no larger than the
  // total just checked.
  newim->nxy = nx * ny;
  newim->nxyz = static_cast<int64_t>(newim->nxy) * nz;
  newim->nxyzt = newim->nxyz * nt;
  newim->nvox = newim->nxyzt * nu * nv * nw;

  newim->dx = newim->dy = newim->dz = newim->dt = newim->du = newim->dv = 1.0f;
  newim->dw = -666.0f;

  newim->kind = kind;
  // mri_kind_bytes gives 0 for this kind because its size depends on the vector length. The record
  // starts with one float per value, and mri_adjust_fvect sets the real length afterwards.
  if (kind == MRI_fvect) {
    newim->pixel_size = 4;
    newim->vdim = 1;
  } else if (kind >= 0 && kind < MRI_fvect) {
    newim->pixel_size = mri_kind_bytes(kind);
  } else {
    MRI_FATAL_ERR("mri_new: unrecognized image kind %d", kind);
  }

  const long long nbytes = static_cast<long long>(newim->nvox) * newim->pixel_size;
  // The text is built only at the full trace level, sparing ordinary runs the formatting.
  if (mri_internal::trace_full()) {
    std::string st = mri_internal::format("nx=%d ny=%d nz=%d kind=%d bytes=%lld %s", nx, ny, nz,
                                          kind, nbytes, make_space ? "(calloc)" : "(null)");
    STATUS(st.c_str());
  }

  if (make_space) {
    newim->data = std::calloc(static_cast<size_t>(newim->nvox), static_cast<size_t>(newim->pixel_size));
    if (newim->data == nullptr) {
      ERROR_message("malloc failure for image space: %lld bytes\n", nbytes);
      MRI_FATAL_ERR(" nx=%d ny=%d nz=%d npix=%lld", nx, ny, nz,
                    static_cast<long long>(newim->nvox));
    }
  }

  RETURN(newim);
}

MRI_IMAGE *mri_new(int nx, int ny, int kind) {
  return mri_new_7D_generic(nx, ny, 1, 1, 1, 1, 1, kind, 1);
}

MRI_IMAGE *mri_new_3D(int nx, int ny, int nz, int kind) {
  return mri_new_7D_generic(nx, ny, nz, 1, 1, 1, 1, kind, 1);
}

MRI_IMAGE *mri_new_3D_nodata(int nx, int ny, int nz, int kind) {
  return mri_new_7D_generic(nx, ny, nz, 1, 1, 1, 1, kind, 0);
}

MRI_IMAGE *mri_new_vol(int nx, int ny, int nz, int kind) { return mri_new_3D(nx, ny, nz, kind); }

MRI_IMAGE *mri_new_vol_empty(int nx, int ny, int nz, int kind) {
  return mri_new_3D_nodata(nx, ny, nz, kind);
}

MRI_IMAGE *mri_new_fvect_3D(int nx, int ny, int nz, int vdim) {
  // No space is requested because the length is still 1 at this point; mri_adjust_fvect then
  // allocates the array once at its final size.
  MRI_IMAGE *im = mri_new_7D_generic(nx, ny, nz, 1, 1, 1, 1, MRI_fvect, 0);
  mri_adjust_fvect(im, vdim);
  return im;
}

void mri_adjust_fvect(MRI_IMAGE *im, int vdim) {
  if (im == nullptr || vdim <= 0 || im->kind != MRI_fvect) return;

  // Bring purged (or delayed) pixels back first, so that the array in
  // memory has the old layout.
  float *old = static_cast<float *>(mri_data_pointer(im));

  const int old_vdim = im->vdim;
  const int64_t nvox = im->nvox;
  const long long nbytes = static_cast<long long>(vdim) * 4 * nvox;
  // The first test also keeps 4 * vdim within the int field pixel_size.
  if (vdim > MRI_MAX_NVOX / 4 || nbytes / 4 / vdim != nvox)
    MRI_FATAL("malloc failure for fvectim space: %lld bytes", nbytes);

  im->vdim = vdim;
  im->pixel_size = 4 * vdim;

  // An image without pixels needs no rearranging, so it simply gets a zeroed array for the new
  // length.
  if (old == nullptr) {
    im->data = std::calloc(static_cast<size_t>(nbytes), 1);
    if (im->data == nullptr) MRI_FATAL("malloc failure for fvectim space: %lld bytes", nbytes);
    return;
  }
  // With an unchanged length the existing array is kept as it is.
  if (vdim == old_vdim || old_vdim <= 0) return;

  if (vdim > old_vdim) {
    auto *grown = static_cast<float *>(std::realloc(old, static_cast<size_t>(nbytes)));
    if (grown == nullptr) MRI_FATAL("malloc failure for fvectim space: %lld bytes", nbytes);
    // From the last voxel down: a vector never overwrites one not yet moved.
    for (int64_t v = nvox - 1; v >= 0; --v) {
      float *dst = grown + v * vdim;
      std::memmove(dst, grown + v * old_vdim, sizeof(float) * static_cast<size_t>(old_vdim));
      for (int c = old_vdim; c < vdim; ++c) dst[c] = 0.0f;
    }
    im->data = grown;
  } else {
    // Shrinking copies the leading vdim floats of each voxel into a new block, and the old one is
    // released only after the copy. Pointers obtained earlier from mri_data_pointer are invalid
    // afterwards, and may be after growing too.
    auto *fresh = static_cast<float *>(std::calloc(static_cast<size_t>(nbytes), 1));
    if (fresh == nullptr) MRI_FATAL("malloc failure for fvectim space: %lld bytes", nbytes);
    for (int64_t v = 0; v < nvox; ++v)
      std::memcpy(fresh + v * vdim, old + v * old_vdim, sizeof(float) * static_cast<size_t>(vdim));
    std::free(old);
    im->data = fresh;
  }
}

void mri_fvect_set_length(MRI_IMAGE *im, int vdim) { mri_adjust_fvect(im, vdim); }

void *mri_data_pointer(MRI_IMAGE *im) {
  if (im == nullptr) return nullptr;
  if (im->fname != nullptr) {
    // MRI_DELAYED is tested as a bit because it can be combined with MRI_SWAP_AFTER_READ (value
    // 3), whereas a purged image carries exactly MRI_PURGED.
    if (im->fondisk & MRI_DELAYED) {
      mri_input_delay(im);
    }
    else if (im->fondisk == MRI_PURGED)
      mri_unpurge(im);
  }
  // The field is read only after the fetch, so the caller sees the array the fetch put in place,
  // or null if there is none.
  return im->data;
}

void mri_set_data_pointer(void *ptr, MRI_IMAGE *im) {
  if (im == nullptr) return;
  im->data = ptr;
}

int mri_dimensionality(const MRI_IMAGE *im) {
  if (im == nullptr) return 0;
  // The axes are tested from the highest down, so a length of 1 in between does not lower the
  // answer: 64 x 64 x 1 x 10 gives 4.
  if (im->nw > 1) return 7;
  if (im->nv > 1) return 6;
  if (im->nu > 1) return 5;
  if (im->nt > 1) return 4;
  if (im->nz > 1) return 3;
  if (im->ny > 1) return 2;
  return 1;
}

void mri_copy_aux(MRI_IMAGE *dst, const MRI_IMAGE *src) {
  if (dst == nullptr || src == nullptr) return;
  dst->dx = src->dx; dst->dy = src->dy; dst->dz = src->dz; dst->dt = src->dt;
  dst->du = src->du; dst->dv = src->dv; dst->dw = src->dw;
  dst->xo = src->xo; dst->yo = src->yo; dst->zo = src->zo; dst->to = src->to;
  dst->uo = src->uo; dst->vo = src->vo; dst->wo = src->wo;
  mri_add_name(src->name, dst);
  // If both records hold the same pointer, freeing it first would destroy the text about to be
  // copied. Otherwise dst's old comments are released and replaced, or become null when src has
  // none.
  if (dst->comments != src->comments) {
    std::free(dst->comments);
    dst->comments = (src->comments != nullptr) ? strdup(src->comments) : nullptr;
  }
}

namespace {

// big * sqrt(1 + small^2 / big^2) for big > small >= 0, each square its own
// single-precision product.  Where big's square overflows or falls below
// FLT_MIN, the ratio form is kept, since (1e20, 5e19) and (1e-30, 0) would
// otherwise give 0, plainly wrong magnitudes.
inline float larger_times_root(float big, float small) {
  const float bb = big * big;
  // The smaller square cannot overflow once the larger one is finite. For parts 3 and 4 this is 4
  // * sqrt(1 + 9/16) = 5.
  if (std::isfinite(bb) && bb >= FLT_MIN) return big * std::sqrt(1.0f + small * small / bb);
  // The quotient lies between 0 and 1, so its square cannot overflow: (1e20, 5e19) gives q = 0.5
  // and about 1.118e20.
  const float q = small / big;
  return big * std::sqrt(1.0f + q * q);
}

}  // namespace

// Equal parts (both 0 too) give 1.414214 x.
float complex_abs(complex z) {
  const float x = std::isfinite(z.r) ? std::fabs(z.r) : 0.0f;
  const float y = std::isfinite(z.i) ? std::fabs(z.i) : 0.0f;
  // The larger part always goes first, so the divisor is positive; equal parts, including two
  // zeros, never reach a division.
  const float m = x > y ? larger_times_root(x, y) : y > x ? larger_times_root(y, x) : 1.414214f * x;
  return std::isfinite(m) ? m : 0.0f;
}
