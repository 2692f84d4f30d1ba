/*
 * Computes gradient magnitude, Laplacian and the second derivative along the gradient of a 3-D
 * buffer by chaining one-axis recursive filters and combining their float results voxel by voxel.
 * Volume routines first filter along z over the whole buffer, then take the x and y derivatives
 * from those intermediate volumes. Results are built directly in a float output where possible,
 * otherwise in work space that ConvertBuffer turns into the output type. Because the output may be
 * the input buffer, the order of filter calls matters: the input must be read for the last time no
 * later than the call that overwrites it. Public routines return 1 on success and 0 on failure.
 */
#include "dataset/volume/gradient_derivatives.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "dataset/volume/recursive_filter_buffer.h"
#include "dataset/volume/recursive_filter_messages.h"

namespace {

// Prints head (with the routine's name) and tail as one line while the
// buffer-filter flag is on.
void say(const char *who, const char *head, const char *tail = nullptr) {
  // head is used as a printf format, so it must hold exactly one %s for who; tail is written
  // literally and may contain percent signs.
  if (!BufferFilterMessagesOn()) return;
  std::fprintf(stderr, head, who);
  if (tail != nullptr) std::fputs(tail, stderr);
  std::fputc('\n', stderr);
}

// A zero coefficient passes; a negative one is refused. The voxel count is formed in double so
// that the test itself cannot overflow, and its limit is what lets callers cast counts to int for
// ConvertBuffer. For example 2048 x 2048 x 512 is 2147483648, one above the limit, and is refused.
bool checks(const char *who, const int dims[3], const void *in, const void *out, const float c[3]) {
  if (dims == nullptr || dims[0] < 1 || dims[1] < 1 || dims[2] < 1 ||
      (double)dims[0] * dims[1] * dims[2] > 2147483647.0) {
    say(who, " Fatal error in %s: improper buffer's dimension.");
    return false;
  }
  if (in == nullptr || out == nullptr || c == nullptr) {
    say(who, " Fatal error in %s: NULL pointer on buffer.");
    return false;
  }
  if (c[0] < 0.0f || c[1] < 0.0f || c[2] < 0.0f) {
    say(who, " Error in %s: negative coefficient's value.");
    return false;
  }
  return true;
}

// Turns an allocation failure into a false result, so callers can report it and return 0 instead
// of letting the exception escape.
bool take(std::vector<float> &v, int64_t n) {
  try {
    v.resize((size_t)n);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// Value size of an input slice (codes without one give 0).
int in_slice_size(int code) {
  // The size is the byte step from one input slice to the next, so the slice-wise routines must
  // stop on 0 rather than reread slice 0 for each z.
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
// Value size of an output slice written by conversion (1, 2, 4, 9 only).
int out_slice_size(int code) {
  // BUF_F32 is absent because callers write float output in place and ask for a size only when
  // they convert.
  switch (code) {
    case BUF_U8:
    case BUF_S8: return 1;
    case BUF_S16: return 2;
    case BUF_F64: return 8;
    default: return 0;
  }
}

// Binds the arguments shared by a series of filter calls. It keeps pointers, not copies, so the
// arrays must outlive it. dx, dy and dz are the filter codes per axis: -1 leaves the axis alone, 0
// smooths, 1 and 2 differentiate. Output is float in each case, and several callers pass the same
// buffer as input and output.
struct Filter {
  const int *dims;
  const int *borders;
  const float *coef;
  int family;
  bool operator()(const void *in, int it, float *out, int dx, int dy, int dz) const {
    const int d[3] = {dx, dy, dz};
    return RecursiveFilterOnBuffer(in, it, out, BUF_F32, dims, borders, d, coef, family) != 0;
  }
};

// Quadratic form g'Hg / |g|^2 (or g'Hg where |g|^2 <= 1e-10).
inline float along_gradient(double num, double q) {
  // The threshold keeps flat regions from dividing by almost zero; there the numerator is tiny as
  // well and is returned as it is. With g = (3, 4) and H = diag(2, 1), num is 9*2 + 16*1 = 34 and
  // q is 25, giving 1.36.
  const float n = (float)num;
  return q > 1e-10 ? (float)((double)n / q) : n;
}

}  // namespace

// Handles a single slice itself, without a separate 2-D routine. A negative coefficient is not
// refused here but passed on to the filter. When A is the caller's buffer, a failure partway
// leaves intermediate values in it.
int GradientModulus(const void *in, int in_type, void *out, int out_type, const int dims[3], const int borders[3],
                    const float coefficients[3], int family) {
  static const char *who = "GradientModulus";
  if (dims == nullptr || dims[0] < 1 || dims[1] < 1 || dims[2] < 1 || in == nullptr || out == nullptr ||
      coefficients == nullptr || (double)dims[0] * dims[1] * dims[2] > 2147483647.0) {
    say(who, " Fatal error in %s: improper buffer's dimension.");
    return 0;
  }
  const int64_t n = (int64_t)dims[0] * dims[1] * dims[2];
  // A is written while the input is still needed for a later derivative, so it may share the
  // output's memory only when that is not the input as well.
  const bool a_is_out = (out_type == BUF_F32 && out != in);
  std::vector<float> bv, av;
  if (!take(bv, n) || (!a_is_out && !take(av, n))) {
    say(who, "%s: unable to allocate auxiliary buffer");
    return 0;
  }
  float *A = a_is_out ? static_cast<float *>(out) : av.data(), *B = bv.data();
  const Filter f{dims, borders, coefficients, family};
  if (dims[2] == 1) {
    // The comma expression prints the message and then returns 0; the same form serves the filter
    // failures below.
    if (!f(in, in_type, A, 1, 0, -1)) return say(who, "%s: unable to compute X derivative (2D)"), 0;
    if (!f(in, in_type, B, 0, 1, -1)) return say(who, "%s: unable to compute Y derivative (2D)"), 0;
    for (int64_t q = 0; q < n; q++) A[q] = std::sqrt(A[q] * A[q] + B[q] * B[q]);
  } else {
    // B holds the z-smoothed volume for both in-plane derivatives. The x derivative must come
    // first, since the y derivative then overwrites B in place.
    if (!f(in, in_type, B, -1, -1, 0)) return say(who, "%s: unable to compute Z smoothing (3D)"), 0;
    if (!f(B, BUF_F32, A, 1, 0, -1)) return say(who, "%s: unable to compute X derivative (3D)"), 0;
    if (!f(B, BUF_F32, B, 0, 1, -1)) return say(who, "%s: unable to compute Y derivative (3D)"), 0;
    // Storing the partial sum of squares in A frees B for the z derivative, so two volumes are
    // enough. With derivatives 1, 2 and 2, A is 1 + 4 = 5 here and sqrt(4 + 5) = 3 at the end.
    for (int64_t q = 0; q < n; q++) A[q] = A[q] * A[q] + B[q] * B[q];
    if (!f(in, in_type, B, 0, 0, 1)) return say(who, "%s: unable to compute Z derivative (3D)"), 0;
    for (int64_t q = 0; q < n; q++) A[q] = std::sqrt(B[q] * B[q] + A[q]);
  }
  if (!a_is_out) ConvertBuffer(A, BUF_F32, out, out_type, (int)n);
  return 1;
}

// Treats each slice as an independent image, so z contributes nothing even when dims[2] is above
// 1. Slices finished before a failure stay written in the output.
int Laplacian_2D(const void *in, int in_type, void *out, int out_type, const int dims[3], const int borders[3],
                 const float coefficients[3], int family) {
  static const char *who = "Laplacian_2D";
  if (!checks(who, dims, in, out, coefficients)) return 0;
  const int dimx = dims[0], dimy = dims[1];
  const int64_t nxy = (int64_t)dimx * dimy;
  std::vector<float> tv, sv;
  if (!take(tv, nxy) || (out_type != BUF_F32 && !take(sv, nxy))) {
    say(who, " Fatal error in %s:", " unable to allocate auxiliary buffer.");
    return 0;
  }
  // A depth of 1 makes the filter see one slice at a time; f points at this array, not at dims.
  const int sdims[3] = {dimx, dimy, 1};
  const Filter f{sdims, borders, coefficients, family};
  const int isz = in_slice_size(in_type);
  if (isz == 0) {
    say(who, " Error in %s: such input type not handled.");
    return 0;
  }
  float *T = tv.data();
  for (int z = 0; z < dims[2]; z++) {
    const void *sin = static_cast<const char *>(in) + z * nxy * isz;
    float *S = (out_type == BUF_F32) ? static_cast<float *>(out) + z * nxy : sv.data();
    // T must be filled before S, because with a float buffer processed in place S is the very
    // slice being read.
    if (!f(sin, in_type, T, 2, 0, -1)) return say(who, " Fatal error in %s:", " unable to compute X^2 derivative."), 0;
    if (!f(sin, in_type, S, 0, 2, -1)) return say(who, " Fatal error in %s:", " unable to compute Y^2 derivative."), 0;
    for (int64_t q = 0; q < nxy; q++) S[q] += T[q];
    if (out_type != BUF_F32) {
      // An unsupported output type is found at the first slice, before anything has been written
      // to out.
      const int osz = out_slice_size(out_type);
      if (osz == 0) return say(who, " Error in %s: such output type not handled."), 0;
      ConvertBuffer(S, BUF_F32, static_cast<char *>(out) + z * nxy * osz, out_type, (int)nxy);
    }
  }
  return 1;
}

int Laplacian(const void *in, int in_type, void *out, int out_type, const int dims[3], const int borders[3],
              const float coefficients[3], int family) {
  static const char *who = "Laplacian";
  // The null test comes first so that null dims reach checks, which reports them.
  if (dims != nullptr && dims[2] == 1)
    return Laplacian_2D(in, in_type, out, out_type, dims, borders, coefficients, family);
  if (!checks(who, dims, in, out, coefficients)) return 0;
  const int dimx = dims[0], dimy = dims[1];
  const int64_t nxy = (int64_t)dimx * dimy, n = nxy * dims[2];
  std::vector<float> tv, vv, rv;
  if (!take(tv, nxy) || !take(vv, n) || (out_type != BUF_F32 && !take(rv, n))) {
    say(who, " Fatal error in %s:", " unable to allocate auxiliary buffer.");
    return 0;
  }
  float *T = tv.data(), *V = vv.data(), *R = (out_type == BUF_F32) ? static_cast<float *>(out) : rv.data();
  const Filter f{dims, borders, coefficients, family};
  // V, smoothed along z only, feeds the x and y terms. It is computed before R because R may be
  // the input buffer; after the next call the input is no longer read.
  if (!f(in, in_type, V, -1, -1, 0)) return say(who, " Fatal error in %s:", " unable to compute Z^0 derivative."), 0;
  if (!f(in, in_type, R, 0, 0, 2)) return say(who, " Fatal error in %s:", " unable to compute Z^2 derivative."), 0;
  const int sdims[3] = {dimx, dimy, 1};
  const Filter fs{sdims, borders, coefficients, family};
  // rz already holds the z second derivative, and the x and y terms are added to it one after the
  // other, so one slice of scratch is enough.
  for (int z = 0; z < dims[2]; z++) {
    const float *vz = V + z * nxy;
    float *rz = R + z * nxy;
    if (!fs(vz, BUF_F32, T, 2, 0, -1)) return say(who, " Fatal error in %s:", " unable to compute X^2 derivative."), 0;
    for (int64_t q = 0; q < nxy; q++) rz[q] += T[q];
    if (!fs(vz, BUF_F32, T, 0, 2, -1)) return say(who, " Fatal error in %s:", " unable to compute Y^2 derivative."), 0;
    for (int64_t q = 0; q < nxy; q++) rz[q] += T[q];
  }
  if (out_type != BUF_F32) ConvertBuffer(R, BUF_F32, out, out_type, (int)n);
  return 1;
}

int GradientHessianGradient_2D(const void *in, int in_type, void *out, int out_type, const int dims[3],
                               const int borders[3], const float coefficients[3], int family) {
  static const char *who = "GradientHessianGradient_2D";
  if (!checks(who, dims, in, out, coefficients)) return 0;
  const int dimx = dims[0], dimy = dims[1];
  const int64_t nxy = (int64_t)dimx * dimy;
  std::vector<float> work;
  // Four slices hold Ixx, Iyy, Ys and Xs; a fifth is needed for Ixy only when it cannot live in
  // the float output.
  if (!take(work, nxy * (out_type == BUF_F32 ? 4 : 5))) {
    say(who, " Fatal error in %s:", " unable to allocate auxiliary buffer.");
    return 0;
  }
  float *Ixx = work.data(), *Iyy = Ixx + nxy, *Ys = Iyy + nxy, *Xs = Ys + nxy;
  const int sdims[3] = {dimx, dimy, 1};
  const Filter f{sdims, borders, coefficients, family};
  int isz = in_slice_size(in_type);
  if (in_type == BUF_S32) isz = 0;  // no slice of 32-bit integers here
  for (int z = 0; z < dims[2]; z++) {
    float *Ixy = (out_type == BUF_F32) ? static_cast<float *>(out) + z * nxy : Xs + nxy;
    if (isz == 0) return say(who, " Fatal error in %s:", " unable to compute Y^0 derivative."), 0;
    const void *sin = static_cast<const char *>(in) + z * nxy * isz;
    if (!f(sin, in_type, Ys, -1, 0, -1))
      return say(who, " Fatal error in %s:", " unable to compute Y^0 derivative."), 0;
    if (!f(sin, in_type, Xs, 0, -1, -1))
      return say(who, " Fatal error in %s:", " unable to compute X^0 derivative."), 0;
    // This is the last read of the input slice, since Ixy may be that same memory. Everything
    // below derives from Ys and Xs.
    if (!f(sin, in_type, Ixy, 1, 1, -1))
      return say(who, " Fatal error in %s:", " unable to compute X^1Y^1 derivative."), 0;
    // Second derivatives are taken while Ys and Xs still hold smoothed values. The two calls with
    // code 11 then replace them in place, leaving the x gradient in Ys and the y gradient in Xs.
    if (!f(Ys, BUF_F32, Ixx, 2, -1, -1))
      return say(who, " Fatal error in %s:", " unable to compute X^2 derivative."), 0;
    if (!f(Xs, BUF_F32, Iyy, -1, 2, -1))
      return say(who, " Fatal error in %s:", " unable to compute Y^2 derivative."), 0;
    if (!f(Ys, BUF_F32, Ys, 11, -1, -1))
      return say(who, " Fatal error in %s:", " unable to compute X^1 derivative."), 0;
    if (!f(Xs, BUF_F32, Xs, -1, 11, -1))
      return say(who, " Fatal error in %s:", " unable to compute Y^1 derivative."), 0;
    for (int64_t q = 0; q < nxy; q++) {
      const double gx = Ys[q], gy = Xs[q];
      const double num = gx * (gx * Ixx[q] + gy * Ixy[q]) + gy * (gx * Ixy[q] + gy * Iyy[q]);
      // Ixy doubles as the result slice, so num must be complete before this store. With gx = 1,
      // gy = 2, Ixx = 3, Ixy = 1 and Iyy = 0, num is 1*5 + 2*1 = 7 and the result is 7/5 = 1.4.
      Ixy[q] = along_gradient(num, gx * gx + gy * gy);
    }
    if (out_type != BUF_F32) {
      const int osz = out_slice_size(out_type);
      if (osz == 0) return say(who, " Error in %s: such output type not handled."), 0;
      ConvertBuffer(Ixy, BUF_F32, static_cast<char *>(out) + z * nxy * osz, out_type, (int)nxy);
    }
  }
  return 1;
}

int GradientHessianGradient(const void *in, int in_type, void *out, int out_type, const int dims[3],
                            const int borders[3], const float coefficients[3], int family) {
  static const char *who = "GradientHessianGradient";
  if (dims != nullptr && dims[2] == 1)
    return GradientHessianGradient_2D(in, in_type, out, out_type, dims, borders, coefficients, family);
  if (!checks(who, dims, in, out, coefficients)) return 0;
  const int dimx = dims[0], dimy = dims[1], dimz = dims[2];
  const int64_t nxy = (int64_t)dimx * dimy, n = nxy * dimz;
  std::vector<float> sl, z0, z1, gzv, rv;
  // Besides the result, three full volumes and seven slices are held at once; the slices are cut
  // from sl in the order of the pointers below.
  if (!take(sl, 7 * nxy) || !take(z0, n) || !take(z1, n) || !take(gzv, n) || (out_type != BUF_F32 && !take(rv, n))) {
    say(who, " Fatal error in %s:", " unable to allocate auxiliary buffer.");
    return 0;
  }
  float *gx = sl.data(), *gy = gx + nxy, *Ixy = gy + nxy, *Iyy = Ixy + nxy, *Ixx = Iyy + nxy, *Iyz = Ixx + nxy,
        *Ixz = Iyz + nxy;
  float *Z0 = z0.data(), *Z1 = z1.data(), *Gz = gzv.data();
  float *R = (out_type == BUF_F32) ? static_cast<float *>(out) : rv.data();
  const Filter f{dims, borders, coefficients, family};
  if (!f(in, in_type, Z0, -1, -1, 0)) return say(who, " Fatal error in %s:", " unable to compute Z^0 derivative."), 0;
  // Z1 has no in-plane smoothing because its slices are differentiated again for Ixz and Iyz. Gz
  // is smoothed in x and y, as it is used directly as the z component of the gradient.
  if (!f(in, in_type, Z1, -1, -1, 1)) return say(who, " Fatal error in %s:", " unable to compute Z^1 derivative."), 0;
  if (!f(in, in_type, Gz, 0, 0, 1))
    return say(who, " Fatal error in %s:", " unable to compute Z^1 derivative (edge)."), 0;
  // Runs last of the four volume filters because R may be the input buffer.
  if (!f(in, in_type, R, 0, 0, 2)) return say(who, " Fatal error in %s:", " unable to compute Z^2 derivative."), 0;
  const int sdims[3] = {dimx, dimy, 1};
  const Filter fs{sdims, borders, coefficients, family};
  for (int z = 0; z < dimz; z++) {
    // This progress line goes to stderr whether or not the message flag is on; the carriage return
    // lets each slice overwrite the previous one.
    std::fprintf(stderr, "%s: processing slice %3d/%d\r", who, z, dimz);
    const float *z0s = Z0 + z * nxy, *z1s = Z1 + z * nxy, *gzs = Gz + z * nxy;
    float *rz = R + z * nxy;
    if (!fs(z1s, BUF_F32, Ixz, 1, 0, -1))
      return say(who, " Fatal error in %s:", " unable to compute X^1Z^1 derivative."), 0;
    if (!fs(z1s, BUF_F32, Iyz, 0, 1, -1))
      return say(who, " Fatal error in %s:", " unable to compute Y^1Z^1 derivative."), 0;
    if (!fs(z0s, BUF_F32, Ixx, 2, 0, -1))
      return say(who, " Fatal error in %s:", " unable to compute X^2 derivative."), 0;
    if (!fs(z0s, BUF_F32, Iyy, 0, 2, -1))
      return say(who, " Fatal error in %s:", " unable to compute Y^2 derivative."), 0;
    if (!fs(z0s, BUF_F32, Ixy, 1, 1, -1))
      return say(who, " Fatal error in %s:", " unable to compute X^1Y^1 derivative."), 0;
    if (!fs(z0s, BUF_F32, gx, 1, 0, -1))
      return say(who, " Fatal error in %s:", " unable to compute X^1 derivative (edge)."), 0;
    if (!fs(z0s, BUF_F32, gy, 0, 1, -1))
      return say(who, " Fatal error in %s:", " unable to compute Y^1 derivative (edge)."), 0;
    for (int64_t q = 0; q < nxy; q++) {
      const double a = gx[q], b = gy[q], c = gzs[q];
      // rz supplies the zz term here and receives the result below, so it must be read before the
      // store.
      const double hxx = Ixx[q], hyy = Iyy[q], hzz = rz[q], hxy = Ixy[q], hxz = Ixz[q], hyz = Iyz[q];
      const double num =
          a * (a * hxx + b * hxy + c * hxz) + b * (a * hxy + b * hyy + c * hyz) + c * (a * hxz + b * hyz + c * hzz);
      rz[q] = along_gradient(num, a * a + b * b + c * c);
    }
  }
  if (out_type != BUF_F32) ConvertBuffer(R, BUF_F32, out, out_type, (int)n);
  return 1;
}
