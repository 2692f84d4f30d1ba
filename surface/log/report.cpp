/*
 * Formats a report once into a string, prints that text under its head on standard error, and
 * passes the same text to the message log when one is set.
 */
#include "surface/log/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "surface/log/printed_reports.h"

namespace {

std::string format_va(const char *fmt, va_list ap) {
  va_list copy;
  // Measuring uses up the argument list it reads, so it works on a copy and leaves ap intact for
  // the real write.
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, ap);
  return std::string(buf.data(), static_cast<size_t>(n));
}

}  // namespace

bool PLIV_report(int kind, int action, const char *routine, const char *file, int line, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = format_va(fmt, ap);
  va_end(ap);
  PLIV_report_head(kind, routine, file, line);
  std::fprintf(stderr, "%s\n", text.c_str());
  DList *log = PLIV_message_log();
  if (log == nullptr) return true;
  return PLIV_RegisterMessage(log, text.c_str(), routine, kind, action);
}
