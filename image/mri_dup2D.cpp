/*
 * Enlarges a 2-D image by running a one-dimensional line routine along its rows and then down the
 * columns of that result. mri_dup2D sorts the work by image kind: complex images are split in two
 * and fed back through it, rgb images go to dedicated routines or are split likewise, bytes with
 * small factors use integer kernels, and the rest pass through float and the selected float
 * kernel. Byte, short and float results are then held within the source's range. The selected
 * kernel, the mode and the weight tables outlive a call, so one call can affect the next.
 */
#include "image/mri_dup2D.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image/mri_complex.h"
#include "image/mri_dup2D_rgb.h"
#include "image/mri_max.h"
#include "image/mri_rgb.h"
#include "image/mri_to_float.h"
#include "image/mri_to_mri.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

using line_kernel = void (*)(int, int, const float *, float *);

line_kernel dup_line_kernel = dup_line_lagrange8;
int dup_mode = 7;

// Weights of one kernel, one entry per output phase, recomputed only when
// the factor changes.
struct phase_weights {
  // w[t][i] is the weight of tap t at phase i; the linear kernel uses the first two tables, the
  // 8-point kernel all eight.
  std::vector<float> w[8];
  // No accepted factor is negative, so the first real use computes the weights.
  int factor = -1;
};

phase_weights linear_weights;
phase_weights lagrange_weights;

// Tables only get longer, and a resize keeps the old entries, so the weights of the stored factor
// stay valid. Callers must fetch data() after this call, because a resize can move the storage.
void grow(phase_weights &pw, int ntap, int U) {
  for (int t = 0; t < ntap; ++t)
    if ((int)pw.w[t].size() < U) pw.w[t].resize((size_t)U);
}

using byte_kernel = void (*)(int, const uint8_t *, uint8_t *);
// Indexed by factor - 2, so it serves the factors 2 to 4 only.
const byte_kernel dup_byte_kernels[3] = {dup_bytes_by2, dup_bytes_by3, dup_bytes_by4};

// One line through the selected kernel; a single sample is repeated.
void dup_line(int U, int N, const float *in, float *out) {
  // Both float kernels write nothing for N < 2; without this case an image one pixel wide or tall
  // would get no interpolated values at all.
  if (N == 1) {
    for (int i = 0; i < U; ++i) out[i] = in[0];
    return;
  }
  dup_line_kernel(U, N, in, out);
}

// Runs a line routine over the rows of the input (into the first ny rows of
// out, whose rows are nx*U long) and then down every column of out.
template <typename T, typename F>
void dup_separable(int U, int nx, int ny, const T *in, T *out, F line) {
  const int nxo = nx * U, nyo = ny * U;
  // With nx = 3, ny = 2 and U = 2 this pass fills 2 rows of 6 values, the first 12 of the 24 in
  // out.
  for (int j = 0; j < ny; ++j) line(U, nx, in + (size_t)j * nx, out + (size_t)j * nxo);
  // The column pass reads and writes the same array, so each column is copied to col first;
  // enlarging it in place would overwrite samples still to be read.
  std::vector<T> col((size_t)ny), colo((size_t)nyo);
  for (int i = 0; i < nxo; ++i) {
    for (int j = 0; j < ny; ++j) col[(size_t)j] = out[i + (size_t)j * nxo];
    line(U, ny, col.data(), colo.data());
    for (int j = 0; j < nyo; ++j) out[i + (size_t)j * nxo] = colo[(size_t)j];
  }
}

// The float values limited to [lo, hi].
inline float limit(float v, float lo, float hi) {
  // A NaN fails both tests and is returned as it is.
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace

void mri_dup2D_mode(int mode) {
  dup_line_kernel = (mode == 1) ? dup_line_linear : dup_line_lagrange8;
  dup_mode = mode;
}

void dup_line_linear(int U, int N, const float *in, float *out) {
  if (U < 1 || N < 2 || in == nullptr || out == nullptr) return;
  grow(linear_weights, 2, U);
  if (U == 1) {
    for (int k = 0; k < N; ++k) out[k] = in[k];
    return;
  }
  float *L = linear_weights.w[0].data(), *R = linear_weights.w[1].data();
  if (U != linear_weights.factor) {
    for (int i = 0; i < U; ++i) {
      const float x = (float)i / (float)U;
      L[i] = 1.0f - x;
      R[i] = x;
    }
    linear_weights.factor = U;
  }
  for (int k = 0; k < N - 1; ++k)
    for (int i = 0; i < U; ++i) out[k * U + i] = L[i] * in[k] + R[i] * in[k + 1];
  // The last sample also stands in for its missing right neighbour; as L + R = 1, the final U
  // outputs repeat it, up to rounding.
  const int k = N - 1;
  for (int i = 0; i < U; ++i) out[k * U + i] = L[i] * in[N - 1] + R[i] * in[N - 1];
}

void dup_line_lagrange8(int U, int N, const float *in, float *out) {
  if (U < 1 || N < 2 || in == nullptr || out == nullptr) return;
  grow(lagrange_weights, 8, U);
  if (U == 1) {
    for (int k = 0; k < N; ++k) out[k] = in[k];
    return;
  }
  float *W[8];
  for (int t = 0; t < 8; ++t) W[t] = lagrange_weights.w[t].data();
  // Taps 0..7 stand at offsets -3..4 from sample k, and each weight is a polynomial that is 1 at
  // its own offset and 0 at the other seven. At phase 0 only W[3] is non-zero: (-1)*(-4)*(-9)*(-4)
  // = 144, times 0.006944444444, is 1, so input samples reappear in the output.
  if (U != lagrange_weights.factor) {
    for (int i = 0; i < U; ++i) {
      const float xf = (float)i / (float)U;
      const float x2f = xf * xf;
      const double x = xf, x2 = x2f;
      W[0][i] = (float)((x - 3) * x * (x2 - 1) * (x2 - 4) * (4 - x) * 0.0001984126984);
      W[1][i] = (float)((x2 - 1) * x * (x - 2) * (x2 - 9) * (x - 4) * 0.001388888889);
      W[2][i] = (float)((x - 1) * x * (x2 - 4) * (x2 - 9) * (4 - x) * 0.004166666667);
      W[3][i] = (float)((x2 - 1) * (x2 - 4) * (x2 - 9) * (x - 4) * 0.006944444444);
      W[4][i] = (float)((x + 1) * x * (x2 - 4) * (x2 - 9) * (4 - x) * 0.006944444444);
      W[5][i] = (float)((x2 - 1) * x * (x + 2) * (x2 - 9) * (x - 4) * 0.004166666667);
      W[6][i] = (float)((x + 3) * x * (x2 - 1) * (x2 - 4) * (4 - x) * 0.001388888889);
      W[7][i] = (float)((x2 - 9) * x * (x2 - 1) * (x2 - 4) * 0.0001984126984);
    }
    lagrange_weights.factor = U;
  }
  auto clamp = [N](int j) { return j < 0 ? 0 : (j >= N ? N - 1 : j); };
  for (int k = 0; k < N; ++k) {
    // True when all taps k-3..k+4 exist, so no index needs clamping. With N = 8 that holds for k =
    // 3 alone; sample 0 takes the clamped path and reads in[0] four times.
    const bool interior = (k >= 3 && k <= N - 5);
    float v[8];
    for (int t = 0; t < 8; ++t) v[t] = interior ? in[k + t - 3] : in[clamp(k + t - 3)];
    for (int i = 0; i < U; ++i) {
      float s = W[0][i] * v[0] + W[1][i] * v[1];
      for (int t = 2; t < 8; ++t) s += W[t][i] * v[t];
      out[k * U + i] = s;
    }
  }
}

void dup_bytes_by2(int N, const uint8_t *in, uint8_t *out) {
  if (N < 1 || in == nullptr || out == nullptr) return;
  for (int k = 0; k < N - 1; ++k) {
    const int a = in[k], b = in[k + 1];
    out[2 * k] = (uint8_t)a;
    out[2 * k + 1] = (uint8_t)((a + b) >> 1);
  }
  // For N = 1 the loop above does not run and this line does all the work, so the byte kernels
  // need no separate single-sample case.
  out[2 * N - 2] = out[2 * N - 1] = in[N - 1];
}

void dup_bytes_by3(int N, const uint8_t *in, uint8_t *out) {
  if (N < 1 || in == nullptr || out == nullptr) return;
  for (int k = 0; k < N - 1; ++k) {
    const int a = in[k], b = in[k + 1];
    out[3 * k] = (uint8_t)a;
    // Thirds in 1/256 units: 171 + 85 = 256, so equal neighbours give their own value back. From
    // 10 and 40 come 5110 >> 8 = 19 and 7690 >> 8 = 30.
    out[3 * k + 1] = (uint8_t)((171 * a + 85 * b) >> 8);
    out[3 * k + 2] = (uint8_t)((85 * a + 171 * b) >> 8);
  }
  out[3 * N - 3] = out[3 * N - 2] = out[3 * N - 1] = in[N - 1];
}

void dup_bytes_by4(int N, const uint8_t *in, uint8_t *out) {
  if (N < 1 || in == nullptr || out == nullptr) return;
  for (int k = 0; k < N - 1; ++k) {
    const int a = in[k], b = in[k + 1];
    out[4 * k] = (uint8_t)a;
    // The shifts round down: 10 and 20 give 10, 12, 15, 17.
    out[4 * k + 1] = (uint8_t)((3 * a + b) >> 2);
    out[4 * k + 2] = (uint8_t)((a + b) >> 1);
    out[4 * k + 3] = (uint8_t)((a + 3 * b) >> 2);
  }
  out[4 * N - 4] = out[4 * N - 3] = out[4 * N - 2] = out[4 * N - 1] = in[N - 1];
}

MRI_IMAGE *mri_dup2D(int U, MRI_IMAGE *im) {
  ENTRY("mri_dup2D");
  if (U < 1 || im == nullptr) RETURN(nullptr);
  // From here on U is at least 2, which the index U - 2 into the byte kernel table relies on.
  if (U == 1) RETURN(mri_to_mri(im->kind, im));
  if (mri_data_pointer(im) == nullptr) RETURN(nullptr);
  // an enlargement beyond the largest image is refused with a message
  // instead of ending the run in the image creation
  if ((int64_t)im->nx * U * (int64_t)im->ny * U > MRI_MAX_NVOX) {
    ERROR_message("mri_dup2D: %d x %d image enlarged by %d is too large", im->nx, im->ny, U);
    RETURN(nullptr);
  }

  bool nearest_rgb = false;
  // This replaces a linear kernel chosen earlier and stays in force after the return. Mode 0 is
  // not -7, so later and recursive calls test the variable again. Images other than rgb carry on
  // below with their usual path.
  if (dup_mode != -7 && ORNU_yesenv("ORNU_IMAGE_ZOOM_NN")) {
    dup_line_kernel = dup_line_lagrange8;
    dup_mode = 0;
    nearest_rgb = true;
  }
  const int nx = im->nx, ny = im->ny;

  if (im->kind == MRI_complex) {
    MRI_IMARR *pair = mri_complex_to_pair(im);
    // a fatal stop ("** FATAL ERROR: " for "*** ", with the routine trace), as every fatal error is
    if (pair == nullptr) ORNU_fatal_stop(nullptr, "mri_complex_to_pair fails in mri_dup2D!");
    // Both parts are taken out before the container is released; each is then freed here as soon
    // as it has been enlarged.
    MRI_IMAGE *re = IMARR_SUBIM(pair, 0), *ip = IMARR_SUBIM(pair, 1);
    FREE_IMARR(pair);
    MRI_IMAGE *bre = mri_dup2D(U, re);
    mri_free(re);
    MRI_IMAGE *bip = mri_dup2D(U, ip);
    mri_free(ip);
    MRI_IMAGE *out = (bre != nullptr && bip != nullptr) ? mri_pair_to_complex(bre, bip) : nullptr;
    mri_free(bre);
    mri_free(bip);
    mri_copy_aux(out, im);
    RETURN(out);
  }

  if (im->kind == MRI_rgb) {
    if (nearest_rgb) RETURN(mri_dup2D_rgb_NN(im, U));
    if (dup_mode != -7 && U <= 4) {
      MRI_IMAGE *out = (U == 2) ? mri_dup2D_rgb2(im) : (U == 3) ? mri_dup2D_rgb3(im) : mri_dup2D_rgb4(im);
      // Null here is no failure: an image too small for these routines goes on to the
      // channel-by-channel path.
      if (out != nullptr) RETURN(out);
    }
    MRI_IMARR *rgb = mri_rgb_to_3byte(im);
    if (rgb == nullptr) {
      std::fputs("*** mri_rgb_to_3byte fails in mri_dup2D!\n", stderr);
      RETURN(nullptr);
    }
    MRI_IMAGE *part[3];
    for (int c = 0; c < 3; ++c) {
      MRI_IMAGE *channel = IMARR_SUBIM(rgb, c);
      part[c] = mri_dup2D(U, channel);
      mri_free(channel);
    }
    FREE_IMARR(rgb);
    MRI_IMAGE *out = (part[0] && part[1] && part[2]) ? mri_3to_rgb(part[0], part[1], part[2]) : nullptr;
    for (MRI_IMAGE *p : part) mri_free(p);
    mri_copy_aux(out, im);
    RETURN(out);
  }

  if (im->kind == MRI_byte && U <= 4 && dup_mode != -7) {
    MRI_IMAGE *out = mri_new(nx * U, ny * U, MRI_byte);
    const byte_kernel kern = dup_byte_kernels[U - 2];
    dup_separable(U, nx, ny, mri_byte_ptr(im), mri_byte_ptr(out),
                  [kern](int, int n, const uint8_t *a, uint8_t *b) { kern(n, a, b); });
    mri_copy_aux(out, im);
    RETURN(out);
  }

  // fim can be im itself, which belongs to the caller, hence the fim != im test before each
  // release.
  MRI_IMAGE *fim = (im->kind == MRI_float) ? im : mri_to_float(im);
  if (fim == nullptr || mri_float_ptr(fim) == nullptr) {
    if (fim != im) mri_free(fim);
    RETURN(nullptr);
  }
  MRI_IMAGE *flt = mri_new(nx * U, ny * U, MRI_float);
  dup_separable(U, nx, ny, mri_float_ptr(fim), mri_float_ptr(flt), dup_line);
  if (fim != im) mri_free(fim);

  MRI_IMAGE *out = flt;
  const int64_t nout = (int64_t)nx * U * ny * U;
  float *fp = mri_float_ptr(flt);
  if (im->kind == MRI_byte || im->kind == MRI_short || im->kind == MRI_float) {
    // The 8-point kernel can overshoot near an edge: midway between the fourth and fifth of the
    // samples 0, 0, 0, 100, 100, 100, 100, 100 it gives about 109.8, which is cut back to 100. The
    // limits also keep the casts to byte and short within range.
    const float lo = (float)mri_min(im), hi = (float)mri_max(im);
    if (im->kind == MRI_float) {
      for (int64_t k = 0; k < nout; ++k) fp[k] = limit(fp[k], lo, hi);
    } else {
      out = mri_new(nx * U, ny * U, im->kind);
      if (im->kind == MRI_byte) {
        uint8_t *bp = mri_byte_ptr(out);
        for (int64_t k = 0; k < nout; ++k) bp[k] = (uint8_t)limit(fp[k], lo, hi);
      } else {
        int16_t *sp = mri_short_ptr(out);
        for (int64_t k = 0; k < nout; ++k) sp[k] = (int16_t)limit(fp[k], lo, hi);
      }
      mri_free(flt);
    }
  }
  mri_copy_aux(out, im);
  RETURN(out);
}
