/*
 * Formats in two passes, one to measure and one to write.
 */
#include "runtime/formatted_text.h"

#include <cstdio>

std::string ORNU_vformat_text(const char* fmt, va_list ap) {
  std::string out;
  if (fmt == nullptr) return out;
  va_list aq;
  // Measuring uses up its list, so it gets a copy and ap stays fresh for writing.
  va_copy(aq, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, aq);
  va_end(aq);
  if (n <= 0) return out;
  // The extra byte holds the terminator, dropped again by the resize.
  out.assign(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, ap);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string ORNU_format_text(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string out = ORNU_vformat_text(fmt, ap);
  va_end(ap);
  return out;
}
