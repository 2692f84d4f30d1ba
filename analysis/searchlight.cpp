/*
 * Turns the text of a searchlight neighbourhood into a kind and its sizes. The start of the text
 * selects the form, then read_size takes each number and moves the cursor past it, so that the
 * very next character can be checked. A form is accepted only when the text ends right after it.
 * The result is built in a local and copied out last, so a refused text leaves the caller's shape
 * as it was.
 */
#include "analysis/searchlight.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void set_msg(char *msg, int msize, const char *text) {
  if (!msg || msize <= 0) return;
  snprintf(msg, (size_t)msize, "%s", text);
}

// One number at *p: converted with no overflow, finite, above 0 and not
// above the largest float.  Advances *p past it.
bool read_size(const char **p, float *out) {
  char *end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
  // refuse a good number.
  errno = 0;
  double v = strtod(*p, &end);
  if (end == *p || errno == ERANGE) return false;
  // strtod also reads "inf" and "nan", and the upper bound keeps the cast to float in range: 1e39
  // is refused.
  if (!std::isfinite(v) || v <= 0.0 || v > 3.4028234663852886e38) return false;
  *p = end;
  *out = (float)v;
  return true;
}

// "(r)" and the end of text.
bool read_one(const char *p, float *r) {
  if (*p != '(') return false;
  p++;
  if (!read_size(&p, r)) return false;
  return p[0] == ')' && p[1] == '\0';
}

}  // namespace

int THD_searchlight_parse_shape(const char *text, char *msg, int msize,
                                THD_searchlight_shape *shape) {
  if (msg && msize > 0) msg[0] = '\0';
  THD_searchlight_shape s{0, 0.0f, 0.0f, 0.0f};
  if (!text || !*text) {
    set_msg(msg, msize, "empty searchlight neighborhood");
    return -1;
  }
  // A leading sign does not count as a number here: "-5" ends in the unknown-neighborhood message.
  if ((text[0] >= '0' && text[0] <= '9') || text[0] == '.') {
    const char *p = text;
    if (!read_size(&p, &s.a) || *p != '\0') {
      set_msg(msg, msize, "-searchlight radius must be one finite number > 0");
      return -1;
    }
    s.kind = SEARCHLIGHT_SPHERE;
  } else if (strncasecmp(text, "SPHERE", 6) == 0) {
    if (!read_one(text + 6, &s.a)) {
      set_msg(msg, msize, "malformed SPHERE(r): r must be finite and > 0");
      return -1;
    }
    s.kind = SEARCHLIGHT_SPHERE;
  } else if (strncasecmp(text, "RECT", 4) == 0) {
    const char *p = text + 4;
    // ok carries the first failure to the one message below: in RECT(3,4) the second number stops
    // at ')' where a comma is needed, so c is never read.
    bool ok = (*p == '(');
    if (ok) {
      p++;
      ok = read_size(&p, &s.a) && *p == ',';
    }
    if (ok) {
      p++;
      ok = read_size(&p, &s.b) && *p == ',';
    }
    if (ok) {
      p++;
      ok = read_size(&p, &s.c) && p[0] == ')' && p[1] == '\0';
    }
    if (!ok) {
      set_msg(msg, msize, "malformed RECT(a,b,c): dimensions must be finite and > 0");
      return -1;
    }
    s.kind = SEARCHLIGHT_RECT;
  } else if (strncasecmp(text, "RHDD", 4) == 0) {
    if (!read_one(text + 4, &s.a)) {
      set_msg(msg, msize, "malformed RHDD(r): r must be finite and > 0");
      return -1;
    }
    s.kind = SEARCHLIGHT_RHDD;
  } else if (strncasecmp(text, "TOHD", 4) == 0) {
    if (!read_one(text + 4, &s.a)) {
      set_msg(msg, msize, "malformed TOHD(r): r must be finite and > 0");
      return -1;
    }
    s.kind = SEARCHLIGHT_TOHD;
  } else {
    if (msg && msize > 0)
      snprintf(msg, (size_t)msize,
               "unknown -searchlight neighborhood '%s'.  Use a radius in\n"
               "       mm, or SPHERE(r) / RECT(a,b,c) / RHDD(r) / TOHD(r).",
               text);
    return -1;
  }
  if (shape) *shape = s;
  return 0;
}
