/*
 * Writes report heads, and whole reports made of a head, the formatted text and a line end, to
 * standard error. The head writer also serves the unlogged reports, which first map unknown kinds
 * to the error head.
 */
#include "surface/log/printed_reports.h"

#include <cstdarg>
#include <cstdio>

#include "surface/log/plain_report.h"
#include "surface/log/time_strings.h"

void PLIV_report_head(int kind, const char *routine, const char *file, int line) {
  const char *src = PLIV_source_file_name(file);
  if (routine == nullptr) routine = "";
  switch (kind) {
    case MLK_Notice: std::fprintf(stderr, "++     Notice %s (%s:%d @%s):\n", routine, src, line, PLIV_time()); break;
    case MLK_Warning: std::fprintf(stderr, "oo     Warning %s (%s:%d):\n", routine, src, line); break;
    case MLK_Error: std::fprintf(stderr, "--     Error %s (%s:%d):\n", routine, src, line); break;
    case MLK_Critical: std::fprintf(stderr, "**     Critical %s (%s:%d):\n", routine, src, line); break;
    // Kinds without a head, MLK_Text among them, print nothing here, so PLIV_report_printed shows
    // just their text.
    default: break;
  }
}

void PLIV_report_printed(int kind, const char *routine, const char *file, int line, const char *fmt, ...) {
  PLIV_report_head(kind, routine, file, line);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  // The line end is added here, so formats need none of their own.
  std::fputc('\n', stderr);
}
