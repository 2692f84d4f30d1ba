/*
 * Resamples a 3D image onto a new grid: a point map turns each output index into a position in the
 * input, and a nearest, linear, cubic or quintic kernel computes the value there. The kernel
 * functions hand over to warp_any, which checks the input and brings the datum kind to float
 * images, and from there to warp_float, which runs the voxel loop. The mask, the outside rule, the
 * chosen kernel and the scale steps sit in one process-wide record. They must be set before the
 * warp that needs them and stay in force until changed.
 */
#include "image/warp3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/mri_complex.h"
#include "image/mri_rgb.h"
#include "image/mri_to_float.h"
#include "image/mri_to_mri.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Process-wide settings of the warps.
struct warp3d_settings {
  // Read by mri_warp3D alone; the functions named after a kernel ignore it.
  int kernel = WARP3D_LINEAR;
  int zero_outside = 1;
  // Borrowed from the mask image, which must stay alive until another mask is set or the mask is
  // cleared.
  const uint8_t *mask = nullptr;
  int64_t mask_count = 0;
  // Input voxels per output voxel on each axis, written by mri_warp3D_to_size and read by
  // warp3D_scale_map. Until the first resize they are 0, which maps any output voxel to input
  // index (0, 0, 0).
  float sx = 0.0f, sy = 0.0f, sz = 0.0f;
};

// The record is built on first use, so a call made during static initialisation also finds it
// ready.
warp3d_settings &settings() {
  static warp3d_settings s;
  return s;
}

// With n = 5, an index of -2 becomes 0 and 7 becomes 4; n must be at least 1.
inline int clampi(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

// The integer part of a coordinate kept well inside the int range; indices
// beyond the grid are clamped to its edges anyway.
inline int floor_index(float x, int n) {
  // Converting a float outside the int range is undefined, so the value is limited first. Eight
  // voxels beyond either end leave room for the widest stencil, which then reads nothing but
  // clamped edge voxels. The caller must have ruled out NaN, which passes both comparisons.
  const float lim = static_cast<float>(n) + 8.0f;
  if (x < -8.0f) x = -8.0f;
  if (x > lim) x = lim;
  return static_cast<int>(std::floor(x));
}

// Input grid and the voxel reader of the kernels.
struct grid {
  // Points into the input image and does not own it; nxy is the distance between two slices.
  const float *v;
  int nx, ny, nz, nxy;
  // Clamping each axis by itself continues the edge values outwards, so the kernels need no edge
  // cases. The products are 64-bit to keep large grids from overflowing int.
  float at(int i, int j, int k) const {
    return v[clampi(i, nx) + static_cast<int64_t>(clampi(j, ny)) * nx + static_cast<int64_t>(clampi(k, nz)) * nxy];
  }
};

float sample_nearest(const grid &g, float x, float y, float z) {
  // In the default rounding mode nearbyint sends ties to the even neighbour: 0.5 goes to 0 and 1.5
  // to 2. In a grid of four voxels 3.5 goes to 4, which the reader clamps to voxel 3.
  const int i = static_cast<int>(std::nearbyint(std::clamp(x, -8.0f, static_cast<float>(g.nx) + 8.0f)));
  const int j = static_cast<int>(std::nearbyint(std::clamp(y, -8.0f, static_cast<float>(g.ny) + 8.0f)));
  const int k = static_cast<int>(std::nearbyint(std::clamp(z, -8.0f, static_cast<float>(g.nz) + 8.0f)));
  return g.at(i, j, k);
}

// Blends along x, then y, then z. At x = 2.25, voxel 2 gets the weight 0.75 and voxel 3 gets 0.25.
// On the last voxel the upper neighbour is clamped to the same voxel, so the value simply repeats.
float sample_linear(const grid &g, float x, float y, float z) {
  const int ip = floor_index(x, g.nx), jp = floor_index(y, g.ny), kp = floor_index(z, g.nz);
  const float fx = x - static_cast<float>(ip), fy = y - static_cast<float>(jp), fz = z - static_cast<float>(kp);
  const float gx = 1.0f - fx, gy = 1.0f - fy;
  float plane[2];
  for (int c = 0; c < 2; ++c) {
    const float r0 = g.at(ip, jp, kp + c) * gx + g.at(ip + 1, jp, kp + c) * fx;
    const float r1 = g.at(ip, jp + 1, kp + c) * gx + g.at(ip + 1, jp + 1, kp + c) * fx;
    plane[c] = r0 * gy + r1 * fy;
  }
  const double gz = 1.0 - static_cast<double>(fz);
  return static_cast<float>(plane[0] * gz + static_cast<double>(plane[1] * fz));
}

// Six times the cubic Lagrange weights through the nodes -1, 0, 1, 2.
void cubic_weights(float f, float w[4]) {
  // The factor 6 is left in to save divisions; sample_cubic removes it. At f = 0.5 the weights are
  // -0.375, 3.375, 3.375 and -0.375, which sum to 6.
  w[0] = -f * (f - 1.0f) * (f - 2.0f);
  w[1] = 3.0f * (f + 1.0f) * (f - 1.0f) * (f - 2.0f);
  w[2] = -3.0f * f * (f + 1.0f) * (f - 2.0f);
  w[3] = f * (f + 1.0f) * (f - 1.0f);
}

float sample_cubic(const grid &g, float x, float y, float z) {
  const int ip = floor_index(x, g.nx), jp = floor_index(y, g.ny), kp = floor_index(z, g.nz);
  float wx[4], wy[4], wz[4];
  cubic_weights(x - static_cast<float>(ip), wx);
  cubic_weights(y - static_cast<float>(jp), wy);
  cubic_weights(z - static_cast<float>(kp), wz);
  float total = 0.0f;
  for (int c = 0; c < 4; ++c) {
    float plane = 0.0f;
    for (int b = 0; b < 4; ++b) {
      float row = 0.0f;
      // Entry a of the weights belongs to node a - 1, hence the stencil from ip - 1 to ip + 2.
      // Changing this offset without the weights would shift the image.
      for (int a = 0; a < 4; ++a) row += wx[a] * g.at(ip - 1 + a, jp - 1 + b, kp - 1 + c);
      plane += wy[b] * row;
    }
    total += wz[c] * plane;
  }
  // The constant is 1/216: each of the three axes contributed a factor of 6.
  return static_cast<float>(static_cast<double>(total) * 0.00462962963);
}

// The quintic Lagrange weights through the nodes -2 .. 3.
void quintic_weights(float f, float w[6]) {
  const float f2 = f * f;
  const double d = f, d2 = f2;
  // These weights carry their own divisors, so they sum to 1 and sample_quintic needs no final
  // scaling. At f = 0 the factor d removes all but w[2], which is -4 * -1 * 3 / 12 = 1. The
  // products are formed in double to limit rounding.
  w[0] = static_cast<float>(d * (d2 - 1.0) * (2.0 - d) * (d - 3.0) * 0.008333333);
  w[1] = static_cast<float>(d * (d - 1.0) * (d2 - 4.0) * (d - 3.0) * 0.041666667);
  w[2] = static_cast<float>((d2 - 4.0) * (d2 - 1.0) * (3.0 - d) * 0.083333333);
  w[3] = static_cast<float>(d * (d + 1.0) * (d2 - 4.0) * (d - 3.0) * 0.083333333);
  w[4] = static_cast<float>(d * (d + 2.0) * (d2 - 1.0) * (3.0 - d) * 0.041666667);
  w[5] = static_cast<float>(d * (d2 - 1.0) * (d2 - 4.0) * 0.008333333);
}

float sample_quintic(const grid &g, float x, float y, float z) {
  const int ip = floor_index(x, g.nx), jp = floor_index(y, g.ny), kp = floor_index(z, g.nz);
  float wx[6], wy[6], wz[6];
  quintic_weights(x - static_cast<float>(ip), wx);
  quintic_weights(y - static_cast<float>(jp), wy);
  quintic_weights(z - static_cast<float>(kp), wz);
  float total = 0.0f;
  for (int c = 0; c < 6; ++c) {
    float plane = 0.0f;
    for (int b = 0; b < 6; ++b) {
      float row = 0.0f;
      // Six nodes per axis, from ip - 2 to ip + 3, in the order of the weights.
      for (int a = 0; a < 6; ++a) row += wx[a] * g.at(ip - 2 + a, jp - 2 + b, kp - 2 + c);
      plane += wy[b] * row;
    }
    total += wz[c] * plane;
  }
  return total;
}

// The common frame for a float image: output creation, the mask, the map
// call, the zero-outside test and the range clip of cubic and quintic.
MRI_IMAGE *warp_float(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map, int kernel) {
  // The input must be a float image. The result is a new image that the caller frees, and null
  // means that nothing was produced.
  const float *v = mri_float_ptr(im);
  if (v == nullptr) return nullptr;
  const warp3d_settings &s = settings();
  const int64_t nout = static_cast<int64_t>(nxout) * nyout * nzout;
  // A mask smaller than the output would be read past its end: refused.
  if (s.mask != nullptr && s.mask_count < nout) {
    ERROR_message("mri_warp3D: output mask holds %lld voxels, the output %lld", static_cast<long long>(s.mask_count),
                  static_cast<long long>(nout));
    return nullptr;
  }
  const grid g{v, im->nx, im->ny, im->nz, im->nx * im->ny};
  const bool clip = kernel == WARP3D_CUBIC || kernel == WARP3D_QUINTIC;
  float bot = 0.0f, top = 0.0f;
  if (clip) {
    // The side weights of cubic and quintic are negative, so a sharp edge can overshoot. The
    // input's own smallest and largest values become the bounds for the clip; the image must hold
    // at least one voxel.
    bot = top = v[0];
    for (int64_t q = 1; q < im->nvox; ++q) {
      bot = std::min(bot, v[q]);
      top = std::max(top, v[q]);
    }
  }
  // Voxel centres sit on whole indices, so the volume reaches half a voxel past the first and last
  // centre. With nx = 4 it runs from -0.5 to 3.5, both faces included.
  const float xlo = -0.5f, xhi = static_cast<float>(im->nx) - 0.5f;
  const float ylo = -0.5f, yhi = static_cast<float>(im->ny) - 0.5f;
  const float zlo = -0.5f, zhi = static_cast<float>(im->nz) - 0.5f;
  MRI_IMAGE *out = mri_new_3D(nxout, nyout, nzout, MRI_float);
  float *o = mri_float_ptr(out);
  int64_t q = 0;
  for (int k = 0; k < nzout; ++k) {
    for (int j = 0; j < nyout; ++j) {
      // q advances in the loop header together with i, so the continue statements below cannot put
      // it out of step with the output.
      for (int i = 0; i < nxout; ++i, ++q) {
        // Tested before the map is called, so a masked voxel costs no map call and keeps its
        // initial 0.
        if (s.mask != nullptr && s.mask[q] == 0) continue;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        map(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k), &x, &y, &z);
        // Must come before the range test: comparisons with NaN are false, so a NaN position would
        // count as inside and reach the int conversions.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;  // nowhere: 0
        if (s.zero_outside && (x < xlo || x > xhi || y < ylo || y > yhi || z < zlo || z > zhi)) continue;
        float val;
        switch (kernel) {
          case WARP3D_NEAREST: val = sample_nearest(g, x, y, z); break;
          case WARP3D_LINEAR: val = sample_linear(g, x, y, z); break;
          case WARP3D_QUINTIC: val = sample_quintic(g, x, y, z); break;
          default: val = sample_cubic(g, x, y, z); break;
        }
        if (clip) val = std::clamp(val, bot, top);
        o[q] = val;
      }
    }
  }
  return out;
}

// Number of non-finite values of a float, double or complex image.
int64_t nonfinite_count(MRI_IMAGE *im) {
  // Other kinds fall through with a count of 0.
  int64_t bad = 0;
  if (im->kind == MRI_float) {
    const float *v = mri_float_ptr(im);
    for (int64_t q = 0; q < im->nvox; ++q) bad += !std::isfinite(v[q]);
  } else if (im->kind == MRI_double) {
    const double *v = mri_double_ptr(im);
    for (int64_t q = 0; q < im->nvox; ++q) bad += !std::isfinite(v[q]);
  } else if (im->kind == MRI_complex) {
    const complex *v = mri_complex_ptr(im);
    for (int64_t q = 0; q < im->nvox; ++q) bad += !(std::isfinite(v[q].r) && std::isfinite(v[q].i));
  }
  return bad;
}

// The kernel for any datum kind: float directly, complex and rgb part by
// part, other kinds through float and back.
MRI_IMAGE *warp_any(const char *name, MRI_IMAGE *im, int nxnew, int nynew, int nznew, warp3D_point_map map,
                    int kernel) {
  // A missing image or map is refused without a message, unlike the failures below.
  if (im == nullptr || map == nullptr) return nullptr;
  if (mri_data_pointer(im) == nullptr) {
    ERROR_message("%s: image has no pixel data", name);
    return nullptr;
  }
  // Sizes are settled axis by axis, so a caller can give one and leave the others at 0 to keep the
  // input's.
  const int nxout = nxnew >= 1 ? nxnew : im->nx;
  const int nyout = nynew >= 1 ? nynew : im->ny;
  const int nzout = nznew >= 1 ? nznew : im->nz;
  if (static_cast<int64_t>(nxout) * nyout * nzout > MRI_MAX_NVOX) {
    ERROR_message("%s: output of %d x %d x %d voxels is too large", name, nxout, nyout, nzout);
    return nullptr;
  }
  // A NaN or infinity would spread through every kernel and leave the range
  // clip of cubic and quintic without bounds: such an input is refused.
  const int64_t bad = nonfinite_count(im);
  if (bad > 0) {
    ERROR_message("%s: input image holds %lld non-finite values", name, static_cast<long long>(bad));
    return nullptr;
  }
  switch (im->kind) {
    case MRI_float: return warp_float(im, nxout, nyout, nzout, map, kernel);
    case MRI_complex: {
      MRI_IMARR *parts = mri_complex_to_pair(im);
      if (parts == nullptr) return nullptr;
      MRI_IMAGE *re = warp_float(IMARR_SUBIM(parts, 0), nxout, nyout, nzout, map, kernel);
      // The second part is not warped when the first has failed, since the result would be dropped
      // anyway.
      MRI_IMAGE *ii = re != nullptr ? warp_float(IMARR_SUBIM(parts, 1), nxout, nyout, nzout, map, kernel) : nullptr;
      // The split parts are no longer needed once both warps are done; the warped images are
      // separate and are freed after joining.
      DESTROY_IMARR(parts);
      MRI_IMAGE *out = (re != nullptr && ii != nullptr) ? mri_pair_to_complex(re, ii) : nullptr;
      mri_free(re);
      mri_free(ii);
      return out;
    }
    case MRI_rgb: {
      MRI_IMARR *parts = mri_rgb_to_3float(im);
      if (parts == nullptr) return nullptr;
      MRI_IMAGE *w[3] = {nullptr, nullptr, nullptr};
      bool ok = true;
      // Stops at the first channel that fails; the remaining entries of w stay null.
      for (int c = 0; c < 3 && ok; ++c) {
        w[c] = warp_float(IMARR_SUBIM(parts, c), nxout, nyout, nzout, map, kernel);
        ok = w[c] != nullptr;
      }
      DESTROY_IMARR(parts);
      MRI_IMAGE *out = ok ? mri_3to_rgb(w[0], w[1], w[2]) : nullptr;
      for (MRI_IMAGE *p : w) mri_free(p);
      return out;
    }
    default: {
      // Values go through single precision, so a double or a large integer keeps about seven
      // significant digits even under the identity map.
      MRI_IMAGE *f = mri_to_float(im);
      if (f == nullptr) return nullptr;
      MRI_IMAGE *wf = warp_float(f, nxout, nyout, nzout, map, kernel);
      mri_free(f);
      if (wf == nullptr) return nullptr;
      MRI_IMAGE *out = mri_to_mri(im->kind, wf);
      // When the way back to the input's kind fails, the float result is returned instead of
      // nothing. A caller that relies on the datum kind must check it.
      if (out == nullptr) return wf;
      mri_free(wf);
      return out;
    }
  }
}

}  // namespace

// The code is stored without a check; mri_warp3D treats an unknown one as cubic.
void mri_warp3D_set_kernel(int code) { settings().kernel = code; }
int mri_warp3D_get_kernel(void) { return settings().kernel; }

// Null, a mask of another kind or one without data clears the setting. The size is not compared
// here but at each warp, because the output size is unknown until then.
void mri_warp3D_set_output_mask(MRI_IMAGE *mask) {
  warp3d_settings &s = settings();
  if (mask != nullptr && mask->kind == MRI_byte && mri_data_pointer(mask) != nullptr) {
    s.mask = mri_byte_ptr(mask);
    s.mask_count = mask->nvox;
  } else {
    s.mask = nullptr;
    s.mask_count = 0;
  }
}

void mri_warp3D_set_zero_outside(int flag) { settings().zero_outside = flag != 0; }

// The kernel is fixed by the function and the stored choice is left alone; the mask and the
// outside rule still apply.
MRI_IMAGE *mri_warp3D_NN(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map) {
  ENTRY("mri_warp3D_NN");
  RETURN(warp_any("mri_warp3D_NN", im, nxout, nyout, nzout, map, WARP3D_NEAREST));
}

MRI_IMAGE *mri_warp3D_linear(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map) {
  ENTRY("mri_warp3D_linear");
  RETURN(warp_any("mri_warp3D_linear", im, nxout, nyout, nzout, map, WARP3D_LINEAR));
}

MRI_IMAGE *mri_warp3D_cubic(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map) {
  ENTRY("mri_warp3D_cubic");
  RETURN(warp_any("mri_warp3D_cubic", im, nxout, nyout, nzout, map, WARP3D_CUBIC));
}

MRI_IMAGE *mri_warp3D_quintic(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map) {
  ENTRY("mri_warp3D_quintic");
  RETURN(warp_any("mri_warp3D_quintic", im, nxout, nyout, nzout, map, WARP3D_QUINTIC));
}

// Goes through the named functions, so messages carry the name of the kernel that actually ran.
MRI_IMAGE *mri_warp3D(MRI_IMAGE *im, int nxout, int nyout, int nzout, warp3D_point_map map) {
  switch (settings().kernel) {
    case WARP3D_NEAREST: return mri_warp3D_NN(im, nxout, nyout, nzout, map);
    case WARP3D_LINEAR: return mri_warp3D_linear(im, nxout, nyout, nzout, map);
    case WARP3D_QUINTIC: return mri_warp3D_quintic(im, nxout, nyout, nzout, map);
    default: return mri_warp3D_cubic(im, nxout, nyout, nzout, map);
  }
}

// Index 0 maps to index 0, with no half-voxel offset. For 64 voxels stretched to 128, the last
// index 127 maps to 63.5, exactly on the upper face and so still inside.
void warp3D_scale_map(float a, float b, float c, float *x, float *y, float *z) {
  const warp3d_settings &s = settings();
  *x = a * s.sx;
  *y = b * s.sy;
  *z = c * s.sz;
}

MRI_IMAGE *mri_warp3D_to_size(MRI_IMAGE *im, int nxnew, int nynew, int nznew) {
  ENTRY("mri_warp3D_to_size");
  // With no size given there is no step to derive the others from.
  if (im == nullptr || (nxnew < 1 && nynew < 1 && nznew < 1)) RETURN(nullptr);
  float st[3] = {0.0f, 0.0f, 0.0f};
  int nn[3] = {nxnew, nynew, nznew};
  const int nin[3] = {im->nx, im->ny, im->nz};
  // The steps of the given axes must be known before the next loop, which looks at the other two
  // axes.
  for (int a = 0; a < 3; ++a)
    if (nn[a] >= 1) st[a] = static_cast<float>(nin[a]) / static_cast<float>(nn[a]);
  for (int a = 0; a < 3; ++a) {
    if (nn[a] >= 1) continue;
    // Takes the coarser of the other two steps. A 64 x 64 x 32 input with sizes 32, 16 and 0 has
    // steps 2 and 4, so z uses 4 and gets 8 voxels. An axis not yet derived still has step 0 and
    // loses the comparison, so one given size is enough.
    st[a] = std::max(st[(a + 1) % 3], st[(a + 2) % 3]);
    nn[a] = static_cast<int>(std::nearbyint(static_cast<float>(nin[a]) / st[a]));  // below 1: the input's size
  }
  // Stored before the warp because warp3D_scale_map reads them there. They stay in force
  // afterwards for mri_warp3D_repeat_scale.
  warp3d_settings &s = settings();
  s.sx = st[0];
  s.sy = st[1];
  s.sz = st[2];
  RETURN(mri_warp3D(im, nn[0], nn[1], nn[2], warp3D_scale_map));
}

MRI_IMAGE *mri_warp3D_repeat_scale(MRI_IMAGE *im) {
  ENTRY("mri_warp3D_repeat_scale");
  if (im == nullptr) RETURN(nullptr);
  // Uses the steps of the last resize but keeps the input's size as the output size, so the result
  // shows the image at that scale on an unchanged grid.
  RETURN(mri_warp3D(im, im->nx, im->ny, im->nz, warp3D_scale_map));
}
