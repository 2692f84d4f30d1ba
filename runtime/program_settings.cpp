/*
 * Keeps program-wide settings in variables private to this unit, reached through setters and
 * getters; the debug level alone is filled from the environment on first use.
 */
#include "runtime/program_settings.h"

#include <cctype>

#include "runtime/environ.h"

namespace {
int overwrite_ok = 0;
char index_prefix = '#';
int debug_level = 0;
bool debug_level_read = false;

// A leading decimal integer (blanks and a sign allowed); 0 otherwise.
int leading_int(const char* s) {
  // Text after the digits is ignored: "-12abc" gives -12.
  if (!s) return 0;
  while (*s && std::isspace((unsigned char)*s)) ++s;
  int sign = 1;
  if (*s == '+' || *s == '-') {
    if (*s == '-') sign = -1;
    ++s;
  }
  long v = 0;
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s - '0');
    if (v > 1000000000L) break;
    ++s;
  }
  return (int)(sign * v);
}
}  // namespace

void THD_set_overwrite_ok(int flag) { overwrite_ok = flag; }
int THD_get_overwrite_ok(void) { return overwrite_ok; }

void EDIT_set_index_prefix(char c) { index_prefix = c; }
char EDIT_get_index_prefix(void) { return index_prefix; }

int atlas_debug_level(void) {
  // The flag is separate because 0 is a valid level and cannot mean "not read yet".
  if (!debug_level_read) {
    debug_level = leading_int(my_getenv("ORNU_WAMI_DEBUG"));
    debug_level_read = true;
  }
  return debug_level;
}

void set_atlas_debug_level(int lev) {
  debug_level = lev;
  // Keeps a later query from replacing this level with the environment's.
  debug_level_read = true;
}
