#include "dataset/volume/gaussian_blur_fir.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "runtime/environ.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Resizes v to n floats; false after an error message when memory runs out.
bool take_floats(std::vector<float> &v, size_t n, const char *who) {
  try {
    v.assign(n, 0.0f);
  } catch (const std::bad_alloc &) {
    ERROR_message("%s: cannot allocate %zu floats of work space", who, n);
    return false;
  }
  return true;
}

// Index of the sample that stands in for offset idx of a line of n values:
// below 0 it mirrors about the first sample; above n-1 it mirrors about the
// outer face of the last sample (repeat_last) or about the last sample.
inline int mirror_index(int idx, int n, bool repeat_last) {
  if (idx < 0) return -idx;
  if (idx >= n) return repeat_last ? 2 * n - 1 - idx : 2 * n - 2 - idx;
  return idx;
}

// out[i] = wt[0]*c[i] + sum_t wt[t]*(lo_t[i] + hi_t[i]) over count values,
// with the rows of offsets -t and +t given by row(t, sign).  The sum runs
// in order of increasing t for every sample.
template <class RowAt>
void convolve_rows(int m, const float *wt, int count, const float *centre, float *out, RowAt row) {
  const float w0 = wt[0];
  for (int i = 0; i < count; i++) out[i] = w0 * centre[i];
  for (int t = 1; t <= m; t++) {
    const float w = wt[t];
    const float *lo = row(-t), *hi = row(t);
    for (int i = 0; i < count; i++) out[i] += w * (lo[i] + hi[i]);
  }
}

void trace_halfwidth(int m) {
  if (DBG_trace >= 2) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "m=%d", m);
    STATUS(buf);
  }
}

}  // namespace

int blur_check_dimensions(const char *who, int nx, int ny, int nz) {
  if (nx < 1 || ny < 1 || nz < 1) {
    ERROR_message("%s: volume dimensions %d x %d x %d: every axis needs at least one voxel", who, nx, ny, nz);
    return 0;
  }
  if ((int64_t)nx * ny * nz > INT_MAX) {
    ERROR_message("%s: volume of %d x %d x %d voxels is too large (more than %d)", who, nx, ny, nz, INT_MAX);
    return 0;
  }
  return 1;
}

void fir_blur_weights(int m, float *wt, float a) {
  if (wt == nullptr || m < 0 || !(a > 0.0f) || !std::isfinite(a)) return;
  float sum = 0.0f;
  if (ORNU_yesenv("ORNU_BLUR_FIROLD")) {
    wt[0] = 1.0f;
    sum = 1.0f;
    for (int t = 1; t <= m; t++) {
      const float x = t * a;
      wt[t] = (float)std::exp(-0.5 * (double)x * (double)x);
      sum += 2.0f * wt[t];
    }
  } else {
    const double h = (double)a / 22.0;
    for (int t = 0; t <= m; t++) {
      const double x = (double)(t * a);
      double s =
          0.5 * (std::exp(-0.5 * (x - 11.0 * h) * (x - 11.0 * h)) + std::exp(-0.5 * (x + 11.0 * h) * (x + 11.0 * h)));
      for (int j = -10; j <= 10; j++) {
        const double y = x + j * h;
        s += std::exp(-0.5 * y * y);
      }
      wt[t] = (float)s;
      sum = (float)(sum + (t == 0 ? s : 2.0 * s));
    }
  }
  const float r = 1.0f / sum;
  for (int t = 0; t <= m; t++) wt[t] *= r;
}

int fir_blurx(int m, const float *wt, int nx, int ny, int nz, float *vol) {
  ENTRY("fir_blurx");
  if (m < 1 || wt == nullptr || vol == nullptr || m >= nx || ny < 1 || nz < 1) return 1;
  trace_halfwidth(m);
  std::vector<float> line, out;
  if (!take_floats(line, (size_t)nx + 2 * (size_t)m, "fir_blurx") || !take_floats(out, (size_t)nx, "fir_blurx"))
    return 0;
  float *f = line.data() + m;  // f[-m .. nx-1+m]
  for (int64_t r = 0; r < (int64_t)ny * nz; r++) {
    float *row = vol + r * nx;
    for (int i = 0; i < nx; i++) f[i] = row[i];
    for (int t = 1; t <= m; t++) {
      f[-t] = f[t];
      f[nx - 1 + t] = f[nx - t];
    }
    convolve_rows(m, wt, nx, f, out.data(), [f](int off) { return f + off; });
    for (int i = 0; i < nx; i++) row[i] = out[i];
  }
  return 1;
}

int fir_blury(int m, const float *wt, int nx, int ny, int nz, float *vol) {
  ENTRY("fir_blury");
  if (m < 1 || wt == nullptr || vol == nullptr || m >= ny || nx < 1 || nz < 1) return 1;
  trace_halfwidth(m);
  std::vector<float> out;
  if (!take_floats(out, (size_t)nx * ny, "fir_blury")) return 0;
  for (int k = 0; k < nz; k++) {
    float *slice = vol + (int64_t)k * nx * ny;
    for (int j = 0; j < ny; j++) {
      convolve_rows(m, wt, nx, slice + (int64_t)j * nx, out.data() + (int64_t)j * nx,
                    [=](int off) { return slice + (int64_t)mirror_index(j + off, ny, true) * nx; });
    }
    for (int64_t q = 0; q < (int64_t)nx * ny; q++) slice[q] = out[q];
  }
  return 1;
}

int fir_blurz(int m, const float *wt, int nx, int ny, int nz, float *vol) {
  ENTRY("fir_blurz");
  if (m < 1 || wt == nullptr || vol == nullptr || m >= nz || nx < 1 || ny < 1) return 1;
  trace_halfwidth(m);
  std::vector<float> out;
  if (!take_floats(out, (size_t)nx * nz, "fir_blurz")) return 0;
  const int64_t nxy = (int64_t)nx * ny;
  for (int j = 0; j < ny; j++) {
    float *base = vol + (int64_t)j * nx;  // row j of slice 0
    for (int k = 0; k < nz; k++) {
      convolve_rows(m, wt, nx, base + k * nxy, out.data() + (int64_t)k * nx,
                    [=](int off) { return base + mirror_index(k + off, nz, false) * nxy; });
    }
    for (int k = 0; k < nz; k++)
      for (int i = 0; i < nx; i++) base[k * nxy + i] = out[(int64_t)k * nx + i];
  }
  return 1;
}

int FIR_blur_volume_3d(int nx, int ny, int nz, float dx, float dy, float dz, float *vol, float sx, float sy, float sz) {
  ENTRY("FIR_blur_volume_3d");
  double fac = ORNU_numenv("ORNU_BLUR_FIRFAC");
  if (!(fac >= 2.0)) fac = 2.5;  // NaN too; an infinite factor reaches the clamp of the half-width to n/2
  if (vol == nullptr) return 1;
  if (!(sx > 0.0f) && !(sy > 0.0f) && !(sz > 0.0f)) return 1;
  // Bad sizes, non-finite sigmas or spacings, and non-finite voxels are refused with a message: a blur of
  // them would spread NaN to every voxel within the kernel's reach, or run its kernels over no grid.
  if (!blur_check_dimensions("FIR_blur_volume_3d", nx, ny, nz)) return 0;
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz) || !std::isfinite(dx) || !std::isfinite(dy) ||
      !std::isfinite(dz)) {
    ERROR_message("FIR_blur_volume_3d: sigmas (%g, %g, %g) and spacings (%g, %g, %g) must be finite numbers", sx, sy,
                  sz, dx, dy, dz);
    return 0;
  }
  const int64_t nxyz = (int64_t)nx * ny * nz;
  for (int64_t q = 0; q < nxyz; q++) {
    if (!std::isfinite(vol[q])) {
      ERROR_message("FIR_blur_volume_3d: voxel %lld is not a finite number; volume left unblurred", (long long)q);
      return 0;
    }
  }
  const float ddx = (dx > 0.0f) ? dx : 1.0f;
  const float ddy = (dy > 0.0f) ? dy : ddx;
  const float ddz = (dz > 0.0f) ? dz : ddx;
  const int len[3] = {nx, ny, nz};
  const float sig[3] = {sx, sy, sz}, del[3] = {ddx, ddy, ddz};
  std::vector<float> wt;
  for (int ax = 0; ax < 3; ax++) {
    const int n = len[ax];
    const float s = sig[ax], d = del[ax];
    if (n < 2 || !(s > 0.0f)) continue;
    const float a = d / s;
    if (!std::isfinite(a)) continue;  // a kernel narrower than any float: one point
    double md = std::ceil((double)s * fac / (double)d);
    if (md > n / 2) md = n / 2;
    int m = (int)md;
    if (m < 1) m = 1;
    if (!take_floats(wt, (size_t)m + 1, "FIR_blur_volume_3d")) return 0;
    fir_blur_weights(m, wt.data(), a);
    int ok = 1;
    switch (ax) {
      case 0: ok = fir_blurx(m, wt.data(), nx, ny, nz, vol); break;
      case 1: ok = fir_blury(m, wt.data(), nx, ny, nz, vol); break;
      default: ok = fir_blurz(m, wt.data(), nx, ny, nz, vol); break;
    }
    if (!ok) return 0;
  }
  return 1;
}

int FIR_blur_volume_iso(int nx, int ny, int nz, float dx, float dy, float dz, float *vol, float sigma) {
  if (vol == nullptr || !(sigma > 0.0f)) return 1;
  return FIR_blur_volume_3d(nx, ny, nz, dx, dy, dz, vol, sigma, sigma, sigma);
}
