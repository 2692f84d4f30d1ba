// Complex images: products, splits into float images and conversions.
#include "image/mri_complex.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "image/mri_internal.h"
#include "image/mri_to_float.h"
#include "runtime/trace.h"

namespace {

// All seven dimensions are carried over, so index i means the same position in input and output.
// Auxiliary data is left to the caller.
MRI_IMAGE *new_like(const MRI_IMAGE *im, int kind) {
  return mri_new_7D_generic(im->nx, im->ny, im->nz, im->nt, im->nu, im->nv, im->nw, kind, 1);
}

// Shared shape of the four complex-to-float splits that copy aux data.
template <typename F>
MRI_IMAGE *complex_split(MRI_IMAGE *im, const char *msg, F &&f) {
  // A null image ends the program just as a wrong kind does, so f is only applied to complex
  // values.
  if (im == nullptr || im->kind != MRI_complex) MRI_FATAL("%s", msg);
  MRI_IMAGE *out = new_like(im, MRI_float);
  mri_copy_aux(out, im);
  auto *far = static_cast<float *>(out->data);
  auto *car = static_cast<const complex *>(mri_data_pointer(im));
  // Without input pixels the result is still returned, with its values as they were created.
  if (car != nullptr)
    for (int64_t i = 0; i < im->nvox; ++i) far[i] = f(car[i]);
  return out;
}

}  // namespace

MRI_IMAGE *mri_multiply_complex(int mode, MRI_IMAGE *f, MRI_IMAGE *g) {
  // Only the total counts are compared. A 4 x 6 image can be multiplied by a 6 x 4 one; the values
  // pair up by index and the result takes the shape and auxiliary data of f.
  if (f == nullptr || g == nullptr || f->nvox != g->nvox)
    MRI_FATAL("mri_multiply_complex shapes incompatible!\n");
  if (f->kind != MRI_complex || g->kind != MRI_complex)
    MRI_FATAL("mri_multiply_complex illegal image type!\n");
  MRI_IMAGE *out = new_like(f, MRI_complex);
  mri_copy_aux(out, f);
  if (mode != 0 && mode != 1) MRI_FATAL("mri_multiply_complex illegal mode %d\n", mode);
  auto *h = static_cast<complex *>(out->data);
  auto *fa = static_cast<const complex *>(mri_data_pointer(f));
  auto *ga = static_cast<const complex *>(mri_data_pointer(g));
  if (fa == nullptr || ga == nullptr) return out;
  // For a = 1+2i and b = 3+4i, mode 0 gives r = 3 - 8 = -5 and i = 4 + 6 = 10. Mode 1 conjugates b
  // and gives r = 3 + 8 = 11 and i = 6 - 4 = 2.
  for (int64_t i = 0; i < f->nvox; ++i) {
    const complex a = fa[i], b = ga[i];
    if (mode == 0) {
      h[i].r = a.r * b.r - a.i * b.i;
      h[i].i = a.r * b.i + a.i * b.r;
    } else {
      h[i].r = a.r * b.r + a.i * b.i;
      h[i].i = a.i * b.r - a.r * b.i;
    }
  }
  return out;
}

MRI_IMAGE *mri_complex_phase(MRI_IMAGE *im) {
  return complex_split(im, "mri_complex_phase illegal image type!\n", [](complex c) {
    // atan2 looks at the signs of both parts, so the phase covers the full circle in radians from
    // -pi to pi, and 0+0i gives 0 instead of a division by zero.
    return static_cast<float>(std::atan2(static_cast<double>(c.i), static_cast<double>(c.r)));
  });
}

MRI_IMAGE *mri_complex_abs(MRI_IMAGE *im) {
  return complex_split(im, "mri_complex_abs illegal type!\n", [](complex c) { return complex_abs(c); });
}

MRI_IMAGE *mri_complex_real(MRI_IMAGE *im) {
  return complex_split(im, "mri_complex_abs illegal type!\n", [](complex c) { return c.r; });
}

MRI_IMAGE *mri_complex_imag(MRI_IMAGE *im) {
  return complex_split(im, "mri_complex_abs illegal type!\n", [](complex c) { return c.i; });
}

namespace {

// Value n of an image of kind byte..double as a float (0 for other kinds).
inline float real_value(const void *par, int kind, int64_t n) {
  switch (kind) {
    case MRI_byte: return static_cast<const uint8_t *>(par)[n];
    case MRI_short: return static_cast<const int16_t *>(par)[n];
    // A float has 24 significant bits, so larger integers are rounded: 16777217 becomes 16777216.
    // Bytes and shorts convert exactly.
    case MRI_int: return static_cast<float>(static_cast<const int32_t *>(par)[n]);
    case MRI_float: return static_cast<const float *>(par)[n];
    case MRI_double: {
      double v = static_cast<const double *>(par)[n];
      if (std::isnan(v)) return NAN;
      // Converting a double beyond the float range is undefined in C++, so such values are mapped
      // to infinities before the cast: 1e39 becomes INFINITY. The bound is the largest finite
      // float.
      if (v > 3.4028234663852886e38) return INFINITY;
      if (v < -3.4028234663852886e38) return -INFINITY;
      return static_cast<float>(v);
    }
    default: return 0.0f;
  }
}

}  // namespace

MRI_IMAGE *mri_to_complex(MRI_IMAGE *im) {
  ENTRY("mri_to_complex");
  if (im == nullptr) RETURN(nullptr);
  MRI_IMAGE *out = new_like(im, MRI_complex);
  auto *car = static_cast<complex *>(out->data);
  // The kind is checked before any pixel is read, so the switch below only meets kinds it can
  // handle: complex and rgb have their own cases and real_value covers the rest.
  if (im->kind < 0 || im->kind > MRI_rgb) MRI_FATAL("mri_to_complex:  unrecognized image kind\n");
  const void *par = mri_data_pointer(im);
  const int64_t n = im->nvox;
  if (par != nullptr) {
    switch (im->kind) {
      case MRI_complex: {
        auto *p = static_cast<const complex *>(par);
        for (int64_t i = 0; i < n; ++i) car[i] = p[i];
      } break;
      case MRI_rgb: {
        auto *p = static_cast<const uint8_t *>(par);
        for (int64_t i = 0; i < n; ++i) {
          // An rgb pixel is three consecutive bytes, reduced to one brightness that becomes the
          // real part.
          car[i].r = static_cast<float>(mri_internal::brightness(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
          car[i].i = 0.0f;
        }
      } break;
      default:
        for (int64_t i = 0; i < n; ++i) {
          car[i].r = real_value(par, im->kind, i);
          car[i].i = 0.0f;
        }
        break;
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

// Builds a complex image of a requested size in two steps: it copies the part that both grids
// share, then optionally flips signs over the whole output.
MRI_IMAGE *mri_to_complex_ext(MRI_IMAGE *im, int xnew, int ynew, int altern) {
  ENTRY("mri_to_complex_ext");
  if (im == nullptr) RETURN(nullptr);
  // An image with a single row is refused as well, not only one with several planes.
  if (im->ny < 2 || im->nz != 1) {
    std::fprintf(stderr, "\n*** mri_to_complex_ext only works on 2D images\n");
    RETURN(nullptr);
  }
  MRI_IMAGE *out = mri_new(xnew, ynew, MRI_complex);
  // The sizes are read back from the created image so that the row stride and loop bounds below
  // match its real storage, whatever was asked for.
  xnew = out->nx;
  ynew = out->ny;
  auto *car = static_cast<complex *>(out->data);
  const void *par = mri_data_pointer(im);
  const int nx = im->nx;
  // Only the overlap of the two grids is copied. A 5 x 4 input in an 8 x 3 output fills columns
  // 0..4 of rows 0..2; columns 5..7 keep their initial zeros and input row 3 is dropped.
  const int ncol = (nx < xnew) ? nx : xnew;
  const int nrow = (im->ny < ynew) ? im->ny : ynew;
  if (par != nullptr && im->kind >= MRI_byte && im->kind <= MRI_complex) {
    for (int j = 0; j < nrow; ++j) {
      for (int i = 0; i < ncol; ++i) {
        // Source and destination use different strides, nx and xnew, so each needs its own index,
        // formed in 64 bits.
        const int64_t src = i + static_cast<int64_t>(nx) * j;
        complex &dst = car[i + static_cast<int64_t>(xnew) * j];
        if (im->kind == MRI_complex) {
          dst = static_cast<const complex *>(par)[src];
        } else {
          dst.r = real_value(par, im->kind, src);
          dst.i = 0.0f;
        }
      }
    }
  }
  if (altern) {
    // Values where i + j is odd are negated: even rows start at column 1, odd rows at column 0.
    // For even sizes this factor shifts a later Fourier transform by half the grid, which puts the
    // zero frequency in the middle.
    for (int j = 0; j < ynew; ++j)
      for (int i = (j % 2 == 0) ? 1 : 0; i < xnew; i += 2) {
        complex &c = car[i + static_cast<int64_t>(xnew) * j];
        c.r = -c.r;
        c.i = -c.i;
      }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}

MRI_IMAGE *mri_pair_to_complex(MRI_IMAGE *rim, MRI_IMAGE *iim) {
  ENTRY("mri_pair_to_complex");
  // Only the value counts have to agree; the result takes the shape of rim.
  if (rim == nullptr || iim == nullptr || rim->nvox != iim->nvox) RETURN(nullptr);
  MRI_IMAGE *out = new_like(rim, MRI_complex);
  // Each input is converted on its own when it is not float. The same image may therefore be
  // passed for both parts, and each temporary is freed once below.
  MRI_IMAGE *rf = (rim->kind == MRI_float) ? rim : mri_to_float(rim);
  MRI_IMAGE *jf = (iim->kind == MRI_float) ? iim : mri_to_float(iim);
  auto *car = static_cast<complex *>(out->data);
  const float *ra = rf ? static_cast<const float *>(mri_data_pointer(rf)) : nullptr;
  const float *ia = jf ? static_cast<const float *>(mri_data_pointer(jf)) : nullptr;
  for (int64_t i = 0; i < rim->nvox; ++i) {
    // A part whose conversion failed or that has no pixels counts as 0 throughout, so the other
    // part is still delivered.
    car[i].r = ra ? ra[i] : 0.0f;
    car[i].i = ia ? ia[i] : 0.0f;
  }
  if (rf != rim) mri_free(rf);
  if (jf != iim) mri_free(jf);
  RETURN(out);
}

MRI_IMARR *mri_complex_to_pair(MRI_IMAGE *im) {
  ENTRY("mri_complex_to_pair");
  if (im == nullptr || im->kind != MRI_complex) RETURN(nullptr);
  MRI_IMAGE *re = new_like(im, MRI_float);
  MRI_IMAGE *ie = new_like(im, MRI_float);
  auto *ra = static_cast<float *>(re->data);
  auto *ia = static_cast<float *>(ie->data);
  auto *car = static_cast<const complex *>(mri_data_pointer(im));
  if (car != nullptr)
    for (int64_t i = 0; i < im->nvox; ++i) {
      ra[i] = car[i].r;
      ia[i] = car[i].i;
    }
  // The order of adding matters to callers: the real image goes in first, the imaginary one
  // second.
  MRI_IMARR *arr = mri_imarr_new();
  mri_imarr_add(arr, re);
  mri_imarr_add(arr, ie);
  RETURN(arr);
}

namespace {

// Unlike complex_split, this returns null for a null or non-complex image instead of ending the
// program, and it copies no auxiliary data.
MRI_IMAGE *complex_part(MRI_IMAGE *im, bool real) {
  if (im == nullptr || im->kind != MRI_complex) return nullptr;
  MRI_IMAGE *out = new_like(im, MRI_float);
  auto *far = static_cast<float *>(out->data);
  auto *car = static_cast<const complex *>(mri_data_pointer(im));
  if (car != nullptr)
    for (int64_t i = 0; i < im->nvox; ++i) far[i] = real ? car[i].r : car[i].i;
  return out;
}

}  // namespace

MRI_IMAGE *mri_complex_to_real(MRI_IMAGE *im) {
  ENTRY("mri_complex_to_real");
  RETURN(complex_part(im, true));
}

MRI_IMAGE *mri_complex_to_imag(MRI_IMAGE *im) {
  ENTRY("mri_complex_to_imag");
  RETURN(complex_part(im, false));
}
