/*
 * Reads one line character by character and turns its ending into "\n".
 */
#include "runtime/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
int use_fgets = 0;
int last_overlong = 0;
}  // namespace

void ornu_fgets_setskip(int skip) { use_fgets = skip; }
int ornu_fgets_overlong(void) { return last_overlong; }

char* ornu_fgets(char* buf, int n, FILE* fp) {
  last_overlong = 0;
  if (buf == nullptr || fp == nullptr || n < 2) return nullptr;
  // On a terminal, looking past the newline would wait for more input.
  if (use_fgets || ::isatty(::fileno(fp))) return std::fgets(buf, n, fp);
  int nin = 0;
  for (;;) {
    int c = std::getc(fp);
    if (c == EOF) break;
    bool end = false;
    if (c == '\r' || c == '\n') {
      int other = c == '\r' ? '\n' : '\r';
      int d = std::getc(fp);
      // Only the opposite character completes a pair, so the second "\n" of "\n\n" goes back and
      // remains an empty line.
      if (d != other && d != EOF) std::ungetc(d, fp);
      c = '\n';
      end = true;
    }
    buf[nin++] = char(c);
    if (nin == n - 1) {
      std::fprintf(stderr, "**Error: Line too long for buffer of %d chars.", n);
      last_overlong = 1;
      errno = EOVERFLOW;
      return nullptr;
    }
    if (end) break;
  }
  if (nin == 0) return nullptr;
  buf[nin] = '\0';
  return buf;
}
