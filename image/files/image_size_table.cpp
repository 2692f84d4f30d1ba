/*
 * Turns the name of a raw file into a raw-image specification chosen by the file's size. The first
 * call to imsized_fname fills a process-wide table from the environment; later calls only search
 * it, so changes to the variables after that have no effect. The entries are tried in rising n and
 * the first match wins. The state is unguarded static data, filled on first use.
 */
#include "image/files/image_size_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/trace.h"

namespace {

struct SizeEntry {
  int64_t size = -1;    // -1: empty entry
  int64_t header = -1;  // -1: the form without header
  std::string prefix;
};

constexpr int kEntries = 99;
// Indexed by n itself, so entry 0 stays empty.
SizeEntry g_table[kEntries + 1];
int g_count = -1;  // variables found set; -1 before set-up

// The white space a number or word field skips before it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a decimal number with an optional sign at *p after any white space, advancing p;
// false when there is no digit or it leaves the 32-bit range.
bool read_int(const char *&p, int64_t *out) {
  const char *q = p;
  while (is_blank(*q)) ++q;
  bool neg = false;
  if (*q == '-' || *q == '+') neg = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  int64_t v = 0;
  while (*q >= '0' && *q <= '9') {
    v = v * 10 + (*q++ - '0');
    // Checking after each digit keeps v far inside 64 bits, however long the digit string is.
    if (v > INT32_MAX) return false;
  }
  *out = neg ? -v : v;
  p = q;
  return true;
}

// The prefix: the word (no white space) after '='.
bool read_prefix(const char *p, std::string *out) {
  while (is_blank(*p)) ++p;
  const char *q = p;
  while (*q != '\0' && !is_blank(*q)) ++q;
  out->assign(p, static_cast<size_t>(q - p));
  return out->size() >= 2;
}

// Fills e from one variable's text. "%8192+0=3D:0:0:64:64:" gives size 8192, header 0 and that
// prefix, so a.raw of 163840 bytes becomes "3D:0:0:64:64:20:a.raw". Sizes below 2 are refused,
// which also keeps the division in imsized_fname away from zero.
bool parse_value(const char *val, SizeEntry *e) {
  const char *p = val;
  if (*p == '%') {
    ++p;
    if (!read_int(p, &e->size) || *p++ != '+' || !read_int(p, &e->header) || *p++ != '=') return false;
    return e->size >= 2 && e->header >= 0 && read_prefix(p, &e->prefix);
  }
  e->header = -1;
  if (!read_int(p, &e->size) || *p++ != '=') return false;
  return e->size >= 2 && read_prefix(p, &e->prefix);
}

void setup_table() {
  if (g_count >= 0) return;
  g_count = 0;
  static const char *forms[4] = {"ORNU_IMSIZE_%d", "KDX_IMSIZE_%d", "ORNU_IMSIZE_%02d", "KDX_IMSIZE_%02d"};
  for (int n = 1; n <= kEntries; ++n) {
    g_table[n] = SizeEntry{};
    char vname[32] = "";
    const char *val = nullptr;
    for (const char *form : forms) {
      snprintf(vname, sizeof(vname), form, n);
      val = my_getenv(vname);
      if (val != nullptr) break;
    }
    if (val == nullptr) continue;
    // Parsing goes into a local entry, so a text that fails halfway leaves the table's entry
    // empty.
    SizeEntry e;
    if (parse_value(val, &e))
      g_table[n] = e;
    else
      fprintf(stderr, "bad environment %s = %s\n", vname, val);
    // Malformed variables count too; g_count stays 0 only when no variable is set, which lets
    // imsized_fname skip the file size lookup.
    ++g_count;
  }
}

char *copy_or_die(const std::string &s) {
  char *out = strdup(s.c_str());
  if (out == nullptr) {
    fprintf(stderr, "\n*** Can't malloc in imsized_fname! ***\a\n");
    DBG_traceback();
    exit(1);
  }
  return out;
}

}  // namespace

char *imsized_fname(const char *fname) {
  if (fname == nullptr) return nullptr;
  setup_table();
  if (g_count == 0) return strdup(fname);
  const int64_t len = THD_filesize(fname);
  if (len <= 0) return strdup(fname);
  for (int n = 1; n <= kEntries; ++n) {
    const SizeEntry &e = g_table[n];
    if (e.size < 0) continue;
    if (e.header < 0) {
      if (len == e.size) return copy_or_die(e.prefix + fname);
    } else {
      const int64_t body = len - e.header;
      // At least one whole image must follow the header, so a file holding just the header does
      // not match and k is never 0.
      if (body >= e.size && body % e.size == 0)
        return copy_or_die(e.prefix + std::to_string(body / e.size) + ":" + fname);
    }
  }
  return strdup(fname);
}
