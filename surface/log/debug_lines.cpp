/*
 * Writes a progress head stamped with the local time, then the caller's formatted text, to
 * standard error.
 */
#include "surface/log/debug_lines.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

void PLIV_debug_line(const char *routine, const char *file, int line, const char *fmt, ...) {
  // Keeps what follows the last slash, so "surface/log/a.cpp" prints as "a.cpp"; a null file
  // prints as empty.
  const char *base = file ? file : "";
  for (const char *p = base; *p; ++p)
    if (*p == '/') base = p + 1;
  std::time_t t = std::time(nullptr);
  std::tm parts{};
  localtime_r(&t, &parts);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &parts);
  std::fprintf(stderr, "##      %s (%s:%d  @%s):\n", routine, base, line, clock);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
}
