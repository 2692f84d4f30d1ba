#include "surface/log/plain_report.h"

#include <cstdarg>

#include "surface/log/time_strings.h"

const char *PLIV_source_file_name(const char *file) {
  const char *b = file ? file : "";
  for (const char *p = b; *p; ++p)
    if (*p == '/') b = p + 1;
  return b;
}

void PLIV_report_nolog(int kind, const char *routine, const char *file, int line, const char *fmt, ...) {
  const char *src = PLIV_source_file_name(file);
  switch (kind) {
    case MLK_Notice: std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", routine, src, line, PLIV_time()); break;
    case MLK_Warning: std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", routine, src, line); break;
    case MLK_Critical: std::fprintf(stderr, "**     Critical %s (%s:%d):\n", routine, src, line); break;
    default: std::fprintf(stderr, "--     Error %s (%s:%d):\n", routine, src, line); break;
  }
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
}
