/*
 * Thins edges: a voxel keeps its gradient modulus only where that peaks along the gradient
 * direction, and becomes 0 elsewhere. The extraction routines get gradients from
 * RecursiveFilterOnBuffer, form the modulus and pass slices to the two Keep routines, which
 * compare each inner pixel with a point one step ahead and one behind. The 2-D path treats slices
 * independently, while the 3-D path slides a window of three modulus slices through the volume and
 * overwrites the z gradient with maxima as it goes. Two file-wide thresholds steer both tests, so
 * set them before an extraction starts.
 */
#include "dataset/volume/gradient_maxima.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dataset/volume/recursive_filter_buffer.h"
#include "dataset/volume/recursive_filter_messages.h"

namespace {

// Must stay above 0: the tests divide by the modulus right after comparing it with this value, so
// a modulus of 0 has to be turned away first.
double g_norm_threshold = 0.5;
// Acts as the cosine of the angle to a grid axis: 0.95 is about 18 degrees, and a gradient closer
// than that to an axis skips interpolation.
double g_axis_threshold = 0.95;

// Prints the message (with the routine's name for %s, an optional number for
// a second %d, and a newline) while the gradient-maxima flag is on.
void say(const char *who, const char *head, const char *tail = nullptr, int num = 0) {
  if (!GradientMaximaMessagesOn()) return;
  std::fprintf(stderr, head, who);
  // The number is passed even when the tail has no %d; printf ignores surplus arguments, so
  // callers may leave num at 0.
  if (tail != nullptr) std::fprintf(stderr, tail, num);
  std::fputc('\n', stderr);
}

// Value size of an input or output slice of the maxima operations.
int slice_datum_size(int code) {
  switch (code) {
    case BUF_U8:
    case BUF_S8: return 1;
    case BUF_U16:
    case BUF_S16: return 2;
    case BUF_S32:
    case BUF_F32: return 4;
    case BUF_F64: return 8;
    default: return 0;
  }
}

// The product is taken in double so that it cannot overflow an int. The cap keeps value counts
// within the int handed to ConvertBuffer: 2048 x 1024 x 1024 is 2147483648, one too many, and
// fails.
bool dims_ok(const int dims[3]) {
  return dims != nullptr && dims[0] >= 1 && dims[1] >= 1 && dims[2] >= 1 &&
         (double)dims[0] * dims[1] * dims[2] <= 2147483647.0;
}

// Clears the outer frame, whose pixels lack a neighbour on at least one side. With dimx or dimy
// below 3 the frame is the whole slice, so such a slice comes out all 0.
void zero_border(float *m, int dimx, int dimy) {
  for (int x = 0; x < dimx; x++) m[x] = m[(int64_t)(dimy - 1) * dimx + x] = 0.0f;
  for (int y = 0; y < dimy; y++) m[(int64_t)y * dimx] = m[(int64_t)y * dimx + dimx - 1] = 0.0f;
}

// The upper bounds are strict because interpolation also reads column i + 1 and row j + 1. With
// dimx = 10, x = 8.9 reads columns 8 and 9, while x = 9.0 is refused. NaN coordinates fail the
// comparisons and are refused too.
bool in_range(double x, double y, int dimx, int dimy) { return x >= 0.0 && x < dimx - 1 && y >= 0.0 && y < dimy - 1; }

}  // namespace

void SetGradientNormThreshold(double threshold) {
  if (threshold > 0.0) g_norm_threshold = threshold;
}

void SetGradientAxisThreshold(double x) {
  // The stored value falls as x grows, so a larger x sends more directions to the
  // nearest-neighbour test: 0.3 stores 0.7, which takes in gradients up to about 45 degrees off an
  // axis.
  if (x > 0.0 && x < 1.0) g_axis_threshold = 1.0 - x;
}

// Takes the direction from gx and gy and the values to compare from norm, then clears the frame.
// norm must not share memory with maxima, since neighbours are read from it after earlier pixels
// have been written.
void Keep_Gradient_Maxima_Slice_2D(float *maxima, const float *gx, const float *gy, const float *norm, int dimx,
                                   int dimy) {
  if (maxima == nullptr || gx == nullptr || gy == nullptr || norm == nullptr || dimx < 1 || dimy < 1) return;
  auto G = [&](int x, int y) { return norm[(int64_t)y * dimx + x]; };
  // Only a pixel's own gradient is read, before its maximum is written, so
  // maxima may be a gradient slice.
  if (dimx >= 3 && dimy >= 3) {
    for (int y = 1; y < dimy - 1; y++) {
      for (int x = 1; x < dimx - 1; x++) {
        const int64_t q = (int64_t)y * dimx + x;
        const float g = norm[q];
        float r = 0.0f;
        // A NaN modulus gets through this negated test, but it then fails the axis and range
        // comparisons below and ends as 0.
        if (!(g < g_norm_threshold)) {
          // The vector (u, v) has length 1 when norm comes from gx and gy alone, and is shorter
          // when norm also holds a z part, as for the end slices of a volume.
          const double u = (double)(gx[q] / g), v = (double)(gy[q] / g);
          if (std::fabs(u) > g_axis_threshold || std::fabs(v) > g_axis_threshold) {
            // Adding 0.5 and truncating rounds to the nearest pixel. From (10, 5) with u = 0.98
            // and v = 0.2, the pixel ahead is (11, 5) and the one behind is (9, 5).
            const int xf = (int)(x + u + 0.5), yf = (int)(y + v + 0.5);
            const int xb = (int)(x - u + 0.5), yb = (int)(y - v + 0.5);
            // A tie is refused ahead but accepted behind, so a plateau of two keeps one pixel. For
            // moduli 3, 7, 7, 3 with the gradient along +x, the first 7 meets an equal value ahead
            // and is dropped, and the second is kept.
            if (!(G(xf, yf) >= g) && !(G(xb, yb) > g)) r = g;
          } else {
            const double px = x + u, py = y + v, bx = x - u, by = y - v;
            if (in_range(px, py, dimx, dimy) && in_range(bx, by, dimx, dimy)) {
              // Bilinear value at the point ahead. From (10, 5) with u = 0.6 and v = 0.8 that
              // point is (10.6, 5.8), so i = 10, j = 5, fx = 0.6, fy = 0.8, and the four weights
              // are 0.08, 0.12, 0.32 and 0.48.
              const int i = (int)px, j = (int)py;
              const double fx = px - i, fy = py - j;
              const double ip = G(i, j) * (1 - fx) * (1 - fy) + G(i + 1, j) * fx * (1 - fy) +
                                G(i, j + 1) * (1 - fx) * fy + G(i + 1, j + 1) * fx * fy;
              if (ip < g) {
                const int ib = (int)bx, jb = (int)by;
                // In the same example the point behind is (9.4, 4.2), whose fractions 0.4 and 0.2
                // are 1 - fx and 1 - fy. The forward fractions therefore serve again with swapped
                // roles, and pixel (9, 4) gets fx * fy = 0.48.
                const double im = G(ib, jb) * fx * fy + G(ib + 1, jb) * (1 - fx) * fy + G(ib, jb + 1) * fx * (1 - fy) +
                                  G(ib + 1, jb + 1) * (1 - fx) * (1 - fy);
                if (!(im > g)) r = g;
              }
            }
          }
        }
        maxima[q] = r;
      }
    }
  }
  zero_border(maxima, dimx, dimy);
}

// Extends the slice test with a third component: the modulus slices are indexed 0 to 2 with the
// current one at 1. gz is read only at the voxel being decided, which is why its slice can receive
// the result, whereas the three modulus slices must stay intact.
void Keep_Gradient_Maxima_Slice_3D(float *maxima, const float *gx, const float *gy, const float *gz,
                                   const float *norm_prev, const float *norm_cur, const float *norm_next, int dimx,
                                   int dimy) {
  if (maxima == nullptr || gx == nullptr || gy == nullptr || gz == nullptr || norm_prev == nullptr ||
      norm_cur == nullptr || norm_next == nullptr || dimx < 1 || dimy < 1)
    return;
  const float *slices[3] = {norm_prev, norm_cur, norm_next};
  auto G = [&](int x, int y, int k) { return slices[k][(int64_t)y * dimx + x]; };
  if (dimx >= 3 && dimy >= 3) {
    for (int y = 1; y < dimy - 1; y++) {
      for (int x = 1; x < dimx - 1; x++) {
        const int64_t q = (int64_t)y * dimx + x;
        const float g = norm_cur[q];
        float r = 0.0f;
        if (!(g < g_norm_threshold)) {
          const double u = (double)(gx[q] / g), v = (double)(gy[q] / g), w = (double)(gz[q] / g);
          if (std::fabs(u) > g_axis_threshold || std::fabs(v) > g_axis_threshold || std::fabs(w) > g_axis_threshold) {
            // Index 1 is the current slice, so w = 0.97 rounds to kf = 2 and kb = 0. A component
            // of a unit gradient cannot round outside the three slices.
            const int xf = (int)(x + u + 0.5), yf = (int)(y + v + 0.5), kf = (int)(1 + w + 0.5);
            const int xb = (int)(x - u + 0.5), yb = (int)(y - v + 0.5), kb = (int)(1 - w + 0.5);
            if (!(G(xf, yf, kf) >= g) && !(G(xb, yb, kb) > g)) r = g;
          } else {
            const double px = x + u, py = y + v, pz = 1 + w, bx = x - u, by = y - v, bz = 1 - w;
            // Only x and y need the check: at the default axis threshold |w| is at most 0.95 here,
            // so pz and bz lie between 0.05 and 1.95 and k + 1 stays within 2.
            if (in_range(px, py, dimx, dimy) && in_range(bx, by, dimx, dimy)) {
              const int i = (int)px, j = (int)py, k = (int)pz;
              const double fx = px - i, fy = py - j, fz = pz - k;
              // Trilinear value from eight voxels. With w = -0.3, pz is 0.7, so k = 0 and fz =
              // 0.7: the previous slice carries 0.3 of the weight and the current one 0.7.
              const double ip = G(i, j, k) * (1 - fx) * (1 - fy) * (1 - fz) +
                                G(i + 1, j, k) * fx * (1 - fy) * (1 - fz) + G(i, j + 1, k) * (1 - fx) * fy * (1 - fz) +
                                G(i, j, k + 1) * (1 - fx) * (1 - fy) * fz + G(i + 1, j + 1, k) * fx * fy * (1 - fz) +
                                G(i + 1, j, k + 1) * fx * (1 - fy) * fz + G(i, j + 1, k + 1) * (1 - fx) * fy * fz +
                                G(i + 1, j + 1, k + 1) * fx * fy * fz;
              if (ip < g) {
                const int ib = (int)bx, jb = (int)by, kb = (int)bz;
                const double im = G(ib, jb, kb) * fx * fy * fz + G(ib + 1, jb, kb) * (1 - fx) * fy * fz +
                                  G(ib, jb + 1, kb) * fx * (1 - fy) * fz + G(ib, jb, kb + 1) * fx * fy * (1 - fz) +
                                  G(ib + 1, jb + 1, kb) * (1 - fx) * (1 - fy) * fz +
                                  G(ib + 1, jb, kb + 1) * (1 - fx) * fy * (1 - fz) +
                                  G(ib, jb + 1, kb + 1) * fx * (1 - fy) * (1 - fz) +
                                  G(ib + 1, jb + 1, kb + 1) * (1 - fx) * (1 - fy) * (1 - fz);
                if (!(im > g)) r = g;
              }
            }
          }
        }
        maxima[q] = r;
      }
    }
  }
  zero_border(maxima, dimx, dimy);
}

int Extract_Gradient_Maxima_2D(const void *in, int in_type, void *out, int out_type, const int dims[3],
                               const int borders[3], const float coefficients[3], int family) {
  static const char *who = "Extract_Gradient_Maxima_2D";
  if (!dims_ok(dims)) {
    say(who, " Fatal error in %s: improper buffer's dimension.");
    return 0;
  }
  if (in == nullptr || out == nullptr || coefficients == nullptr) {
    say(who, " Fatal error in %s: NULL pointer on buffer.");
    return 0;
  }
  // The z coefficient is not tested, because the filters below get DERIV_NONE for that axis.
  if (coefficients[0] < 0.0f || coefficients[1] < 0.0f) {
    say(who, " Error in %s: negative coefficient's value.");
    return 0;
  }
  const int dimx = dims[0], dimy = dims[1], dimz = dims[2];
  const int64_t nxy = (int64_t)dimx * dimy;
  std::vector<float> work;
  try {
    work.resize((size_t)nxy * 3);
  } catch (const std::bad_alloc &) {
    say(who, " Fatal error in %s: unable to allocate auxiliary buffer.");
    return 0;
  }
  float *norm = work.data(), *gy = norm + nxy, *gx = gy + nxy;
  const int sdims[3] = {dimx, dimy, 1};
  // Each gradient pairs an edge derivative along its own axis with smoothing along the other.
  static const int kdx[3] = {DERIV_FIRST_EDGE, DERIV_SMOOTH, DERIV_NONE};
  static const int kdy[3] = {DERIV_SMOOTH, DERIV_FIRST_EDGE, DERIV_NONE};
  const int isz = slice_datum_size(in_type);
  for (int z = 0; z < dimz; z++) {
    if (dimz > 1 && GradientMaximaMessagesOn()) std::fprintf(stderr, " %s: Processing slice #%d.\n", who, z);
    if (isz == 0) {
      say(who, " Error in %s: such input type not handled.");
      return 0;
    }
    const void *sin = static_cast<const char *>(in) + z * nxy * isz;
    if (!RecursiveFilterOnBuffer(sin, in_type, gx, BUF_F32, sdims, borders, kdx, coefficients, family)) {
      say(who, " Fatal error in %s:", " unable to compute X gradient for slice #%d.", z);
      return 0;
    }
    if (!RecursiveFilterOnBuffer(sin, in_type, gy, BUF_F32, sdims, borders, kdy, coefficients, family)) {
      say(who, " Fatal error in %s:", " unable to compute Y gradient for slice #%d.", z);
      return 0;
    }
    // Both filters have read input slice z by now, so a buffer shared by in and out with one type
    // can have that slice replaced.
    for (int64_t q = 0; q < nxy; q++) norm[q] = std::sqrt(gx[q] * gx[q] + gy[q] * gy[q]);
    if (out_type == BUF_F32) {
      Keep_Gradient_Maxima_Slice_2D(static_cast<float *>(out) + z * nxy, gx, gy, norm, dimx, dimy);
    } else {
      // The x gradient is not needed after the test, so its plane doubles as the float result
      // awaiting conversion.
      Keep_Gradient_Maxima_Slice_2D(gx, gx, gy, norm, dimx, dimy);
      const int osz = slice_datum_size(out_type);
      if (osz == 0) {
        say(who, " Error in %s: such output type not handled.");
        return 0;
      }
      ConvertBuffer(gx, BUF_F32, static_cast<char *>(out) + z * nxy * osz, out_type, (int)nxy);
    }
  }
  return 1;
}

int Extract_Gradient_Maxima_3D(const void *in, int in_type, void *out, int out_type, const int dims[3],
                               const int borders[3], const float coefficients[3], int family) {
  static const char *who = "Extract_Gradient_Maxima_3D";
  if (!dims_ok(dims)) {
    say(who, " Fatal error in %s: improper buffer's dimension.");
    return 0;
  }
  // Comes before the pointer and coefficient checks because the 2-D routine makes its own.
  if (dims[2] <= 4) {
    say(who, " Warning in %s: switch to 2D edge extraction.");
    return Extract_Gradient_Maxima_2D(in, in_type, out, out_type, dims, borders, coefficients, family);
  }
  if (in == nullptr || out == nullptr || coefficients == nullptr) {
    say(who, " Fatal error in %s: NULL pointer on buffer.");
    return 0;
  }
  if (coefficients[0] < 0.0f || coefficients[1] < 0.0f || coefficients[2] < 0.0f) {
    say(who, " Error in %s: negative coefficient's value.");
    return 0;
  }
  const int dimx = dims[0], dimy = dims[1], dimz = dims[2];
  const int64_t nxy = (int64_t)dimx * dimy, nxyz = nxy * dimz;
  // The maxima overwrite the z gradient while the input is still read, so a
  // float output that is also the input gets a volume of its own.
  const bool direct = (out_type == BUF_F32 && in != out);
  std::vector<float> slices, vbuf, rbuf;
  try {
    // Seven planes: two x gradients, two y gradients and three moduli.
    slices.resize((size_t)nxy * 7);
  } catch (const std::bad_alloc &) {
    say(who, " Fatal error in %s:", " unable to allocate auxiliary buffer.");
    return 0;
  }
  try {
    vbuf.resize((size_t)nxyz);
    if (!direct) rbuf.resize((size_t)nxyz);
  } catch (const std::bad_alloc &) {
    say(who, " Fatal error in %s:", " unable to allocate auxiliary first 3D buffer.");
    return 0;
  }
  float *R = direct ? static_cast<float *>(out) : rbuf.data();
  float *V = vbuf.data();
  float *gx[2] = {slices.data(), slices.data() + nxy}, *gy[2] = {slices.data() + 2 * nxy, slices.data() + 3 * nxy};
  float *norm[3] = {slices.data() + 4 * nxy, slices.data() + 5 * nxy, slices.data() + 6 * nxy};
  static const int kdz[3] = {DERIV_SMOOTH, DERIV_SMOOTH, DERIV_FIRST_EDGE};
  static const int ksz[3] = {DERIV_NONE, DERIV_NONE, DERIV_SMOOTH};
  // R receives the finished z gradient, and V the input smoothed along z only. The x and y
  // gradients are completed later by in-plane filters on V, so the input is not read after these
  // two calls.
  if (!RecursiveFilterOnBuffer(in, in_type, R, BUF_F32, dims, borders, kdz, coefficients, family) ||
      !RecursiveFilterOnBuffer(in, in_type, V, BUF_F32, dims, borders, ksz, coefficients, family)) {
    say(who, " Fatal error in %s:", " unable to compute Z gradient.");
    return 0;
  }
  const int sdims[3] = {dimx, dimy, 1};
  static const int kdx[3] = {DERIV_FIRST_EDGE, DERIV_SMOOTH, DERIV_NONE};
  static const int kdy[3] = {DERIV_SMOOTH, DERIV_FIRST_EDGE, DERIV_NONE};
  // Gradients and modulus of slice z into pair z % 2 and ring slot z % 3.
  auto slice_gradients = [&](int z, const char *xfail, const char *yfail, bool numbered) {
    float *sx = gx[z % 2], *sy = gy[z % 2], *nm = norm[z % 3];
    const float *vz = V + z * nxy, *rz = R + z * nxy;
    if (!RecursiveFilterOnBuffer(vz, BUF_F32, sx, BUF_F32, sdims, borders, kdx, coefficients, family)) {
      say(who, " Fatal error in %s:", xfail, numbered ? z : 0);
      return false;
    }
    if (!RecursiveFilterOnBuffer(vz, BUF_F32, sy, BUF_F32, sdims, borders, kdy, coefficients, family)) {
      say(who, " Fatal error in %s:", yfail, numbered ? z : 0);
      return false;
    }
    // Reads the z gradient from R, so this must run for a slice before maxima are written over
    // that slice.
    for (int64_t q = 0; q < nxy; q++) nm[q] = std::sqrt(sx[q] * sx[q] + sy[q] * sy[q] + rz[q] * rz[q]);
    return true;
  };
  if (!slice_gradients(0, " unable to compute X gradient of the first slice.",
                       " unable to compute Y gradient of the first slice.", false))
    return 0;
  // The first slice has no predecessor, so it gets the in-plane test, though with the 3-D modulus.
  // A gradient purely along z gives u = v = 0, compares the voxel with itself and drops it.
  Keep_Gradient_Maxima_Slice_2D(R, gx[0], gy[0], norm[0], dimx, dimy);
  if (!slice_gradients(1, " unable to compute X gradient of the second slice.",
                       " unable to compute Y gradient of the second slice.", false))
    return 0;
  for (int z = 1; z <= dimz - 2; z++) {
    // Looks one slice ahead and reuses storage that is no longer needed. At z = 4, slice 5 goes
    // into pair 1 and slot 2, replacing the gradients of slice 3 and the modulus of slice 2; pair
    // 0 still holds slice 4, and slots 0, 1 and 2 hold moduli 3, 4 and 5.
    if (!slice_gradients(z + 1, " unable to compute X gradient of slice #%d.",
                         " unable to compute Y gradient of slice #%d.", true))
      return 0;
    float *rz = R + z * nxy;
    Keep_Gradient_Maxima_Slice_3D(rz, gx[z % 2], gy[z % 2], rz, norm[(z - 1) % 3], norm[z % 3], norm[(z + 1) % 3], dimx,
                                  dimy);
  }
  const int zl = dimz - 1;
  // The last pass of the loop has already computed this slice's gradients and modulus.
  Keep_Gradient_Maxima_Slice_2D(R + zl * nxy, gx[zl % 2], gy[zl % 2], norm[zl % 3], dimx, dimy);
  // Without direct output, out is first written here, so an earlier failure leaves it as it was.
  if (!direct) ConvertBuffer(R, BUF_F32, out, out_type, (int)nxyz);
  return 1;
}
