/*
 * Resamples a 2-D image by walking the output grid and finding, for each output pixel, the input
 * position it shows. A coordinate function gives that position, and a bilinear or bicubic sampler
 * reads the float plane around it. Other kinds are converted to float first, and the cubic path
 * turns byte, short and rgb results back. Resizing and rotation store their terms in file-level
 * variables before the warp starts, because a coordinate function has no context argument. The
 * nearest-neighbour routines bypass all this and copy pixel bytes directly.
 */
#include "image/mri_warp2D.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/mri_rgb.h"
#include "image/mri_to_float.h"
#include "image/mri_to_mri.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Steps of mri_resize and terms of the rotations, read by the coordinate
// functions below.
float resize_sx = 1.0f, resize_sy = 1.0f;
// The starting values describe the identity map. rotation_terms rewrites all four before a
// rotation samples anything.
float rot_cos = 1.0f, rot_sin = 0.0f, rot_xshift = 0.0f, rot_yshift = 0.0f;

void resize_coord_map(float i, float j, float *x, float *y) {
  *x = resize_sx * i;
  *y = resize_sy * j;
}

void rotscale_coord_map(float i, float j, float *x, float *y) {
  *x = rot_cos * i + rot_sin * j + rot_xshift;
  *y = rot_cos * j - rot_sin * i + rot_yshift;
}


// Reads the float plane with zero outside its borders.
struct float_plane {
  // Borrowed from the float image, which must stay allocated until the warp has finished.
  const float *p;
  int nx, ny;
  float at(int i, int j) const {
    // The bounds test comes before the index is formed, so samplers may ask for neighbours beyond
    // the border without checks of their own.
    return (i < 0 || j < 0 || i >= nx || j >= ny) ? 0.0f : p[(size_t)j * nx + i];
  }
};

// Splits an input position into its integer cell and fraction; false for a
// position so far off (or not finite) that every neighbour lies outside.
bool split_position(float x, float y, int &ix, int &jy, float &fx, float &fy) {
  // The comparisons are negated so that a NaN, for which they are false, is rejected too. The
  // limit also keeps the casts below, and the neighbour indices up to ix + 2, within int range.
  if (!(std::fabs(x) < 1.0e9f) || !(std::fabs(y) < 1.0e9f)) return false;
  // Floor rather than a plain cast keeps the fraction in 0..1 for negative positions: -0.25 gives
  // cell -1 and fraction 0.75, while a cast would give cell 0 and fraction -0.25.
  const float flx = std::floor(x), fly = std::floor(y);
  ix = (int)flx;
  jy = (int)fly;
  fx = x - (float)ix;
  fy = y - (float)jy;
  return true;
}

inline float bilinear(const float_plane &in, float x, float y) {
  int ix, jy;
  float fx, fy;
  if (!split_position(x, y, ix, jy, fx, fy)) return 0.0f;
  // The four weights sum to 1. With fx = 0.25 and fy = 0 the result is 0.75 of the left pixel plus
  // 0.25 of the right one. Next to a border the missing neighbours are zero, so values fade out
  // there.
  return (1.0f - fx) * (1.0f - fy) * in.at(ix, jy) + fx * (1.0f - fy) * in.at(ix + 1, jy) +
         (1.0f - fx) * fy * in.at(ix, jy + 1) + fx * fy * in.at(ix + 1, jy + 1);
}

// Six times the cubic Lagrange weights for the nodes -1, 0, 1, 2.
inline void cubic_weights(float t, float w[4]) {
  // At t = 0 the weights are 0, 6, 0, 0, which returns the node itself. At t = 0.5 they are
  // -0.375, 3.375, 3.375, -0.375, again summing to 6; the negative outer weights are what lets a
  // result overshoot.
  w[0] = -t * (t - 1.0f) * (t - 2.0f);
  w[1] = 3.0f * (t + 1.0f) * (t - 1.0f) * (t - 2.0f);
  w[2] = -3.0f * t * (t + 1.0f) * (t - 2.0f);
  w[3] = t * (t + 1.0f) * (t - 1.0f);
}

inline float bicubic(const float_plane &in, float x, float y) {
  int ix, jy;
  float fx, fy;
  if (!split_position(x, y, ix, jy, fx, fy)) return 0.0f;
  float wx[4], wy[4];
  cubic_weights(fx, wx);
  cubic_weights(fy, wy);
  float rows[4];
  for (int r = 0; r < 4; ++r) {
    double s = 0.0;
    for (int c = 0; c < 4; ++c) s += (double)wx[c] * in.at(ix - 1 + c, jy - 1 + r);
    rows[r] = (float)s;
  }
  // Both passes used weights six times too large, so one division by 6*6 = 36 corrects them
  // together.
  return (wy[0] * rows[0] + wy[1] * rows[1] + wy[2] * rows[2] + wy[3] * rows[3]) / 36.0f;
}

// The source as a float image (itself when float); null without pixels.
MRI_IMAGE *as_float(MRI_IMAGE *im) {
  // The result may be the source itself, so callers free it only when it differs from im.
  if (im == nullptr || mri_data_pointer(im) == nullptr) return nullptr;
  MRI_IMAGE *f = (im->kind == MRI_float) ? im : mri_to_float(im);
  if (f != nullptr && mri_float_ptr(f) == nullptr) {
    if (f != im) mri_free(f);
    return nullptr;
  }
  return f;
}

// Fills a new float image of nxnew by nynew from sample(x, y) at the
// positions of map(i, j).
template <typename Map, typename Sample>
MRI_IMAGE *warp_plane(int nxnew, int nynew, Map map, Sample sample) {
  MRI_IMAGE *out = mri_new(nxnew, nynew, MRI_float);
  float *op = mri_float_ptr(out);
  for (int j = 0; j < nynew; ++j)
    for (int i = 0; i < nxnew; ++i) {
      float x, y;
      // x and y start uninitialised, so the map has to write both.
      map((float)i, (float)j, &x, &y);
      op[(size_t)j * nxnew + i] = sample(x, y);
    }
  return out;
}

void rotation_terms(const MRI_IMAGE *im, float xs, float ys, float angle, float scale, int &nxnew,
                    int &nynew, bool source_size_default) {
  const float c = (float)std::cos((double)angle), n = (float)std::sin((double)angle);
  const double hx = 0.5 * im->nx, hy = 0.5 * im->ny;
  // These terms make output point (hx + xs, hy + ys) sample the input centre (hx, hy) when scale
  // is 1: substituting it in rotscale_coord_map cancels everything but hx and hy.
  rot_xshift = (float)(hx * (1.0 - c) - hy * n - (double)c * xs - (double)n * ys);
  rot_yshift = (float)(hy * (1.0 - c) + hx * n + (double)n * xs - (double)c * ys);
  rot_cos = c;
  rot_sin = n;
  nxnew = nynew = 0;
  if (scale > 0.0f) {
    // Rounds to nearest, with an exact half going down: 5 pixels at scale 1.5 give 7.5 + 0.49, cut
    // to 7.
    nxnew = (int)((double)(scale * (float)im->nx) + 0.49);
    nynew = (int)((double)(scale * (float)im->ny) + 0.49);
    // A larger output needs smaller input steps, hence the division. The shifts keep the undivided
    // terms, so an unshifted centre stays central: at scale 2, output 100 of a 100-pixel side
    // still reads input 50.
    rot_cos = c / scale;
    rot_sin = n / scale;
  }
  // The linear caller passes its sizes straight to warp_plane and needs them filled in here; the
  // cubic caller may leave 0, because mri_warp_cubic substitutes the source size itself.
  if (source_size_default) {
    if (nxnew < 1) nxnew = im->nx;
    if (nynew < 1) nynew = im->ny;
  }
}

}  // namespace

MRI_IMAGE *mri_warp(MRI_IMAGE *im, int nxnew, int nynew, int method, mri_warp_coord_func func) {
  switch (method) {
    case 2: return mri_warp_cubic(im, nxnew, nynew, func);
    case 1: return mri_warp_linear(im, nxnew, nynew, func);
    default:
      ORNU_fatal_stop_at("mri_warp", __LINE__, "mri_warp: illegal wtype %d", method);
  }
}

MRI_IMAGE *mri_warp_linear(MRI_IMAGE *im, int nxnew, int nynew, mri_warp_coord_func func) {
  MRI_IMAGE *fim = as_float(im);
  if (fim == nullptr || func == nullptr) {
    if (fim != im) mri_free(fim);
    return nullptr;
  }
  if (nxnew < 1) nxnew = im->nx;
  if (nynew < 1) nynew = im->ny;
  const float_plane in{mri_float_ptr(fim), fim->nx, fim->ny};
  MRI_IMAGE *out = warp_plane(nxnew, nynew, func, [&in](float x, float y) { return bilinear(in, x, y); });
  if (fim != im) mri_free(fim);
  return out;
}

MRI_IMAGE *mri_warp_cubic(MRI_IMAGE *im, int nxnew, int nynew, mri_warp_coord_func func) {
  if (im == nullptr || func == nullptr || mri_data_pointer(im) == nullptr) return nullptr;
  if (nxnew < 1) nxnew = im->nx;
  if (nynew < 1) nynew = im->ny;

  // Warps a float copy through the branch at the end of this function, then converts back.
  // Limiting to the source's range keeps the values within what the original kind can hold.
  if (im->kind == MRI_byte || im->kind == MRI_short) {
    MRI_IMAGE *fim = mri_to_float(im);
    MRI_IMAGE *wim = mri_warp_cubic(fim, nxnew, nynew, func);
    mri_free(fim);
    MRI_IMAGE *out = (wim != nullptr) ? mri_to_mri(im->kind, wim) : nullptr;
    mri_free(wim);
    return out;
  }
  // The three channels are warped separately, so each is limited to its own range. A failure in
  // one drops the whole result, and the channels that did succeed are still released.
  if (im->kind == MRI_rgb) {
    MRI_IMARR *parts = mri_rgb_to_3float(im);
    if (parts == nullptr) return nullptr;
    MRI_IMAGE *w[3];
    for (int c = 0; c < 3; ++c) w[c] = mri_warp_cubic(IMARR_SUBIM(parts, c), nxnew, nynew, func);
    DESTROY_IMARR(parts);
    MRI_IMAGE *out = (w[0] && w[1] && w[2]) ? mri_3to_rgb(w[0], w[1], w[2]) : nullptr;
    for (MRI_IMAGE *p : w) mri_free(p);
    return out;
  }

  MRI_IMAGE *fim = as_float(im);
  if (fim == nullptr) return nullptr;
  const float *fp = mri_float_ptr(fim);
  // Scans the source for the limits applied to each output value. Between two pixels of 100
  // flanked by zeros the cubic gives 112.5, which is cut to 100. The limits also apply off the
  // image: with a source of 50..200, a position outside yields 50 rather than 0.
  float lo = fp[0], hi = fp[0];
  for (int64_t k = 1; k < fim->nvox; ++k) {
    if (fp[k] < lo) lo = fp[k];
    if (fp[k] > hi) hi = fp[k];
  }
  const float_plane in{fp, fim->nx, fim->ny};
  MRI_IMAGE *out = warp_plane(nxnew, nynew, func, [&in, lo, hi](float x, float y) {
    const float v = bicubic(in, x, y);
    return v > hi ? hi : (v < lo ? lo : v);
  });
  if (fim != im) mri_free(fim);
  return out;
}

MRI_IMAGE *mri_resize(MRI_IMAGE *im, int nxnew, int nynew) {
  if (nxnew < 1 && nynew < 1) {
    ORNU_fatal_stop_at("mri_warp", __LINE__, "mri_resize: nxnew,nynew = %d %d", nxnew, nynew);
  }
  if (im == nullptr) return nullptr;
  float sx = (nxnew >= 1) ? (float)im->nx / (float)nxnew : 0.0f;
  float sy = (nynew >= 1) ? (float)im->ny / (float)nynew : 0.0f;
  // The missing size follows from the step of the given one. A 200 by 100 image with only nynew =
  // 50 has sy = 2, so nxnew becomes 100.
  if (nxnew < 1) {
    sx = sy;
    nxnew = (int)((float)im->nx / sy);
  } else if (nynew < 1) {
    sy = sx;
    nynew = (int)((float)im->ny / sx);
  }
  // Must be set before the warp, since resize_coord_map reads them for each output pixel, and for
  // rgb once per channel.
  resize_sx = sx;
  resize_sy = sy;
  return mri_warp_cubic(im, nxnew, nynew, resize_coord_map);
}

MRI_IMAGE *mri_rotscale_cubic(MRI_IMAGE *im, float xshift, float yshift, float angle, float scale) {
  if (im == nullptr) return nullptr;
  int nxnew, nynew;
  rotation_terms(im, xshift, yshift, angle, scale, nxnew, nynew, false);
  return mri_warp_cubic(im, nxnew, nynew, rotscale_coord_map);
}

MRI_IMAGE *mri_rotscale_linear(MRI_IMAGE *im, float xshift, float yshift, float angle, float scale) {
  MRI_IMAGE *fim = as_float(im);
  if (fim == nullptr) return nullptr;
  int nxnew, nynew;
  rotation_terms(im, xshift, yshift, angle, scale, nxnew, nynew, true);
  const float_plane in{mri_float_ptr(fim), fim->nx, fim->ny};
  MRI_IMAGE *out = warp_plane(nxnew, nynew, rotscale_coord_map,
                              [&in](float x, float y) { return bilinear(in, x, y); });
  if (fim != im) mri_free(fim);
  return out;
}

MRI_IMAGE *mri_nearest_resize2D(MRI_IMAGE *im, int nxnew, int nynew) {
  if (im == nullptr || nxnew < 1 || nynew < 1) return nullptr;
  const auto *in = static_cast<const unsigned char *>(mri_data_pointer(im));
  if (in == nullptr || im->pixel_size < 1) return nullptr;
  const float fx = (float)im->nx / (float)nxnew, fy = (float)im->ny / (float)nynew;
  // A float-vector image also needs its vector length, which mri_new has no argument for.
  MRI_IMAGE *out = (im->kind == MRI_fvect) ? mri_new_fvect_3D(nxnew, nynew, 1, im->vdim)
                                           : mri_new(nxnew, nynew, im->kind);
  auto *op = static_cast<unsigned char *>(mri_data_pointer(out));
  const size_t ps = (size_t)im->pixel_size;
  for (int j = 0; j < nynew; ++j) {
    // Truncation repeats or skips pixels: going from 4 to 8 rows gives a step of 0.5 and input
    // rows 0, 0, 1, 1 and so on. The clamp below covers a product that rounds up to ny.
    int jj = (int)((float)j * fy);
    if (jj > im->ny - 1) jj = im->ny - 1;
    for (int i = 0; i < nxnew; ++i) {
      int ii = (int)((float)i * fx);
      if (ii > im->nx - 1) ii = im->nx - 1;
      std::memcpy(op + ((size_t)j * nxnew + i) * ps, in + ((size_t)jj * im->nx + ii) * ps, ps);
    }
  }
  mri_copy_aux(out, im);
  // Scaling has to follow mri_copy_aux, which brings in the source's spacings. Doubling the width
  // halves dx.
  out->dx *= fx;
  out->dy *= fy;
  return out;
}

MRI_IMAGE *mri_square_pixels(MRI_IMAGE *im) {
  if (im == nullptr || im->dx == 0.0f || im->dy == 0.0f) return nullptr;
  const float r = std::fabs(im->dy / im->dx);
  if (r == 1.0f) return nullptr;
  // A ratio below 1 means dx is the coarser spacing, so the width grows. With dx = 2, dy = 1 and
  // nx = 100 the ratio is 0.5, the new width 200 and the new dx 1.
  if (r < 1.0f) {
    const float w = rintf((float)im->nx / r);
    // Tested as floats before the cast, so a NaN or a huge width is refused instead of overflowing
    // int.
    if (!(w > (float)im->nx) || w > (float)MRI_MAX_NVOX) return nullptr;
    return mri_nearest_resize2D(im, (int)w, im->ny);
  }
  const float h = rintf(r * (float)im->ny);
  if (!(h > (float)im->ny) || h > (float)MRI_MAX_NVOX) return nullptr;
  return mri_nearest_resize2D(im, im->nx, (int)h);
}
