/*
 * Cuts, pads and sizes labels, extracts the field between two delimiters, and rebuilds a quoted
 * expression from several arguments. PLIV_set_string_length chains truncation and padding, while
 * the two argument wrappers try args_in_quotes with one pair of quotes after another. Results are
 * separate heap texts, and null stands for bad input, a failed allocation or no match.
 * PLIV_copy_quoted can write into its input when deblanking; args_in_quotes can empty arguments
 * and moves *kar on success.
 */
#include "runtime/string_fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/text_helpers.h"
#include "runtime/pliv_report.h"
#include "runtime/string_join.h"
#include "runtime/trace.h"

namespace {
bool is_white(char c) { return c == ' ' || (c >= 9 && c <= 13); }
}  // namespace

char* PLIV_truncate_string(const char* buf, int n) {
  ENTRY("PLIV_truncate_string");
  if (buf == nullptr) RETURN(nullptr);
  if (n < 5) {
    std::fprintf(stderr, "Error %s:\nNot worth the effort. N < 5.", "PLIV_truncate_string");
    RETURN(nullptr);
  }
  size_t len = std::strlen(buf);
  // The dots count toward n: with n 8, "abcdefghij" becomes "abcde...". The zeroed spare bytes
  // terminate the text.
  if (len > size_t(n)) {
    char* out = static_cast<char*>(std::calloc(size_t(n) + 3, 1));
    if (out == nullptr) RETURN(nullptr);
    std::memcpy(out, buf, size_t(n) - 3);
    std::memcpy(out + n - 3, "...", 3);
    RETURN(out);
  }
  char* out = static_cast<char*>(std::calloc(len + 2, 1));
  if (out != nullptr) std::memcpy(out, buf, len);
  RETURN(out);
}

char* PLIV_pad_string(const char* buf, char cp, int n, int add2end) {
  ENTRY("PLIV_pad_string");
  if (buf == nullptr || n < 0) RETURN(nullptr);
  char* out = static_cast<char*>(std::calloc(size_t(n) + 2, 1));
  if (out == nullptr) RETURN(nullptr);
  int len = int(std::strlen(buf));
  if (add2end) {
    for (int i = 0; i < n; ++i) out[i] = i < len ? buf[i] : cp;
  } else {
    // Fills from the last position backward, so "7" with cp '0' and n 3 gives "007", and "abcdef"
    // with n 4 keeps "cdef".
    for (int k = 0; k < n; ++k) out[n - 1 - k] = k < len ? buf[len - 1 - k] : cp;
  }
  RETURN(out);
}

char* PLIV_set_string_length(const char* buf, char cp, int n) {
  ENTRY("PLIV_set_string_length");
  if (buf == nullptr) RETURN(nullptr);
  char* t = PLIV_truncate_string(buf, n);
  if (t == nullptr) {
    PLIV_RT_Err("PLIV_set_string_length", "Failed to truncate");
    RETURN(nullptr);
  }
  // Truncation leaves at most n characters, so padding only has to fill here and never cuts.
  if (std::strlen(t) != size_t(n)) {
    char* p = PLIV_pad_string(t, cp, n, 1);
    std::free(t);
    t = p;
  }
  RETURN(t);
}

char* PLIV_copy_quoted(char* s, char* eop, char q1, char q2, int deblank, int withquotes, int* is_closed) {
  ENTRY("PLIV_copy_quoted");
  if (s == nullptr) RETURN(nullptr);
  if (is_closed != nullptr) *is_closed = 0;
  auto stop = [&](const char* q) { return *q == '\0' || (eop != nullptr && q >= eop); };
  char* p = s;
  while (!stop(p) && is_white(*p)) ++p;
  if (stop(p)) RETURN(nullptr);  // nothing to open before the end
  char o = q1 != 0 ? q1 : *p;

  // the first c outside single- and double-quoted stretches, from q
  auto find = [&](char* q, char c) {
    char in = 0;
    for (; !stop(q); ++q) {
      // c is tested before quotes are tracked, so c may itself be a quote character. A miss
      // returns the stopping position rather than null, which lets the caller use it as the end of
      // an unclosed field.
      if (in == 0 && *q == c) return q;
      if (in == 0 && (*q == '\'' || *q == '"'))
        in = *q;
      else if (in != 0 && *q == in)
        in = 0;
    }
    return q;
  };
  if (q1 != 0) p = find(p, o);
  if (stop(p)) RETURN(nullptr);  // no opening character found
  char c = q2 != 0 ? q2 : o;
  // Nested brackets are not counted: with ( and ) as the pair, (a(b)c) closes at the first ) and
  // gives a(b.
  char* r = find(p + 1, c);
  bool closed = *p == o && *r == c;
  if (is_closed != nullptr) *is_closed = closed ? 1 : 0;

  // The delimiters are rewritten next to the content: in "(  ab  )" p moves from 0 to 2 and r from
  // 7 to 5, so the field is "(ab)" with quotes and "ab" without.
  if (deblank) {
    char* q = p + 1;
    while (q < r && is_white(*q)) ++q;
    if (q - 1 > p) {
      *(q - 1) = o;
      p = q - 1;
    }
    char* e = r;
    while (e - 1 > p && is_white(*(e - 1))) --e;
    r = e;
    // never over the terminating NUL of s
    if (*r != '\0') *r = c;
  }
  long flen;
  const char* from;
  if (withquotes) {
    if (r < p) RETURN(nullptr);
    // an unclosed field that ran to the end stops before the NUL
    flen = (*r == '\0' ? r - p : r - p + 1);
    from = p;
  } else {
    // An empty pair such as () returns null although *is_closed is already 1, which tells it apart
    // from an unclosed field.
    if (!(p + 1 < r)) RETURN(nullptr);
    flen = r - p - 1;
    from = p + 1;
  }
  if (flen <= 0) RETURN(nullptr);
  if (flen > 5000) std::fprintf(stderr, "Warning %s:\n Unexpectedly large field!\n", "PLIV_copy_quoted");
  char* out = static_cast<char*>(std::calloc(size_t(flen) + 2, 1));
  if (out == nullptr) {
    std::fprintf(stderr, "Critical error %s (%s:%d):\nFailed To Allocate\n", "PLIV_copy_quoted", pliv_report::kModule,
                 __LINE__);
    RETURN(nullptr);
  }
  std::memcpy(out, from, size_t(flen));
  RETURN(out);
}

char* args_in_quotes(char** argv, int* kar, int N, const char* opq, const char* cloq, int clear) {
  ENTRY("args_in_quotes");
  if (kar == nullptr || argv == nullptr || N == 0 || opq == nullptr || *kar >= N || *kar < 0) RETURN(nullptr);
  if (!begins_with(argv[*kar], opq, 1)) RETURN(nullptr);
  char* gathered = ::strdup(argv[*kar]);
  if (gathered == nullptr) RETURN(nullptr);
  int i = *kar;
  bool closed = cloq != nullptr && ends_with(argv[i], cloq, 1);
  while (!closed && i < N - 1) {
    ++i;
    // Code 1 releases the previous gathered text but not argv[i], which belongs to the caller.
    gathered = PLIV_append_replace_string_eng(gathered, argv[i], " ", 1, 0);
    closed = cloq != nullptr && ends_with(argv[i], cloq, 1);
  }
  // *kar and argv are still unchanged here, so the wrappers can retry with another pair from the
  // same argument.
  if (!closed) {
    std::free(gathered);
    RETURN(nullptr);
  }
  if (clear)
    for (int k = *kar; k < i; ++k) argv[k][0] = '\0';
  *kar = i;
  RETURN(gathered);
}

char* PLIV_args_in_zarl_quotes(char** argv, int* kar, int N, int clear) {
  char* s = args_in_quotes(argv, kar, N, "<", "/>", clear);
  if (s == nullptr) s = args_in_quotes(argv, kar, N, "'<", "/>'", clear);
  if (s == nullptr) s = args_in_quotes(argv, kar, N, "\"<", "/>\"", clear);
  return s;
}

char* PLIV_args_in_plain_quotes(char** argv, int* kar, int N, int clear) {
  char* s = args_in_quotes(argv, kar, N, "'", "'", clear);
  if (s == nullptr) s = args_in_quotes(argv, kar, N, "\"", "\"", clear);
  return s;
}
