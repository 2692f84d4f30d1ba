/*
 * Builds edited copies of C strings, inserts and appends in place, prints and shortens texts, and
 * finds option lines in help output. Ownership differs by function: the escaping and replacing
 * ones return new blocks to be released with free, insertion may move the caller's block, and
 * summaries live in static buffers. line_begins_with returns a pointer into the text it was given
 * and uses summarize_string for its warnings.
 */
#include "runtime/string_edit.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {
// A character listed twice in ca counts twice, so PLIV_EscapeChars puts es before it twice.
size_t count_in(const char* ca, char c) {
  size_t k = 0;
  for (const char* p = ca; *p; ++p)
    if (*p == c) ++k;
  return k;
}
}  // namespace

char* PLIV_EscapeChars(const char* s1, const char* ca, const char* es) {
  ENTRY("PLIV_EscapeChars");
  if (s1 == nullptr || ca == nullptr || es == nullptr) RETURN(nullptr);
  size_t nmatch = 0, le = std::strlen(es), l1 = std::strlen(s1);
  for (const char* p = s1; *p; ++p) nmatch += count_in(ca, *p);
  // Each match adds le characters and the original stays: "a,b" with ca "," and es "##" needs 3 +
  // 2 + 1 = 6 bytes and becomes "a##,b".
  char* out = static_cast<char*>(std::calloc(l1 + le * nmatch + 1, 1));
  if (out == nullptr) RETURN(nullptr);
  size_t k = 0;
  for (const char* p = s1; *p; ++p) {
    for (size_t m = count_in(ca, *p); m > 0; --m) {
      std::memcpy(out + k, es, le);
      k += le;
    }
    out[k++] = *p;
  }
  out[k] = '\0';
  RETURN(out);
}

char* PLIV_ReplaceChars(const char* s1, const char* ca, const char* es) {
  ENTRY("PLIV_ReplaceChars");
  if (s1 == nullptr || ca == nullptr || es == nullptr) RETURN(nullptr);
  size_t le = std::strlen(es);
  std::string out;
  for (const char* p = s1; *p; ++p) {
    // Here a character listed twice in ca is still replaced once, and an empty es deletes it.
    if (std::strchr(ca, *p) != nullptr && *p != '\0')
      out.append(es, le);
    else
      out += *p;
  }
  char* r = static_cast<char*>(std::calloc(out.size() + 1, 1));
  if (r != nullptr) std::memcpy(r, out.data(), out.size());
  RETURN(r);
}

// *s must be a malloc'd block, because it may be reallocated. *nalloc counts characters without
// the terminator. After growth the old *s and pos are invalid, so callers go on with the returned
// pointer.
char* PLIV_Insert_String(char** s, char* pos, const char* ins, int* nalloc) {
  if (s == nullptr || nalloc == nullptr || pos == nullptr || *s == nullptr) return nullptr;
  char* t = *s;
  if (ins == nullptr || ins[0] == '\0') return t;
  // Kept as an offset, since pos would point into released memory after a realloc.
  long off = pos - t;
  long len = long(std::strlen(t)), k = long(std::strlen(ins));
  // An offset equal to len is allowed and appends.
  if (off < 0 || off > len) {
    ERROR_message("Inserting outside of boundaries of string");
    return t;
  }
  if (len + k >= *nalloc) {
    // Growth goes in steps of 500: with *nalloc 10, length 8 and 3 to insert, it becomes 510 in a
    // block of 511 bytes.
    long na = *nalloc;
    while (na <= len + k) na += 500;
    char* nt = static_cast<char*>(std::realloc(t, size_t(na) + 1));
    if (nt == nullptr) {
      ERROR_message("Failed to allocate for %ld chars", na + 1);
      return t;
    }
    t = nt;
    *s = t;
    *nalloc = int(na);
  }
  // The regions overlap, hence memmove; the extra 1 carries the terminator along. "XY" at offset 2
  // of "abcd" gives "abXYcd".
  std::memmove(t + off + k, t + off, size_t(len - off) + 1);
  std::memcpy(t + off, ins, size_t(k));
  return t;
}

void PLIV_print_string_head(const char* s, const char* prefix, const char* suffix, int n, int whole, FILE* fp) {
  if (fp == nullptr) fp = stdout;
  if (prefix != nullptr) std::fputs(prefix, fp);
  if (s != nullptr) {
    size_t m = std::strlen(s);
    // A negative n means no limit.
    if (n >= 0 && size_t(n) < m) m = size_t(n);
    for (size_t i = 0; i < m; ++i) {
      if (!whole && s[i] == '\n') break;
      std::fputc(s[i], fp);
    }
  }
  if (suffix != nullptr) std::fputs(suffix, fp);
}

char* PLIV_strncat(char* dst, const char* src, int max) {
  if (dst == nullptr || src == nullptr) return dst;
  // max bounds the whole result without its terminator, so dst needs max + 1 bytes. With 7
  // characters there and max 10, at most 3 are added.
  int l = int(std::strlen(dst));
  if (l < max) std::strncat(dst, src, size_t(max - l));
  return dst;
}

char* summarize_string(const char* s, int lmax) {
  ENTRY("summarize_string");
  // Ten buffers take turns, so several summaries can serve one print call; a result is overwritten
  // by the tenth call after it.
  static char bufs[10][250];
  static int k = 0;
  k = (k + 1) % 10;
  char* b = bufs[k];
  b[0] = '\0';
  if (s == nullptr) RETURN(b);
  int nmx = lmax < 249 ? lmax : 249;
  // Limits below 8 are raised to 8, leaving 3 characters of the text around the 5 of " ... ".
  if (nmx - 5 < 3) nmx = 8;
  int ls = int(std::strlen(s));
  if (ls <= nmx) {
    std::memcpy(b, s, size_t(ls) + 1);
    RETURN(b);
  }
  // A limit of 50 leaves 45 characters: 22 from the front and 23 from the end.
  int nb = (nmx - 5) / 2, ne = nmx - 5 - nb;
  std::memcpy(b, s, size_t(nb));
  std::memcpy(b + nb, " ... ", 5);
  std::memcpy(b + nb + 5, s + ls - ne, size_t(ne));
  b[nmx] = '\0';
  RETURN(b);
}

char* line_begins_with(const char* l, const char* opt, int* nb, const char* term, const char* bracketers,
                       int mintoend) {
  ENTRY("line_begins_with");
  if (l == nullptr || opt == nullptr) {
    ERROR_message("NULL option or null string");
    RETURN(nullptr);
  }
  if (bracketers != nullptr && std::strlen(bracketers) % 2 != 0) {
    ERROR_message("Must have even number of chars in bracketers. Have %d", int(std::strlen(bracketers)));
    RETURN(nullptr);
  }
  // A search that finds nothing leaves -1 here, but the two argument checks above return without
  // touching *nb.
  if (nb) *nb = -1;
  const char* start = l;
  size_t n = std::strlen(opt);
  for (;;) {
    const char* occ = std::strstr(start, opt);
    if (occ == nullptr) RETURN(nullptr);
    bool ok = true;
    char open = 0;
    const char* close_at = nullptr;
    if (bracketers != nullptr && occ > start) {
      // An even position in bracketers is an opener with its partner next to it: in "[]<>()", '<'
      // is at 2 and '>' at 3. strchr also matches the terminator, hence the extra test.
      const char* bp = std::strchr(bracketers, occ[-1]);
      if (bp != nullptr && occ[-1] != '\0') {
        long pos = bp - bracketers;
        if (pos % 2 == 1) {
          std::fprintf(stderr, "Warning %s:\n ", "line_begins_with");
          std::fprintf(stderr, "Closing bracket before option '%s'! >>%s<<\n", opt, summarize_string(start, 50));
        } else {
          open = bp[0];
          char close = bp[1];
          close_at = std::strchr(occ + n, close);
          if (close_at == nullptr) {
            std::fprintf(stderr, "Warning %s:\n ", "line_begins_with");
            std::fprintf(stderr, "No closing bracket '%c' found for >>%s<< on option '%s'\n", close,
                         summarize_string(start, 50), opt);
            ok = false;
            open = 0;
          }
        }
      }
    }
    if (ok && term != nullptr) {
      // Without this check "-np" would match the start of "-npb". The end of the text is accepted
      // as well.
      char c = occ[n];
      if (c != '\0' && std::strchr(term, c) == nullptr) ok = false;
    }
    if (ok && mintoend > 0) {
      // With a bracketed option the walk to the line's end starts at the closing bracket, so
      // quotes and newlines inside the brackets are not seen.
      const char* p = close_at ? close_at : occ + n;
      char quote = 0;
      for (; *p; ++p) {
        // A newline within quotes does not end the line.
        if (quote) {
          if (*p == quote) quote = 0;
          continue;
        }
        if (*p == '\'' || *p == '"') {
          quote = *p;
          continue;
        }
        // Codes 10 to 13 are line feed, vertical tab, form feed and carriage return.
        if (*p >= 10 && *p <= 13) break;
      }
      // With mintoend 5, "-np PORT" passes, as 5 characters follow the option, while "-np X" has
      // just 2.
      if (p - (occ + n) < mintoend) ok = false;
    }
    if (ok) {
      if (occ == start) {
        if (nb) *nb = 0;
      } else {
        const char* p = occ - 1;
        for (; p > start && *p != '\n'; --p) {
          if (*p == ' ' || *p == '\t') continue;
          if (open != 0) {
            if (*p == open) continue;
            ok = false;
            break;
          }
        }
        if (ok) {
          const char* ls = occ;
          while (ls > start && ls[-1] != '\n') --ls;
          // *nb is the number of characters before the option on its line, 3 for "   -np".
          if (nb) *nb = int(occ - ls);
        }
      }
    }
    if (ok) RETURN(const_cast<char*>(occ));
    // A rejected occurrence is passed by one character, so overlapping ones are still tried.
    start = occ + 1;
    if (*start == '\n' || *start == '\0') RETURN(nullptr);
  }
}
