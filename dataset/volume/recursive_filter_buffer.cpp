/*
 * Converts raw buffers from one datum code to another and runs the one-dimensional recursive
 * filter along the axes of a 3-D buffer. Conversion reads one value at a time as a double, applies
 * the rule of its code pair and stores it. Filtering keeps its running result in out when out
 * holds floats or doubles, and in a temporary float array otherwise. The first filtered axis reads
 * the input, or its converted copy if it holds integers, and each later one reads what the axis
 * before it wrote. A last conversion brings the result to the output type.
 */
#include "dataset/volume/recursive_filter_buffer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "dataset/volume/recursive_filter_messages.h"

namespace {

template <class T>
inline T load_as(const void *p, int64_t i) {
  T v;
  std::memcpy(&v, static_cast<const char *>(p) + i * (int64_t)sizeof(T), sizeof(T));
  return v;
}
template <class T>
inline void store_as(void *p, int64_t i, T v) {
  std::memcpy(static_cast<char *>(p) + i * (int64_t)sizeof(T), &v, sizeof(T));
}

// A double holds every value of the listed integer and float types exactly, so reading through it
// loses nothing. Any code not listed is read as a double, so callers check the code first.
double load(const void *p, int code, int64_t i) {
  switch (code) {
    case BUF_U8: return load_as<uint8_t>(p, i);
    case BUF_S8: return load_as<int8_t>(p, i);
    case BUF_U16: return load_as<uint16_t>(p, i);
    case BUF_S16: return load_as<int16_t>(p, i);
    case BUF_U32: return load_as<uint32_t>(p, i);
    case BUF_S32: return load_as<int32_t>(p, i);
    case BUF_F32: return load_as<float>(p, i);
    default: return load_as<double>(p, i);
  }
}

// Float to an unsigned target with largest value M (NaN gives 0).
inline double unsigned_rule(double x, double M) {
  if (std::isnan(x) || x < 0.0) return 0.0;
  // Adding 0.5 and truncating rounds halves up: 2.5 gives 3, and 254.7 gives 255. Since x is below
  // M here, the result cannot pass M.
  if (x < M) return std::trunc(x + 0.5);
  return M;
}
// Float to a signed target of range L..M (NaN gives 0).
inline double signed_rule(double x, double L, double M) {
  // NaN fails every comparison below and would otherwise come out as M.
  if (std::isnan(x)) return 0.0;
  if (x < L) return L;
  if (x < 0.0) return std::trunc(x - 0.5);
  if (x < M) return std::trunc(x + 0.5);
  return M;
}

bool is_float_code(int c) { return c == BUF_F32 || c == BUF_F64; }

// Whether the (output, input) pair is implemented.
bool pair_implemented(int out, int in) {
  // No row accepts BUF_U32 as input, and integer codes are not paired with themselves because
  // ConvertBuffer copies equal codes before it asks.
  switch (out) {
    case BUF_U8: return in == BUF_U16 || is_float_code(in);
    case BUF_S8: return is_float_code(in);
    case BUF_U16: return in == BUF_U8 || is_float_code(in);
    case BUF_S16: return in == BUF_U16 || is_float_code(in);
    case BUF_U32: return in == BUF_S32 || is_float_code(in);
    case BUF_S32: return is_float_code(in);
    case BUF_F32:
    case BUF_F64:
      return in == BUF_U8 || in == BUF_S8 || in == BUF_U16 || in == BUF_S16 || in == BUF_S32 || is_float_code(in);
    default: return false;
  }
}

// Runs upward through the indices, so a narrowing conversion can share one buffer: float 3 is read
// from bytes 12 to 15 before its 8-bit result goes to byte 3, which has already been read. A
// widening one would overwrite values still to come. Codes and count are taken as checked by the
// caller.
void convert_values(const void *in, int it, void *out, int ot, int64_t n) {
  const bool fin = is_float_code(it);
  for (int64_t i = 0; i < n; i++) {
    const double x = load(in, it, i);
    switch (ot) {
      case BUF_U8: store_as<uint8_t>(out, i, (uint8_t)(fin ? unsigned_rule(x, 255.0) : (x < 255.0 ? x : 255.0))); break;
      case BUF_S8: store_as<int8_t>(out, i, (int8_t)signed_rule(x, -128.0, 127.0)); break;
      case BUF_U16: store_as<uint16_t>(out, i, (uint16_t)(fin ? unsigned_rule(x, 65535.0) : x)); break;
      case BUF_S16:
        store_as<int16_t>(out, i, (int16_t)(fin ? signed_rule(x, -32768.0, 32767.0) : (x < 32767.0 ? x : 32767.0)));
        break;
      case BUF_U32:
        store_as<uint32_t>(out, i, (uint32_t)(fin ? unsigned_rule(x, 4294967295.0) : (x <= 0.0 ? 0.0 : x)));
        break;
      case BUF_S32: {
        // This target drops the fraction, so 2.7 gives 2 and -2.7 gives -2. The limits come before
        // the cast because converting an out-of-range double to an integer is undefined.
        double v = std::isnan(x) ? 0.0 : std::trunc(x);
        if (v < -2147483648.0) v = -2147483648.0;
        if (v > 2147483647.0) v = 2147483647.0;
        store_as<int32_t>(out, i, (int32_t)v);
        break;
      }
      case BUF_F32: store_as<float>(out, i, (float)x); break;
      default: store_as<double>(out, i, x); break;
    }
  }
}

void say(const char *fmt, const char *who) {
  if (!BufferFilterMessagesOn()) return;
  std::fprintf(stderr, fmt, who);
  std::fputc('\n', stderr);
}

constexpr const char *kFilter = "RecursiveFilterOnBuffer";

}  // namespace

int BufferDatumSize(int code) {
  switch (code) {
    case BUF_U8:
    case BUF_S8: return 1;
    case BUF_U16:
    case BUF_S16: return 2;
    case BUF_U32:
    case BUF_S32:
    case BUF_F32: return 4;
    case BUF_F64: return 8;
    default: return 0;
  }
}

void ConvertBuffer(const void *in, int in_type, void *out, int out_type, int length) {
  static const char *who = "ConvertBuffer";
  if (in == out && in_type == out_type) return;
  if (length <= 0) {
    std::fprintf(stderr, " Fatal error in %s: buffer length is negative or zero.\n", who);
    return;
  }
  if (in == nullptr || out == nullptr) {
    std::fprintf(stderr, " Fatal error in %s: NULL buffer(s).\n", who);
    return;
  }
  if (in_type == out_type && BufferDatumSize(in_type) > 0) {
    std::memmove(out, in, (size_t)length * BufferDatumSize(in_type));
    return;
  }
  if (BufferDatumSize(out_type) == 0) {
    std::fprintf(stderr, " Error in %s: such output type not yet handled.\n", who);
    return;
  }
  if (!pair_implemented(out_type, in_type)) {
    std::fprintf(stderr, " Error in %s: such conversion not yet implemented.\n", who);
    return;
  }
  convert_values(in, in_type, out, out_type, length);
}

// This and the three functions after it bypass the checks and messages of ConvertBuffer, so the
// pointers must be valid when n is above 0.
void ConvertFloatToS8(const float *in, signed char *out, int n) {
  if (n > 0) convert_values(in, BUF_F32, out, BUF_S8, n);
}
void ConvertFloatToU8(const float *in, unsigned char *out, int n) {
  if (n > 0) convert_values(in, BUF_F32, out, BUF_U8, n);
}
void ConvertFloatToS16(const float *in, short *out, int n) {
  if (n > 0) convert_values(in, BUF_F32, out, BUF_S16, n);
}
void ConvertFloatToU16(const float *in, unsigned short *out, int n) {
  if (n > 0) convert_values(in, BUF_F32, out, BUF_U16, n);
}

int RecursiveFilterOnBuffer(const void *in, int in_type, void *out, int out_type, const int dims[3],
                            const int borders[3], const int derivatives[3], const float coefficients[3], int family) {
  // The product is formed in double, where it cannot overflow; the voxel count must fit an int
  // because ConvertBuffer takes its length as one. A 2048 x 1024 x 1024 buffer has 2147483648
  // values, one too many.
  if (dims == nullptr || dims[0] < 1 || dims[1] < 1 || dims[2] < 1 ||
      (double)dims[0] * dims[1] * dims[2] > (double)std::numeric_limits<int>::max()) {
    say(" Fatal error in %s: improper buffer's dimension.", kFilter);
    return 0;
  }
  if (in == nullptr || out == nullptr || derivatives == nullptr || coefficients == nullptr) {
    say(" Fatal error in %s: NULL pointer on buffer.", kFilter);
    return 0;
  }
  // Inputs that ConvertBuffer cannot turn into floats would leave the work
  // buffer undefined.
  if (in_type == BUF_U32 || BufferDatumSize(in_type) == 0) {
    say(" Error in %s: such input type not handled.", kFilter);
    return 0;
  }
  const int dx = dims[0], dy = dims[1], dz = dims[2];
  const int64_t nxyz = (int64_t)dx * dy * dz;
  float *temp = nullptr;
  void *work = out;
  int work_type = out_type;
  // Results between axes need fractions and signs that an integer output could not hold.
  if (!is_float_code(out_type)) {
    temp = static_cast<float *>(std::malloc((size_t)nxyz * sizeof(float)));
    if (temp == nullptr) {
      say(" Fatal error in %s: unable to allocate auxiliary buffer.", kFilter);
      return 0;
    }
    work = temp;
    work_type = BUF_F32;
  }
  const void *src = in;
  int src_type = in_type;
  if (!is_float_code(in_type)) {
    ConvertBuffer(in, in_type, work, work_type, (int)nxyz);
    src = work;
    src_type = work_type;
  }
  int b[3] = {0, 0, 0};
  if (borders != nullptr)
    for (int a = 0; a < 3; a++) b[a] = borders[a] > 0 ? borders[a] : 0;
  int64_t lmax = 0;
  // One allocation serves all axes, so it is sized for the longest extended line: lengths 100, 80
  // and 40 with borders of 10 need 120 doubles per array.
  for (int a = 0; a < 3; a++) {
    const int64_t l = (int64_t)dims[a] + 2 * (int64_t)b[a];
    if (l > lmax) lmax = l;
  }
  if (lmax > std::numeric_limits<int>::max()) {
    say(" Error in %s: unable to deal with dimensions = 0.", kFilter);
    std::free(temp);
    return 0;
  }
  double *w = static_cast<double *>(std::malloc((size_t)lmax * 3 * sizeof(double)));
  if (w == nullptr) {
    say(" Fatal error in %s: unable to allocate auxiliary work arrays.", kFilter);
    std::free(temp);
    return 0;
  }
  double *W1 = w, *W2 = w + lmax, *W3 = w + 2 * lmax;
  static const char *const kAxisMsg[3] = {" %s: processing along X.", " %s: processing along Y.",
                                          " %s: processing along Z."};
  static const char *const kLineMsg[3] = {" Error in %s: unable to process X line (y=%d,z=%d).",
                                          " Error in %s: unable to process Y line (x=%d,z=%d).",
                                          " Error in %s: unable to process Z line (x=%d,y=%d)."};
  const int64_t strides[3] = {1, dx, (int64_t)dx * dy};
  bool ok = true;
  for (int a = 0; a < 3 && ok; a++) {
    const int n = dims[a];
    // Written so that a NaN coefficient skips the axis too; a skipped axis leaves src as it is.
    if (n < 5 || derivatives[a] == DERIV_NONE || !(coefficients[a] > 0.0f)) continue;
    say(kAxisMsg[a], kFilter);
    RecursiveCoefficients *rc = InitRecursiveCoefficients(family, derivatives[a], coefficients[a]);
    if (rc == nullptr) {
      say(" %s: unable to allocate coefficients", kFilter);
      ok = false;
      break;
    }
    // The two other axes, outer last.
    const int u = (a == 0) ? 1 : 0, v = (a == 2) ? 1 : 2;
    const int64_t st = strides[a], L = n + 2 * (int64_t)b[a];
    for (int jv = 0; jv < dims[v] && ok; jv++) {
      for (int ju = 0; ju < dims[u]; ju++) {
        const int64_t start = ju * strides[u] + jv * strides[v];
        for (int p = 0; p < n; p++) W1[b[a] + p] = load(src, src_type, start + p * st);
        // The 1-D filter takes samples beyond the line as 0, so repeating the end values moves
        // that step away from the data. With n = 5 and a border of 2, W1[0..1] copy W1[2] and
        // W1[7..8] copy W1[6].
        for (int p = 0; p < b[a]; p++) {
          W1[p] = W1[b[a]];
          W1[b[a] + n + p] = W1[b[a] + n - 1];
        }
        if (!RecursiveFilter1D(rc, W1, W2, W3, W2, (int)L)) {
          if (BufferFilterMessagesOn()) {
            std::fprintf(stderr, kLineMsg[a], kFilter, ju, jv);
            std::fputc('\n', stderr);
          }
          ok = false;
          break;
        }
        if (work_type == BUF_F32) {
          for (int p = 0; p < n; p++) store_as<float>(work, start + p * st, (float)W2[b[a] + p]);
        } else {
          for (int p = 0; p < n; p++) store_as<double>(work, start + p * st, W2[b[a] + p]);
        }
      }
    }
    std::free(rc);
    // The next axis must filter this result, not the input again.
    src = work;
    src_type = work_type;
  }
  // If every axis was skipped this converts or copies the input; if the work was done in out it
  // returns at once.
  if (ok) ConvertBuffer(src, src_type, out, out_type, (int)nxyz);
  std::free(w);
  std::free(temp);
  return ok ? 1 : 0;
}
