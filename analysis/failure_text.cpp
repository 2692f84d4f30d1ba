#include "analysis/failure_text.h"

#include <cstdio>

void failure_text_set(std::string &out, const char *fmt, va_list ap) {
  va_list aq;
  va_copy(aq, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, aq);
  va_end(aq);
  out.assign(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size(), fmt, ap);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
}
