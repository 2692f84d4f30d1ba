// The type table of polygon files and the conversions of one value between
// its memory form, its ascii words and its binary bytes in either byte order.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/formats/polygon_files.h"
#include "surface/formats/polygon_files_internal.h"

using namespace polygon_files_internal;

namespace {

bool is_float_type(int t) { return t == PLY_FLOAT || t == PLY_FLOAT32 || t == PLY_DOUBLE; }
bool is_unsigned_type(int t) { return t == PLY_UINT8 || t == PLY_UCHAR || t == PLY_USHORT || t == PLY_UINT; }

// Fills all three forms of one value. The int form saturates, while the unsigned form drops the
// fraction and wraps: 3e9 gives i = 2147483647 and u = 3000000000, and -1.0 gives u = 4294967295.
// A NaN fails both range tests and ends as INT32_MAX and 0.
Value from_double(double d) {
  Value v;
  v.d = d;
  v.i = (std::fabs(d) < 2147483648.0) ? static_cast<int>(d) : (d < 0 ? INT32_MIN : INT32_MAX);
  const double t = std::trunc(d);
  // The step through int64_t lets negative values wrap in a defined way; beyond its range the
  // conversion would be undefined, hence the limit.
  v.u = (std::fabs(t) < 9.2e18) ? static_cast<unsigned int>(static_cast<uint64_t>(static_cast<int64_t>(t))) : 0u;
  return v;
}
// -1 gives u = 4294967295 and d = -1.0.
Value from_signed(int i) {
  Value v;
  v.i = i;
  v.u = static_cast<unsigned int>(i);
  v.d = i;
  return v;
}
// 4294967295 gives i = -1, while d keeps the true value.
Value from_unsigned(unsigned int u) {
  Value v;
  v.u = u;
  v.i = static_cast<int>(u);
  v.d = u;
  return v;
}

// Looks at the byte at the lowest address of a 16-bit 1, which is 1 only on a little-endian host.
bool host_is_little() {
  const uint16_t one = 1;
  unsigned char b;
  std::memcpy(&b, &one, 1);
  return b == 1;
}

// Reverses the bytes when the file order differs from the host's.
void to_or_from_file_order(unsigned char *p, int size, int file_type) {
  const bool file_little = file_type == PLY_BINARY_LE;
  // Reversing twice restores the bytes, so the same step serves reading and writing. Any file type
  // other than PLY_BINARY_LE counts as big-endian here.
  if (file_little != host_is_little()) std::reverse(p, p + size);
}

}  // namespace

// ---------------------------------------------------------------- value conversions

int get_stored_item(const void *ptr, int type, int *int_val, unsigned int *uint_val, double *double_val) {
  const auto *p = static_cast<const unsigned char *>(ptr);
  Value v;
  switch (type) {
    // The cast makes byte 0xFF read as -1 even where plain char is unsigned.
    case PLY_CHAR: v = from_signed(static_cast<signed char>(p[0])); break;
    case PLY_UINT8:
    case PLY_UCHAR: v = from_unsigned(p[0]); break;
    case PLY_SHORT: {
      int16_t s;
      // memcpy is used because the address may not be aligned for the type.
      std::memcpy(&s, p, 2);
      v = from_signed(s);
      break;
    }
    case PLY_USHORT: {
      uint16_t s;
      std::memcpy(&s, p, 2);
      v = from_unsigned(s);
      break;
    }
    case PLY_INT:
    case PLY_INT32: {
      int32_t s;
      std::memcpy(&s, p, 4);
      v = from_signed(s);
      break;
    }
    case PLY_UINT: {
      uint32_t s;
      std::memcpy(&s, p, 4);
      v = from_unsigned(s);
      break;
    }
    case PLY_FLOAT:
    case PLY_FLOAT32: {
      float f;
      std::memcpy(&f, p, 4);
      v = from_double(f);
      break;
    }
    case PLY_DOUBLE: {
      double f;
      std::memcpy(&f, p, 8);
      v = from_double(f);
      break;
    }
    // The three outputs stay untouched on this path.
    default: std::fprintf(stderr, "get_stored_item: bad type = %d\n", type); return -1;
  }
  *int_val = v.i;
  *uint_val = v.u;
  *double_val = v.d;
  return 0;
}

// Only one of the three values is used: the int for signed types, the unsigned for unsigned types
// and the double for floating ones, so callers pass all three forms of the same value. Narrow
// types keep the low bits: 300 stored as a uchar becomes 44.
int store_item(void *ptr, int type, int int_val, unsigned int uint_val, double double_val) {
  auto *p = static_cast<unsigned char *>(ptr);
  switch (type) {
    case PLY_CHAR: p[0] = static_cast<unsigned char>(int_val); break;
    case PLY_UINT8:
    case PLY_UCHAR: p[0] = static_cast<unsigned char>(uint_val); break;
    case PLY_SHORT: {
      const int16_t s = static_cast<int16_t>(int_val);
      std::memcpy(p, &s, 2);
      break;
    }
    case PLY_USHORT: {
      const uint16_t s = static_cast<uint16_t>(uint_val);
      std::memcpy(p, &s, 2);
      break;
    }
    case PLY_INT:
    case PLY_INT32: std::memcpy(p, &int_val, 4); break;
    case PLY_UINT: std::memcpy(p, &uint_val, 4); break;
    case PLY_FLOAT:
    case PLY_FLOAT32: {
      const float f = static_cast<float>(double_val);
      std::memcpy(p, &f, 4);
      break;
    }
    case PLY_DOUBLE: std::memcpy(p, &double_val, 8); break;
    default: std::fprintf(stderr, "store_item: bad type = %d\n", type); return -1;
  }
  return 0;
}

// Gives -1 for a bad type and 1 for a bad word; read_value treats both as failure.
int get_ascii_item(const char *word, int type, int *int_val, unsigned int *uint_val, double *double_val) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "get_ascii_item: bad type = %d\n", type);
    return -1;
  }
  // The whole word must be a finite number: a word with letters is refused
  // rather than read as its leading digits (or 0), so a damaged file fails.
  errno = 0;
  char *end = nullptr;
  const double d = std::strtod(word, &end);
  // Each test catches another case: no number at all, trailing characters, a value outside
  // double's range, and the words "inf" and "nan", which strtod accepts.
  if (end == word || *end != '\0' || errno == ERANGE || !std::isfinite(d)) return 1;
  // Integer types take the word's leading decimal integer (1e3 is 1, 0x10
  // is 0), held within their 32 bits; a negative uint keeps the bits of its
  // signed value.
  const long lead = std::strtol(word, nullptr, 10);
  // 3000000000 is held at 2147483647. There is no narrowing to 8 or 16 bits at this point: 300 for
  // a uchar comes out as 300.
  const int lead_int = static_cast<int>(std::clamp<long>(lead, INT32_MIN, INT32_MAX));
  Value v;
  // For a uint, "-5" gives 4294967291 and "5000000000" is held at 4294967295. The sign is tested
  // first because strtoul accepts a minus and wraps by itself.
  if (is_float_type(type))
    v = from_double(d);
  else if (type == PLY_UINT)
    v = from_unsigned(word[0] == '-' ? static_cast<unsigned int>(lead_int)
                                     : static_cast<unsigned int>(
                                           std::min<unsigned long>(std::strtoul(word, nullptr, 10), UINT32_MAX)));
  else
    v = from_signed(lead_int);
  *int_val = v.i;
  *uint_val = v.u;
  *double_val = v.d;
  return 0;
}

// Gives 1 when the stream ends inside the value. It does not touch bytes_left; read_value checks
// and lowers that count around this call.
int get_binary_item(PLY_HANDLE *ply, int type, int *int_val, unsigned int *uint_val, double *double_val) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "get_binary_item: bad type = %d\n", type);
    return -1;
  }
  const int size = kTypeSizes[type];
  unsigned char b[8];
  if (std::fread(b, 1, size, ply->fp) != static_cast<size_t>(size)) return 1;
  // The bytes must be in host order before get_stored_item interprets them.
  to_or_from_file_order(b, size, ply->file_type);
  return get_stored_item(b, type, int_val, uint_val, double_val);
}

// The blank after each value separates it from the next. Floating values go out with the six
// significant digits of %g, so 0.1234567 is written as 0.123457.
int write_ascii_item(std::FILE *fp, int int_val, unsigned int uint_val, double double_val, int type) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "write_ascii_item: bad type = %d\n", type);
    return -1;
  }
  if (is_float_type(type))
    std::fprintf(fp, "%g ", double_val);
  else if (is_unsigned_type(type))
    std::fprintf(fp, "%u ", uint_val);
  else
    std::fprintf(fp, "%d ", int_val);
  // The error flag of a stream stays set, so an earlier failed write is reported here too.
  return std::ferror(fp) ? -1 : 0;
}

int write_binary_item(PLY_HANDLE *ply, int int_val, unsigned int uint_val, double double_val, int type) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "write_binary_item: bad type = %d\n", type);
    return -1;
  }
  // Eight bytes hold the largest type, a double.
  unsigned char b[8];
  (void)store_item(b, type, int_val, uint_val, double_val);
  to_or_from_file_order(b, kTypeSizes[type], ply->file_type);
  return std::fwrite(b, 1, kTypeSizes[type], ply->fp) == static_cast<size_t>(kTypeSizes[type]) ? 0 : -1;
}

// A bad type gives 0.0, which looks like a stored zero; only the message tells them apart.
double get_item_value(const void *ptr, int type) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "get_item_value: bad type = %d\n", type);
    return 0.0;
  }
  Value v = decode(static_cast<const unsigned char *>(ptr), type);
  if (is_float_type(type)) return v.d;
  return is_unsigned_type(type) ? static_cast<double>(v.u) : static_cast<double>(v.i);
}

int old_write_ascii_item(std::FILE *fp, const void *ptr, int type) {
  if (!type_ok(type)) {
    std::fprintf(stderr, "old_write_ascii_item: bad type = %d\n", type);
    return -1;
  }
  const Value v = decode(static_cast<const unsigned char *>(ptr), type);
  // Only a uint needs %u, since 4294967295 would print as -1 with %d; the smaller unsigned types
  // fit in an int.
  if (type == PLY_UINT)
    std::fprintf(fp, "%u ", v.u);
  else if (is_float_type(type))
    std::fprintf(fp, "%g ", v.d);
  else
    std::fprintf(fp, "%d ", v.i);
  return std::ferror(fp) ? -1 : 0;
}

// The 0 for an unsupported type matters to layout_other_properties, where it matches no pass.
int ply_type_size(int type) { return type_ok(type) ? kTypeSizes[type] : 0; }

// The position in kTypeNames is the type code, so the table and the codes must stay in the same
// order. An unknown name is no failure of the header: read_header keeps the property, and reading
// an item of it fails later.
int ply_type_code(const char *name) {
  for (int t = PLY_CHAR; t <= PLY_DOUBLE; ++t)
    if (std::strcmp(name, kTypeNames[t]) == 0) return t;
  std::fprintf(stderr, "Type_name %s is not supported\n", name);
  return PLY_INVALID;
}

// Gives 1 for equal texts, the reverse of strcmp's 0; neither may be null.
int ply_equal_strings(const char *a, const char *b) { return std::strcmp(a, b) == 0 ? 1 : 0; }
