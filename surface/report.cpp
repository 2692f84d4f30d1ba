/*
 * Formats a printf-style message, prints it to standard error under a heading picked by its kind,
 * then passes the same text to the message log if there is one. The result is true without a log,
 * and otherwise what registering the message returns.
 */
#include "surface/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "surface/time_strings.h"

namespace {

std::string format_va(const char *fmt, va_list ap) {
  va_list copy;
  // Measuring uses up an argument list, so the first pass runs on a copy and ap stays fresh for
  // the writing pass.
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, ap);
  return std::string(buf.data(), static_cast<size_t>(n));
}

// Returns a pointer into file, not a copy: "a/b.cpp" gives "b.cpp", and null gives an empty
// string.
const char *base_name(const char *file) {
  const char *b = file;
  for (const char *p = file; p && *p; ++p)
    if (*p == '/') b = p + 1;
  return b ? b : "";
}

}  // namespace

bool PLIV_report(int kind, int action, const char *routine, const char *file, int line, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const std::string text = format_va(fmt, ap);
  va_end(ap);
  const char *src = base_name(file);
  switch (kind) {
    case MLK_Notice:
      std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", routine, src, line, PLIV_time());
      break;
    case MLK_Warning:
      std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", routine, src, line);
      break;
    case MLK_Error:
      std::fprintf(stderr, "--     Error %s (%s:%d):\n", routine, src, line);
      break;
    case MLK_Critical:
      std::fprintf(stderr, "**     Critical %s (%s:%d):\n", routine, src, line);
      break;
    default:
      break;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  DList *log = PLIV_message_log();
  if (log == nullptr) return true;
  return PLIV_RegisterMessage(log, text.c_str(), routine, kind, action);
}
