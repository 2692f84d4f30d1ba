/*
 * Converts between integers and hexadecimal text, and joins or prints arrays of texts. The
 * conversions work on at most 32 bits, that is 8 digits or 4 bytes. Null entries are skipped when
 * joining but shown as "<NULL>" when printing.
 */
#include "runtime/hex_text.h"

#include <cstdlib>
#include <cstring>

// Each digit shifts the value up by 16, so "1F" gives 1 * 16 + 15 = 31. A text shorter than
// ndigits ends in the error branch, because its terminator is not a digit. A result of 0 may
// therefore be a value or a failure.
long r_hex_str_to_long(const char* str, int ndigits) {
  if (ndigits < 1 || ndigits > 8 || str == nullptr) return 0;
  long v = 0;
  for (int i = 0; i < ndigits; ++i) {
    char c = str[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else {
      std::fprintf(stderr, "r_hex_str_to_long: invalid input string <%8s>\n", str);
      return 0;
    }
    v = v * 16 + d;
  }
  return v;
}

int r_ulong_to_hex_str(char* dest, unsigned long value, int nbytes, int pad) {
  if (dest == nullptr) return 0;
  if (nbytes < 1 || nbytes > 4) {
    dest[0] = '\0';
    return 0;
  }
  unsigned long v = value & 0xffffffffUL;
  int c = (v >> 24) ? 4 : (v >> 16) ? 3 : (v >> 8) ? 2 : 1;
  // A value wider than nbytes keeps its low bytes: 0x123456 with nbytes 2 gives "3456". With
  // nbytes 4, 0x1234 gives "1234", or "00001234" with pad.
  int n = (pad || c >= nbytes) ? nbytes : c;
  static const char hex[] = "0123456789ABCDEF";
  for (int i = 0; i < n; ++i) {
    unsigned b = unsigned(v >> (8 * (n - 1 - i))) & 0xffu;
    dest[2 * i] = hex[b >> 4];
    dest[2 * i + 1] = hex[b & 0xf];
  }
  dest[2 * n] = '\0';
  return n;
}

char* r_join_str_array(char** strs, int nstr, const char* sep) {
  if (nstr <= 0 || strs == nullptr) return nullptr;
  if (sep == nullptr) sep = " ";
  // total starts at 1 for the terminator. For "a", null, "b" with ", " it reaches 1 + 1 + 3 = 5,
  // and if all entries are null the result is an empty text.
  size_t seplen = std::strlen(sep), total = 1;
  bool first = true;
  for (int i = 0; i < nstr; ++i) {
    if (strs[i] == nullptr) continue;
    total += std::strlen(strs[i]) + (first ? 0 : seplen);
    first = false;
  }
  char* out = static_cast<char*>(std::calloc(total, 1));
  if (out == nullptr) return nullptr;
  char* p = out;
  first = true;
  for (int i = 0; i < nstr; ++i) {
    if (strs[i] == nullptr) continue;
    if (!first) {
      std::memcpy(p, sep, seplen);
      p += seplen;
    }
    size_t l = std::strlen(strs[i]);
    std::memcpy(p, strs[i], l);
    p += l;
    first = false;
  }
  return out;
}

int r_print_str_range(FILE* fp, const char* title, int nstr, char** strs, int start, int end, const char* sep,
                      int newline) {
  if (strs == nullptr || fp == nullptr || nstr <= 0) return 1;
  if (title != nullptr) std::fputs(title, fp);
  if (end > nstr - 1) end = nstr - 1;
  if (start < 1) start = 0;
  // The title is already out by now, even when the clamped range is empty.
  if (end < start) return 1;
  std::fputs(strs[start] != nullptr ? strs[start] : "<NULL>", fp);
  for (int i = start + 1; i <= end; ++i) {
    if (sep != nullptr) std::fputs(sep, fp);
    std::fputs(strs[i] != nullptr ? strs[i] : "<NULL>", fp);
  }
  if (newline) std::fputc('\n', fp);
  return 0;
}
