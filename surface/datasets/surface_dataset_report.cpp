/*
 * Writes a report straight to standard error: a head chosen by kind, the formatted text, then a
 * line end if the format lacks one.
 */
#include "surface/datasets/surface_dataset_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char *base_name(const char *file) {
  // The result points into `file`, so it needs no free: "a/b/c.cpp" gives "c.cpp".
  const char *b = file ? file : "";
  for (const char *p = b; *p; ++p)
    if (*p == '/') b = p + 1;
  return b;
}

}  // namespace

void PLIV_DsetReport(int kind, const char *routine, const char *file, int line, const char *fmt, ...) {
  const char *who = routine ? routine : "";
  switch (kind) {
    case PLIV_DREP_ERROR_LINE: std::fprintf(stderr, "Error %s: ", who); break;
    case PLIV_DREP_CRITICAL: std::fprintf(stderr, "Critical error %s (%s:%d):\n", who, base_name(file), line); break;
    case PLIV_DREP_WARNING: std::fprintf(stderr, "Warning %s:\n ", who); break;
    case PLIV_DREP_NOTICE: std::fprintf(stderr, "Notice %s:\n", who); break;
    default: std::fprintf(stderr, "Error %s (%s:%d):\n", who, base_name(file), line); break;
  }
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  // The empty format is tested first, so fmt[n - 1] is not read before the string.
  const size_t n = std::strlen(fmt);
  if (n == 0 || fmt[n - 1] != '\n') std::fputc('\n', stderr);
}
