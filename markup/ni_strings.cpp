/*
 * Supplies the text primitives for reading and writing markup headers: bounded and duplicating
 * copies, name and number tests, a token scanner, and entity escaping in both directions. The
 * quoting functions share append_entities and return new NI text; the number lists are first
 * turned into strings and then joined by quote_string_list. unescape_inplace reverses the escaping
 * inside the caller's own buffer. No state is kept between calls, and null input gives a null,
 * zero, -1 or empty result.
 */
#include "markup/ni_strings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_memory.h"

char *NI_strncpy(char *dest, const char *src, int n) {
  if (dest == nullptr || n == 0) return nullptr;
  if (src == nullptr || n == 1) {
    dest[0] = '\0';
    return dest;
  }
  int i = 0;
  // Stops at n - 1 to keep room for the terminator: with n = 4, "abcdef" leaves "abc" and dest[3]
  // is the NUL.
  for (; i < n - 1 && src[i] != '\0'; i++) dest[i] = src[i];
  dest[i] = '\0';
  return dest;
}

int NI_strlen(const char *str) { return str ? (int)strlen(str) : 0; }

char *NI_strdup(const char *str) {
  if (str == nullptr) return nullptr;
  size_t n = strlen(str);
  char *d = NI_malloc(char, n + 1);
  memcpy(d, str, n + 1);
  return d;
}

char *NI_strdup_len(const char *str, int n) {
  if (str == nullptr || n < 0) return nullptr;
  // Bounds the copy by the source's own terminator, so a source shorter than n is not read past
  // its end.
  size_t ln = strnlen(str, (size_t)n);
  char *d = NI_malloc(char, (size_t)n + 1);
  memcpy(d, str, ln);
  d[n] = '\0';
  return d;
}

// The comparison is exact and case-sensitive; null entries are passed over, and the first of
// several equal entries wins.
int string_index(const char *targ, int nstr, char *const *str) {
  if (targ == nullptr || nstr <= 0 || str == nullptr) return -1;
  for (int i = 0; i < nstr; i++)
    if (str[i] != nullptr && strcmp(str[i], targ) == 0) return i;
  return -1;
}

namespace {
inline bool ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// A character that ends (or cannot start) an unquoted token.
inline bool token_end(unsigned char c) {
  // Quote characters are not in this set, so find_string's skipping stops on one and can treat it
  // as the start of a quoted token.
  return c > 127 || !isgraph(c) || isspace(c) || c == '/' || c == '<' || c == '=' || c == '>';
}
}  // namespace

int NI_is_name(const char *str) {
  if (str == nullptr || str[0] == '\0' || !ascii_letter((unsigned char)str[0])) return 0;
  for (const char *p = str + 1; *p; p++) {
    unsigned char c = (unsigned char)*p;
    if (!ascii_letter(c) && !ascii_digit(c) && c != '-' && c != '.' && c != '_' && c != ':') return 0;
  }
  return 1;
}

// In a="b c" with nst = 1, the '=' is skipped, the quote is found at 2, and the result is i = 3, j
// = 6, without the quotes. After a quoted token j is the closing quote itself, so a further search
// has to start at j + 1 or that quote would open a new token. An unclosed quote gives j = nch, and
// "" gives i equal to j.
NI_intpair find_string(int nst, int nch, const char *ch) {
  NI_debug_print("  ENTER find_string: nst=%d nch=%d\n", nst, nch);
  NI_intpair ans = {-1, -1};
  if (nch < 2 || nst >= nch || ch == nullptr) return ans;
  int ii = nst;
  while (ii < nch && token_end((unsigned char)ch[ii])) ii++;
  if (ii >= nch) return ans;
  if (ch[ii] == '"' || ch[ii] == '\'') {
    if (ii == nch - 1) return ans;
    char q = ch[ii];
    int jj = ii + 1;
    while (jj < nch && ch[jj] != q) jj++;
    ans.i = ii + 1;
    ans.j = jj;
    return ans;
  }
  int jj = ii + 1;
  while (jj < nch && !token_end((unsigned char)ch[jj])) jj++;
  ans.i = ii;
  ans.j = jj;
  return ans;
}

namespace {
// Line ends are written as numeric references because unescape_inplace turns a raw carriage return
// into a newline; only the reference brings '\r' back unchanged.
void append_entities(std::string &out, const char *str) {
  for (const char *p = str; *p; p++) {
    switch (*p) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\n': out += "&#x0a;"; break;
      case '\r': out += "&#x0d;"; break;
      default: out += *p;
    }
  }
}
}  // namespace

char *quote_string(const char *str) {
  std::string out = "\"";
  if (str) append_entities(out, str);
  out += '"';
  return NI_strdup(out.c_str());
}

// A null entry still keeps its place between separators: "a", null, "b" with ',' gives "a,,b". A
// zero sep means ','.
char *quote_string_list(int num, char *const *str, char sep) {
  if (num <= 0 || str == nullptr) return NI_strdup("\"\"");
  if (num == 1) return quote_string(str[0]);
  if (sep == '\0') sep = ',';
  std::string out = "\"";
  for (int i = 0; i < num; i++) {
    if (i > 0) out += sep;
    if (str[i]) append_entities(out, str[i]);
  }
  out += '"';
  return NI_strdup(out.c_str());
}

// Each number becomes a temporary string so that quote_string_list can do the joining; the
// temporaries are freed here, and only the joined text goes to the caller.
char *quote_int_list(int num, const int *val, char sep) {
  if (num <= 0 || val == nullptr) return NI_strdup("\"\"");
  char **s = NI_malloc(char *, sizeof(char *) * num);
  for (int i = 0; i < num; i++) {
    char b[32];
    snprintf(b, sizeof b, "%d", val[i]);
    s[i] = NI_strdup(b);
  }
  char *out = quote_string_list(num, s, sep);
  for (int i = 0; i < num; i++) NI_free(s[i]);
  NI_free(s);
  return out;
}

// "%14.7g" with the padding blanks taken off both ends.
static std::string trimmed_g(const char *fmt, double v) {
  char b[64];
  snprintf(b, sizeof b, fmt, v);
  std::string s = b;
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(a, e - a + 1);
}

char *quote_float_list(int num, const float *val, char sep) {
  if (num <= 0 || val == nullptr) return NI_strdup("\"\"");
  char **s = NI_malloc(char *, sizeof(char *) * num);
  // Seven digits hide the error of widening to double, so 0.1f is written as 0.1; untrimmed, the
  // padding would end up inside the list.
  for (int i = 0; i < num; i++) s[i] = NI_strdup(trimmed_g("%14.7g", val[i]).c_str());
  char *out = quote_string_list(num, s, sep);
  for (int i = 0; i < num; i++) NI_free(s[i]);
  NI_free(s);
  return out;
}

// Reads at ii and writes at jj in the same buffer. This works because no replacement is longer
// than what it replaces, so jj never passes ii. Returns the number of replacements, not the new
// length.
int unescape_inplace(char *str) {
  if (str == nullptr) return 0;
  int nn = 0;
  size_t ll = strlen(str), ii = 0, jj = 0;
  while (ii < ll) {
    char c = str[ii];
    if (c == '\r') {
      str[jj++] = '\n';
      // A CR LF pair becomes one newline and counts as one replacement.
      ii += (ii + 1 < ll && str[ii + 1] == '\n') ? 2 : 1;
      nn++;
      continue;
    }
    if (c == '&') {
      struct { const char *ent; char ch; } tab[] = {
          {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool done = false;
      for (auto &t : tab) {
        size_t el = strlen(t.ent);
        if (ii + el <= ll && strncmp(str + ii, t.ent, el) == 0) {
          // The output is not scanned again, so "&amp;lt;" becomes "&lt;" and not "<".
          str[jj++] = t.ch;
          ii += el;
          nn++;
          done = true;
          break;
        }
      }
      if (done) continue;
      // Accepts "&#" with a digit or "&#x" with a hex digit; any other '&' falls through and is
      // copied as it stands.
      if (ii + 2 < ll && str[ii + 1] == '#' &&
          (isdigit((unsigned char)str[ii + 2]) ||
           (ii + 3 < ll && str[ii + 2] == 'x' && isxdigit((unsigned char)str[ii + 3])))) {
        bool hex = str[ii + 2] == 'x';
        size_t kk = ii + (hex ? 3 : 2);
        size_t stop = kk;
        while (stop < ll && str[stop] != ';') stop++;
        std::string num(str + kk, stop - kk);
        unsigned int val = 0;
        int got = sscanf(num.c_str(), hex ? "%x" : "%u", &val);
        // Only the low 8 bits are kept: "&#x0a;" gives 10, a newline, and "&#x141;" gives 0x41,
        // 'A'.
        str[jj++] = (got == 1) ? (char)(val & 0xff) : '?';
        ii = (stop < ll) ? stop + 1 : stop;
        nn++;
        continue;
      }
    }
    str[jj++] = c;
    ii++;
  }
  str[jj] = '\0';
  return nn;
}

int NI_count_numbers(int nstr, char *const *str) {
  if (nstr <= 0 || str == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < nstr; i++) {
    const char *s = str[i];
    if (s == nullptr) continue;
    // "N/A" has to match as a whole, while NAN and INF are matched on their first three letters;
    // case is ignored in all three.
    if (strcasecmp(s, "N/A") == 0 || strncasecmp(s, "NAN", 3) == 0 || strncasecmp(s, "INF", 3) == 0) {
      count++;
      continue;
    }
    char *end = nullptr;
    strtod(s, &end);
    // A number may be followed by a blank and more text: "12 mm" counts, "12mm" does not.
    if (*end == '\0' || isspace((unsigned char)*end)) count++;
  }
  return count;
}

// Returns a pointer into path, so there is nothing to free and it lives only as long as path. k is
// the number of parent directories kept: for "/a/b/c", k = 0 gives "c" and k = 1 gives "b/c". With
// too few slashes the whole path comes back.
const char *NI_path_tail(const char *path, int k) {
  if (path == nullptr) return nullptr;
  int len = (int)strlen(path);
  if (len <= 1) return path;
  if (k < 0) k = 0;
  int end = len - 1;
  if (path[end] == '/') end--;  // a final slash is ignored
  int seen = 0;
  for (int i = end; i >= 0; i--) {
    if (path[i] == '/') {
      if (seen == k) return path + i + 1;
      seen++;
    }
  }
  return path;
}
