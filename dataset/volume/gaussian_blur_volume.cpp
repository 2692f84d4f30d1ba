#include "dataset/volume/gaussian_blur_volume.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "dataset/add_bricks.h"
#include "dataset/series/fft.h"
#include "dataset/volume/gaussian_blur_fir.h"
#include "image/mri_image.h"
#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Longest padded line an FFT pass accepts; a sigma that needs more is refused.
constexpr double kMaxFftLength = 1 << 24;

bool g_reported = false;  // the information line has been printed

enum class Mode { byte_direct, short_direct, float_work, complex_work };

template <class T>
bool take(std::vector<T> &v, size_t n) {
  try {
    v.resize(n);
  } catch (const std::bad_alloc &) {
    ERROR_message("EDIT_blur_volume_3d: cannot allocate %zu values of work space; brick left unblurred", n);
    return false;
  }
  return true;
}

// Half-width ceil(fac*s/d), computed in double and kept within int range.
int half_width(double fac, float s, float d) {
  const double m = std::ceil(fac * (double)s / (double)d);
  if (!(m < 1.0e9)) return 1000000000;
  return (int)m;
}

// Value stored back into an integer brick by an FFT pass: truncated toward
// zero and saturated to [lo, hi].
inline float saturate_truncate(float v, float lo, float hi) {
  if (!(v > lo)) return lo;
  if (v >= hi) return hi;
  return std::trunc(v);
}

struct FftPass {
  int nx, ny, nz;
  Mode mode;
  void *brick;  // the values being blurred (the float copy for a converted brick)
  std::vector<complex> *line;
  std::vector<float> *tf;

  float get(int64_t q) const {
    switch (mode) {
      case Mode::byte_direct: return static_cast<const uint8_t *>(brick)[q];
      case Mode::short_direct: return static_cast<const int16_t *>(brick)[q];
      default: return static_cast<const float *>(brick)[q];
    }
  }
  void put(int64_t q, float v) const {
    switch (mode) {
      case Mode::byte_direct: static_cast<uint8_t *>(brick)[q] = (uint8_t)saturate_truncate(v, 0.0f, 255.0f); break;
      case Mode::short_direct:
        static_cast<int16_t *>(brick)[q] = (int16_t)saturate_truncate(v, -32768.0f, 32767.0f);
        break;
      default: static_cast<float *>(brick)[q] = v; break;
    }
  }

  // Filters the lines of length n with the given stride starting at a and,
  // when b >= 0, at b (b's values in the imaginary parts).
  bool filter(int n, int N, int64_t stride, int64_t a, int64_t b) const {
    complex *x = line->data();
    const float *T = tf->data();
    if (mode == Mode::complex_work) {
      const complex *c = static_cast<const complex *>(brick);
      for (int p = 0; p < n; p++) x[p] = c[a + p * stride];
    } else {
      for (int p = 0; p < n; p++) {
        x[p].r = get(a + p * stride);
        x[p].i = (b >= 0) ? get(b + p * stride) : 0.0f;
      }
    }
    for (int p = n; p < N; p++) x[p].r = x[p].i = 0.0f;
    if (csfft(-1, N, x) != 0) return false;
    for (int p = 0; p < N; p++) {
      x[p].r *= T[p];
      x[p].i *= T[p];
    }
    if (csfft(+1, N, x) != 0) return false;
    if (mode == Mode::complex_work) {
      complex *c = static_cast<complex *>(brick);
      for (int p = 0; p < n; p++) c[a + p * stride] = x[p];
    } else {
      for (int p = 0; p < n; p++) put(a + p * stride, x[p].r);
      if (b >= 0)
        for (int p = 0; p < n; p++) put(b + p * stride, x[p].i);
    }
    return true;
  }

  // One FFT pass along axis ax (0 x, 1 y, 2 z) with padded length N.
  bool run(int ax, float s, float d, int N) const {
    float *T = tf->data();
    T[0] = 1.0f / N;
    const float dk = (float)(2.0 * M_PI / (double)(d * (float)N));
    const float q = s * s * (-0.5f);
    for (int i = 1; i <= N / 2; i++) {
      const float k = i * dk;
      T[i] = T[N - i] = (float)(std::exp((double)(q * k * k)) * (double)T[0]);
    }
    const int64_t nxy = (int64_t)nx * ny;
    const bool pairs = (mode != Mode::complex_work);
    // Lines: the line index runs over `across` (the one paired) and `outer`.
    int n, across, outer;
    int64_t stride, step_across, step_outer;
    if (ax == 0) {
      n = nx;
      stride = 1;
      across = ny;
      step_across = nx;
      outer = nz;
      step_outer = nxy;
    } else if (ax == 1) {
      n = ny;
      stride = nx;
      across = nx;
      step_across = 1;
      outer = nz;
      step_outer = nxy;
    } else {
      n = nz;
      stride = nxy;
      across = nx;
      step_across = 1;
      outer = ny;
      step_outer = nx;
    }
    for (int o = 0; o < outer; o++) {
      for (int c = 0; c < across; c += pairs ? 2 : 1) {
        const int64_t a = o * step_outer + c * step_across;
        const int64_t b = (pairs && c + 1 < across) ? a + step_across : -1;
        if (!filter(n, N, stride, a, b)) {
          ERROR_message("EDIT_blur_volume_3d: FFT of length %d failed; brick only partly blurred", N);
          return false;
        }
      }
    }
    return true;
  }
};

}  // namespace

int EDIT_blur_volume_3d(int nx, int ny, int nz, float dx, float dy, float dz, int ftype, void *vfim, float sx, float sy,
                        float sz) {
  ENTRY("EDIT_blur_volume_3d");
  double fac = ORNU_numenv("ORNU_BLUR_FIRFAC");
  if (!(fac > 0.0) || !std::isfinite(fac)) fac = 2.5;
  if (vfim == nullptr) return 1;
  if (!(sx > 0.0f) && !(sy > 0.0f) && !(sz > 0.0f)) return 1;
  if (ftype != MRI_byte && ftype != MRI_short && ftype != MRI_float && ftype != MRI_complex) return 1;
  // Added refusals, each with a message (the brick left as it was, or only partly blurred after a
  // failed FFT): bad sizes, non-finite sigmas, spacings or voxels, a sigma too wide for its axis, or a
  // failed work-space allocation would otherwise spread NaN, index past the brick or fail unseen.
  if (!blur_check_dimensions("EDIT_blur_volume_3d", nx, ny, nz)) return 0;
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz) || !std::isfinite(dx) || !std::isfinite(dy) ||
      !std::isfinite(dz)) {
    ERROR_message("EDIT_blur_volume_3d: sigmas (%g, %g, %g) and spacings (%g, %g, %g) must be finite numbers", sx, sy,
                  sz, dx, dy, dz);
    return 0;
  }
  const float ddx = (dx > 0.0f) ? dx : 1.0f;
  const float ddy = (dy > 0.0f) ? dy : ddx;
  const float ddz = (dz > 0.0f) ? dz : ddx;
  const int nxyz = nx * ny * nz;
  const int fir_on = EDIT_blur_fir_allowed();
  const int len[3] = {nx, ny, nz};
  const float sig[3] = {sx, sy, sz}, del[3] = {ddx, ddy, ddz};
  int mw[3] = {0, 0, 0};
  for (int ax = 0; ax < 3; ax++) mw[ax] = half_width(fac, sig[ax], del[ax]);

  if (fir_on && !g_reported) {
    INFO_message("edt_blur: sigx %g, dx %g, fwhm %g, sfac %g, firx %d\n", (double)sx, (double)ddx, (double)sx / 0.4246609,
                 fac, mw[0]);
    g_reported = true;
  }

  // Working mode and whether the input range is taken.
  Mode mode;
  bool take_range = true, converted = false;
  if (ftype == MRI_float) {
    mode = Mode::float_work;
    if (fir_on && mw[0] <= FIR_BLUR_MAX_HALFWIDTH && mw[1] <= FIR_BLUR_MAX_HALFWIDTH && mw[2] <= FIR_BLUR_MAX_HALFWIDTH)
      take_range = false;
  } else if (ftype == MRI_complex) {
    mode = Mode::complex_work;
    take_range = false;
  } else if (fir_on && !ORNU_yesenv("ORNU_BLUR_INTS_AS_OLD")) {
    mode = Mode::float_work;
    converted = true;
  } else {
    mode = (ftype == MRI_byte) ? Mode::byte_direct : Mode::short_direct;
  }

  // Non-finite voxels would spread over whole lines and defeat the clip.
  if (ftype == MRI_float || ftype == MRI_complex) {
    const float *f = static_cast<const float *>(vfim);
    const int64_t nf = (ftype == MRI_complex) ? 2 * (int64_t)nxyz : nxyz;
    for (int64_t q = 0; q < nf; q++) {
      if (!std::isfinite(f[q])) {
        ERROR_message("EDIT_blur_volume_3d: voxel %lld is not a finite number; brick left unblurred",
                      (long long)((ftype == MRI_complex) ? q / 2 : q));
        return 0;
      }
    }
  }

  // Plan every axis first, so that all memory is had before anything changes.
  enum class How { skip, fir, fft };
  How how[3];
  int mfir[3] = {0, 0, 0}, nfft[3] = {0, 0, 0}, nmax = 0;
  for (int ax = 0; ax < 3; ax++) {
    const int n = len[ax];
    const float s = sig[ax], d = del[ax];
    if (n < 2 || !(s > 0.0f)) {
      how[ax] = How::skip;
      continue;
    }
    int m = mw[ax];
    if (mode == Mode::float_work && fir_on && m <= FIR_BLUR_MAX_HALFWIDTH && std::isfinite(d / s)) {
      how[ax] = How::fir;
      if (m < 1) m = 1;
      if (m >= n) m = n / 2;  // a kernel wider than the axis is cut to half its length
      mfir[ax] = m;
      continue;
    }
    how[ax] = How::fft;
    const double want = (double)n + std::trunc(3.0 * (double)s / (double)d);
    if (!(want <= kMaxFftLength)) {
      ERROR_message(
          "EDIT_blur_volume_3d: sigma %g (spacing %g) is too wide for an axis of %d voxels "
          "(FWHM %g); brick left unblurred",
          (double)s, (double)d, n, (double)s / 0.4246609);
      return 0;
    }
    nfft[ax] = csfft_next_even_length((int)want);
    if (nfft[ax] < n) {
      ERROR_message("EDIT_blur_volume_3d: no FFT length for an axis of %d voxels; brick left unblurred", n);
      return 0;
    }
    if (nfft[ax] > nmax) nmax = nfft[ax];
  }
  std::vector<complex> line;
  std::vector<float> tf, copy;
  if (nmax > 0 && (!take(line, (size_t)nmax) || !take(tf, (size_t)nmax))) return 0;
  if (converted && !take(copy, (size_t)nxyz)) return 0;

  // Input range (and the float copy of an integer brick).
  float vmin = 0.0f, vmax = 0.0f;
  if (take_range) {
    auto value = [&](int q) -> float {
      return (ftype == MRI_byte)    ? (float)static_cast<const uint8_t *>(vfim)[q]
             : (ftype == MRI_short) ? (float)static_cast<const int16_t *>(vfim)[q]
                                    : static_cast<const float *>(vfim)[q];
    };
    vmin = vmax = value(0);
    if (converted) copy[0] = vmin;
    for (int q = 1; q < nxyz; q++) {
      const float v = value(q);
      if (converted) copy[q] = v;
      if (v < vmin)
        vmin = v;
      else if (v > vmax)
        vmax = v;
    }
  }
  void *work = converted ? static_cast<void *>(copy.data()) : vfim;
  float *fwork = static_cast<float *>(work);

  static const char *const kSkip[3] = {"skipping x blur", "skip y blur", "skip z blur"};
  static const char *const kFir[3] = {"start x FIR", "start y FIR", "start z FIR"};
  static const char *const kFft[3] = {"start x FFTs", "start y FFTs", "start z FFTs"};
  const FftPass pass{nx, ny, nz, mode, work, &line, &tf};
  bool any_fft = false;
  std::vector<float> wt;
  for (int ax = 0; ax < 3; ax++) {
    const float s = sig[ax], d = del[ax];
    if (how[ax] == How::skip) {
      STATUS(kSkip[ax]);
    } else if (how[ax] == How::fir) {
      STATUS(kFir[ax]);
      const int m = mfir[ax];
      if (!take(wt, (size_t)m + 1)) return 0;
      fir_blur_weights(m, wt.data(), d / s);
      int ok = (ax == 0)   ? fir_blurx(m, wt.data(), nx, ny, nz, fwork)
               : (ax == 1) ? fir_blury(m, wt.data(), nx, ny, nz, fwork)
                           : fir_blurz(m, wt.data(), nx, ny, nz, fwork);
      if (!ok) return 0;
    } else {
      STATUS(kFft[ax]);
      if (!pass.run(ax, s, d, nfft[ax])) return 0;
      any_fft = true;
    }
  }

  if (take_range && (converted || any_fft)) {
    STATUS("clipping results");
    auto limit = [&](float v) { return v < vmin ? vmin : (v > vmax ? vmax : v); };
    if (ftype == MRI_float) {
      float *f = static_cast<float *>(vfim);
      for (int q = 0; q < nxyz; q++) f[q] = limit(f[q]);
    } else if (ftype == MRI_short) {
      int16_t *b = static_cast<int16_t *>(vfim);
      for (int q = 0; q < nxyz; q++) {
        const float v =
            converted ? (fwork[q] >= 0.0f ? std::trunc(fwork[q] + 0.5f) : std::trunc(fwork[q] - 0.5f)) : (float)b[q];
        b[q] = (int16_t)limit(v);
      }
    } else {
      uint8_t *b = static_cast<uint8_t *>(vfim);
      for (int q = 0; q < nxyz; q++) {
        const float v = converted ? std::trunc(fwork[q] + 0.5f) : (float)b[q];
        b[q] = (uint8_t)limit(v);
      }
    }
  }
  return 1;
}
