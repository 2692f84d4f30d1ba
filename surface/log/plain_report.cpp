/*
 * Prints a report to standard error without logging it, and shortens source paths for the heads.
 */
#include "surface/log/plain_report.h"

#include <cstdarg>

#include "surface/log/printed_reports.h"

const char *PLIV_source_file_name(const char *file) {
  const char *b = file ? file : "";
  // Returns a pointer into file, not a copy: "a/b.cpp" gives "b.cpp", and a path ending in '/'
  // gives "".
  for (const char *p = b; *p; ++p)
    if (*p == '/') b = p + 1;
  return b;
}

void PLIV_report_nolog(int kind, const char *routine, const char *file, int line, const char *fmt, ...) {
  // Kinds without a head of their own print the error head.
  const bool headed = kind == MLK_Notice || kind == MLK_Warning || kind == MLK_Critical;
  PLIV_report_head(headed ? kind : MLK_Error, routine, file, line);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
}
