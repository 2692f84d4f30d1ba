/*
 * Small helpers for C strings, string arrays and records: trimming, replacing characters,
 * unquoting, testing prefixes and suffixes, shortening names and freeing. Most of the text helpers
 * edit the caller's buffer in place and return the same pointer, so they need writable strings.
 * Two others return static storage that later calls overwrite, and between_quotes may return new
 * memory.
 */
#include "runtime/text_helpers.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/bounded_search.h"
#include "runtime/dataset_names.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// Bytes from 128 up never count as blanks, so bytes of multi-byte characters are kept whatever the
// locale.
bool is_white(unsigned char c) { return c < 128 && std::isspace(c); }

// strchr also finds the terminating NUL, so zero has to be excluded first.
bool is_trim_punct(unsigned char c) { return c != 0 && std::strchr("()*,:;<>?[]", c) != nullptr; }

// Shared scheme of deblank_str and trim_punct_str: count the leading bytes
// of the set, scan back over trailing ones (never looking at the first
// byte), then move the kept bytes to the front.
template <class Pred>
char* trim_both_ends(char* s, Pred in_set) {
  if (!s) return s;
  int n = (int)std::strlen(s);
  if (n == 0) return s;
  int bb = 0;
  while (bb < n && in_set((unsigned char)s[bb])) ++bb;
  int ee = n - 1;
  while (ee > 0 && in_set((unsigned char)s[ee])) --ee;
  // This holds when every byte is in the set: for three blanks bb ends at 3 and ee at 0. For "  ab
  // " they are 2 and 3, so two bytes are kept.
  if (bb > ee) {
    s[0] = '\0';
    return s;
  }
  int len = ee - bb + 1;
  // Source and target overlap, which memmove allows.
  if (bb > 0) std::memmove(s, s + bb, len);
  s[len] = '\0';
  return s;
}

}  // namespace

char* deblank_str(char* s) { return trim_both_ends(s, is_white); }

char* trim_punct_str(char* s) { return trim_both_ends(s, is_trim_punct); }

char* replace_blanks(char* s, char c) {
  if (!s) return s;
  // Outer blanks are removed first, so only inner ones are replaced.
  deblank_str(s);
  for (char* p = s; *p; ++p)
    if (is_white((unsigned char)*p)) *p = c;
  return s;
}

char* squeeze_blanks(char* s, char c) {
  if (!s) return s;
  deblank_str(s);
  // The write position never passes the read position, so the text can shrink in place. With '_' a
  // text "a  b" becomes "a_b".
  char* w = s;
  bool in_run = false;
  for (char* p = s; *p; ++p) {
    if (is_white((unsigned char)*p)) {
      if (!in_run) *w++ = c;
      in_run = true;
    } else {
      *w++ = *p;
      in_run = false;
    }
  }
  *w = '\0';
  return s;
}

char* replace_slashes(char* s, char c) {
  if (!s) return s;
  for (char* p = s; *p; ++p)
    if (*p == '/' || *p == '\\') *p = c;
  return s;
}

char* unquote_str(char* s, char q) {
  if (!s) return s;
  size_t n = std::strlen(s);
  if (n < 2) return s;
  // A zero q means the quote is taken from the first character, and only if that is a double or
  // single quote.
  if (q == 0) {
    q = s[0];
    if (q != '"' && q != '\'') return s;
  }
  if (s[n - 1] != q) return s;
  std::memmove(s, s + 1, n - 2);
  s[n - 2] = '\0';
  return s;
}

// Ownership depends on the input. Without a quote s itself comes back, with a single one a pointer
// into s, and with a pair a malloc'd copy that the caller must free, or null if the allocation
// fails.
char* between_quotes(char* s) {
  if (!s || !*s) return s;
  char* q1 = std::strchr(s, '"');
  if (!q1) return s;
  char* q2 = std::strchr(q1 + 1, '"');
  if (!q2) return q1 + 1;
  size_t len = (size_t)(q2 - q1 - 1);
  char* out = (char*)std::malloc(len + 1);
  if (!out) return nullptr;
  std::memcpy(out, q1 + 1, len);
  out[len] = '\0';
  return out;
}

int begins_with(char* s, const char* prefix, int trim) {
  if (!s || !prefix) return 0;
  // Trimming changes the caller's string, not a copy.
  if (trim) deblank_str(s);
  const size_t np = std::strlen(prefix);
  if (np == 0) return 1;
  // The length checks come first so that the cast to int cannot overflow. An empty prefix has
  // already matched by then.
  if (std::strlen(s) < np || np > INT_MAX) return 0;
  return bounded_strstr(s, prefix, static_cast<int>(np)) == s ? 1 : 0;
}

int ends_with(char* s, const char* suffix, int trim) {
  if (!s || !suffix) return 0;
  if (trim) deblank_str(s);
  size_t ns = std::strlen(suffix), n = std::strlen(s);
  if (ns == 0) return 1;
  if (ns > n || ns > INT_MAX) return 0;
  // The search starts ns characters before the end, so a hit there is a match of the whole suffix.
  return bounded_strstr(s + n - ns, suffix, static_cast<int>(ns)) == s + n - ns ? 1 : 0;
}

int find_str_in_array(char** arr, int n, const char* s) {
  if (n <= 0 || !arr || !s) return -1;
  for (int i = 0; i < n; ++i)
    if (arr[i] && std::strcmp(arr[i], s) == 0) return i;
  return -1;
}

char** free_str_array_entries(char** arr, int n) {
  if (!arr || n <= 0) return nullptr;
  // The array itself is not freed, and its slots must not be used again until they are refilled.
  for (int i = 0; i < n; ++i) std::free(arr[i]);  // the slots keep their (now released) pointers
  return nullptr;
}

// Returns fname itself when it is null-free and fits in lim, otherwise one of five static buffers.
// Each call takes the next buffer, even when it returns fname, so a shortened name lasts until the
// fifth later call.
char* TrimString(char* fname, int lim) {
  ENTRY("TrimString");
  static char buf[5][129];
  static int icall = -1;
  icall = (icall + 1) % 5;
  char* out = buf[icall];
  out[0] = '\0';
  if (lim <= 0) lim = 20;
  if (lim > 128) {
    WARNING_message(
        "Max trim length is 128. Ignoring your wishes of %d\n"
        "What kind of a trim is this? What is wrong with you?\n",
        lim);
    lim = 128;
  }
  if (!fname) RETURN(out);
  if ((int)std::strlen(fname) <= lim) RETURN(fname);

  std::string work = fname;
  auto fits = [&] { return (int)work.size() <= lim; };
  // The cuts run from mildest to harshest and stop as soon as the name fits. The loop body runs
  // once and exists so that break can leave it.
  do {
    // the trailing name
    const char* tn = THD_trailname(work.c_str(), 0);
    // The temporary copies the name before work changes, in case tn points into work.
    if (tn) work = std::string(tn);
    if (fits()) break;
    // cut at the last blank after the first character
    for (;;) {
      size_t b = work.find_last_of(' ');
      // A blank at position 0 is left alone, since cutting there would empty the name. This break
      // leaves only the inner loop, hence the fits test after it.
      if (b == std::string::npos || b == 0) break;
      work.erase(b);
      if (fits()) break;
    }
    if (fits()) break;
    // without a known dataset extension
    const char* ext = find_filename_extension(work.c_str());
    if (ext) {
      size_t pos = (size_t)(ext - work.c_str());
      if (pos <= work.size()) work.erase(pos);
    }
    if (fits()) break;
    // without the view suffix
    char* nv = EDIT_strip_view_suffix(work.c_str());
    if (nv) {
      work = nv;
      std::free(nv);
    }
    if (fits()) break;
    // the last lim characters, the first of them replaced by '~'
    work = work.substr(work.size() - lim);
    work[0] = '~';
  } while (false);
  std::snprintf(out, 129, "%.*s", lim, work.c_str());
  RETURN(out);
}

// The static buffer is overwritten by the next call. Numbers are padded to at least three columns,
// so 7 gives "  7".
char* int3_str(int i) {
  static char buf[32];
  if (i == -1)
    std::snprintf(buf, sizeof buf, "---");
  else
    std::snprintf(buf, sizeof buf, "%3d", i);
  return buf;
}

// Frees the members but not r itself. Each pointer is nulled after its free, so a second call does
// nothing more.
TEXT_RECORD* free_text_record_members(TEXT_RECORD* r) {
  if (!r) return nullptr;
  std::free(r->t6); r->t6 = nullptr;
  std::free(r->t5); r->t5 = nullptr;
  std::free(r->t4); r->t4 = nullptr;
  std::free(r->t3); r->t3 = nullptr;
  if (r->list) {
    // The entries go before the array that holds them, and n must match the number of slots in
    // list.
    for (int i = 0; i < r->n; ++i) std::free(r->list[i]);
    std::free(r->list);
    r->list = nullptr;
  }
  std::free(r->t2); r->t2 = nullptr;
  std::free(r->t1); r->t1 = nullptr;
  return nullptr;
}
