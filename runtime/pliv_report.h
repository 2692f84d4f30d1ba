#pragma once
// The message forms of the surface library, written straight to standard
// error: "Error ROUTINE (MODULE:LINE):\nMESSAGE\n" and its shorter kin.
// Internal to the runtime's surface-library modules.

#include <cstdarg>
#include <cstdio>

namespace pliv_report {

inline constexpr const char* kModule = "pliv_utils";

__attribute__((format(printf, 3, 4))) inline void error(const char* rout, int line, const char* fmt, ...) {
  std::fprintf(stderr, "Error %s (%s:%d):\n", rout, kModule, line);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
}

// As error, but the message is written as given (it carries its own end).
__attribute__((format(printf, 3, 4))) inline void error_raw(const char* rout, int line, const char* fmt, ...) {
  std::fprintf(stderr, "Error %s (%s:%d):\n", rout, kModule, line);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
}

}  // namespace pliv_report

#define PLIV_RT_Err(rout, ...) pliv_report::error((rout), __LINE__, __VA_ARGS__)
