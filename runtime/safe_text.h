#pragma once
// Bounded text building and raw writes that use no library formatter and no
// allocation, so that they can run inside a signal handler.

#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace ornu_safe {

// A small bounded text builder that uses no library formatter, so it can run
// inside a signal handler.  Output beyond the capacity is dropped.
struct Out {
  Out(char* b, int c) : buf(b), cap(c) {}
  char* buf;
  int cap;  // usable characters (buffer size - 1)
  int len = 0;
  void ch(char c) {
    if (len < cap) buf[len++] = c;
  }
  void str(const char* s, int maxlen = -1) {
    if (!s) s = "(null)";
    for (int i = 0; s[i] && (maxlen < 0 || i < maxlen); ++i) ch(s[i]);
  }
  void num(long long v) {
    char tmp[24];
    int n = 0;
    unsigned long long u = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    do {
      tmp[n++] = char('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) ch('-');
    while (n) ch(tmp[--n]);
  }
  // "%*.*s" with width and precision d applied to the run `fill` of
  // length flen: d-min(d,flen) blanks, then min(d,flen) fill characters.
  void indent(int d, const char* fill, int flen) {
    if (d < 0) d = 0;
    int take = d < flen ? d : flen;
    for (int i = 0; i < d - take; ++i) ch(' ');
    for (int i = 0; i < take; ++i) ch(fill[i]);
  }
  int finish() {
    buf[len] = '\0';
    return len;
  }
};


inline void write_all(int fd, const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= size_t(w);
  }
}

inline void write_str(int fd, const char* s) { write_all(fd, s, std::strlen(s)); }

}  // namespace ornu_safe
