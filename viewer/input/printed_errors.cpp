/*
 * Prints the banner and text to stderr, with "?" or empty text for null strings, dropping
 * directories from the path.
 */
#include "viewer/input/printed_errors.h"

#include <cstdio>
#include <cstring>

void PLIV_PrintInputError(const char *routine, const char *file, int line, const char *text) {
  const char *base = file ? std::strrchr(file, '/') : nullptr;
  std::fprintf(stderr, "--     Error %s (%s:%d):\n%s\n", routine ? routine : "?", base ? base + 1 : (file ? file : "?"),
               line, text ? text : "");
}
