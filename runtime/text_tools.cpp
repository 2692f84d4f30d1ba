/*
 * Parses runs of numbers and reshapes text: wrapping, indenting, cutting, replacing and splitting.
 * The routines share no data and differ mainly in ownership. Wrapping, indenting and number
 * parsing return new malloc blocks, the cutting routines edit the caller's buffer, replacement may
 * reallocate it, and splitting uses the NI allocator. PLIV_Offset_SLines is the exception, keeping
 * its results in a static ring.
 */
#include "runtime/text_tools.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/bounded_search.h"
#include "runtime/ni_lists.h"
#include "runtime/ni_memory.h"
#include "runtime/trace.h"

namespace {
const char kModule[] = "pliv_string_manip";

void err_header(const char* rout, int line, const char* msg) {
  std::fprintf(stderr, "Error %s (%s:%d):\n%s\n", rout, kModule, line, msg);
}

bool blank6(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char* dup_text(const std::string& s) {
  char* r = static_cast<char*>(std::malloc(s.size() + 1));
  if (r != nullptr) std::memcpy(r, s.c_str(), s.size() + 1);
  return r;
}
}  // namespace

// Collects doubles until strtod makes no progress, then converts them to tp: 2 int, 3 float, 4
// double. *endp is set before tp is checked, so it is valid even when null is returned. "1 2.7 x"
// as int gives 1 and 2 and stops before " x".
PLIV_VALUE_VEC* PLIV_AdvancePastNumbers(const char* s, char** endp, int tp) {
  ENTRY("PLIV_AdvancePastNumbers");
  std::vector<double> vals;
  const char* cur = s ? s : "";
  int growths = 0;
  size_t cap = 0;
  for (;;) {
    char* end = nullptr;
    double d = std::strtod(cur, &end);
    if (end == cur) break;
    if (vals.size() == cap) {
      cap += 100;
      // Capacity grows by 100, so the tenth growth, and the first warning, comes with value 901.
      if (++growths % 10 == 0) {
        std::fprintf(stderr, "Warning %s:\n ", "PLIV_AdvancePastNumbers");
        std::fprintf(stderr, "Too much reallocation, improper use of function?\n");
      }
      vals.reserve(cap);
    }
    vals.push_back(d);
    cur = end;
  }
  if (endp) *endp = const_cast<char*>(cur);
  if (tp == -1) {
    err_header("PLIV_AdvancePastNumbers", __LINE__, "Type not set");
    RETURN(nullptr);
  }
  if (tp != 2 && tp != 3 && tp != 4) {
    err_header("PLIV_AdvancePastNumbers", __LINE__, "Type not supported by this function");
    RETURN(nullptr);
  }
  PLIV_VALUE_VEC* vv = static_cast<PLIV_VALUE_VEC*>(std::calloc(1, sizeof(PLIV_VALUE_VEC)));
  if (vv == nullptr) RETURN(nullptr);
  size_t n = vals.size();
  size_t esz = tp == 2 ? sizeof(int) : tp == 3 ? sizeof(float) : sizeof(double);
  vv->v = std::calloc(n ? n : 1, esz);
  if (vv->v == nullptr) {
    std::free(vv);
    std::fprintf(stderr, "Critical error %s (%s:%d):\nFailed to allocate\n", "PLIV_AdvancePastNumbers", kModule,
                 __LINE__);
    RETURN(nullptr);
  }
  for (size_t i = 0; i < n; ++i) {
    if (tp == 2) {
      double t = std::trunc(vals[i]);
      // a value beyond the int range has no int truncation (the conversion is undefined), so it is stored as 0
      static_cast<int*>(vv->v)[i] = (t >= -2147483648.0 && t <= 2147483647.0) ? int(t) : 0;
    } else if (tp == 3) {
      static_cast<float*>(vv->v)[i] = float(vals[i]);
    } else {
      static_cast<double*>(vv->v)[i] = vals[i];
    }
  }
  vv->n = int(n);
  RETURN(vv);
}

// Reads up to nvals numbers into a zero-filled array, so slots past *nread are 0. Type 0 keeps the
// low byte: 300 is stored as 44. As int, "12 7.5" gives 12 and 7, and *opend stops at ".5".
void* PLIV_strtol_vec(const char* op, int nvals, int* nread, int tp, char** opend) {
  ENTRY("PLIV_strtol_vec");
  if (nread) *nread = 0;
  if (opend) *opend = const_cast<char*>(op);
  if (nvals < 0) nvals = 0;
  size_t esz = tp == 0 ? 1 : tp == 2 ? sizeof(int) : tp == 3 ? sizeof(float) : tp == 4 ? sizeof(double) : 0;
  if (esz == 0) {
    err_header("PLIV_strtol_vec", __LINE__, "Bad type");
    RETURN(nullptr);
  }
  void* ans = std::calloc(size_t(nvals ? nvals : 1), esz);
  if (ans == nullptr || op == nullptr) RETURN(ans);
  const char* cur = op;
  int k = 0;
  while (k < nvals) {
    char* end = nullptr;
    if (tp == 0 || tp == 2) {
      long v = std::strtol(cur, &end, 10);
      if (end == cur) break;
      if (tp == 0)
        static_cast<unsigned char*>(ans)[k] = static_cast<unsigned char>(v & 0xff);
      else
        static_cast<int*>(ans)[k] = int(v);
    } else {
      double v = std::strtod(cur, &end);
      if (end == cur) break;
      if (tp == 3)
        static_cast<float*>(ans)[k] = float(v);
      else
        static_cast<double*>(ans)[k] = v;
    }
    cur = end;
    ++k;
    if (opend) *opend = const_cast<char*>(cur);
  }
  if (nread) *nread = k;
  RETURN(ans);
}

// Wraps at w columns into a new text. blank_out and blank_in give the last blank's place in out
// and in s; they drift apart as breaks are inserted.
char* PLIV_Break_String(const char* s, int w) {
  ENTRY("PLIV_Break_String");
  if (s == nullptr) RETURN(nullptr);
  if (w < 1) w = 1;
  std::string out;
  size_t n = std::strlen(s), i = 0;
  int c = 0;
  long blank_out = -1;
  size_t blank_in = 0;
  while (i < n) {
    while (c < w && i < n) {
      if (blank6(s[i])) {
        blank_out = long(out.size());
        blank_in = i;
      }
      out += s[i++];
      ++c;
      // The column count restarts when a newline comes next; the newline is then copied as the
      // first character counted.
      if (i < n && s[i] == '\n') {
        c = 0;
        blank_out = -1;
      }
    }
    if (c == w) {
      // Breaks at the last blank only if it is near the end, else hyphenates. With w 20 the limit
      // is 5: a blank at index 17 of the first 20 characters is 3 back, so 18 are kept and reading
      // resumes after it.
      if (blank_out > 0 && long(out.size()) - blank_out < w - 15) {
        out.resize(size_t(blank_out) + 1);
        out += '\n';
        i = blank_in + 1;
      } else {
        out += "-\n";
      }
      c = 0;
      blank_out = -1;
    }
  }
  RETURN(dup_text(out));
}

// Indents the first line and each line after a newline, except one starting with ":NOF:"; that
// marker stays in the text.
char* PLIV_Offset_Lines(const char* s, int off) {
  ENTRY("PLIV_Offset_Lines");
  if (s == nullptr) RETURN(nullptr);
  if (off <= 0) RETURN(dup_text(s));
  std::string pad(size_t(off), ' '), out = pad;
  for (const char* p = s; *p; ++p) {
    out += *p;
    if (*p == '\n' && std::strncmp(p + 1, ":NOF:", 5) != 0) out += pad;
  }
  RETURN(dup_text(out));
}

// Up to ten results stay alive; the tenth later call frees this one, so callers must not. A null s
// releases the ring and resets it.
char* PLIV_Offset_SLines(const char* s, int off) {
  ENTRY("PLIV_Offset_SLines");
  static char** ring = nullptr;
  static int slot = 0;
  if (s == nullptr) {
    if (ring != nullptr) {
      for (int i = 0; i < 10; ++i) std::free(ring[i]);
      std::free(ring);
      ring = nullptr;
    }
    slot = 0;
    RETURN(nullptr);
  }
  if (ring == nullptr) ring = static_cast<char**>(std::calloc(10, sizeof(char*)));
  if (ring == nullptr) RETURN(nullptr);
  slot = (slot + 1) % 10;
  std::free(ring[slot]);
  ring[slot] = PLIV_Offset_Lines(s, off);
  RETURN(ring[slot]);
}

// Closes the gaps in place; memmove is needed because the ranges overlap. Text already passed is
// not searched again: cutting "ab" from "aabb" leaves "ab".
char* PLIV_Cut_String(char* s, const char* sc) {
  ENTRY("PLIV_Cut_String");
  if (s == nullptr || sc == nullptr || sc[0] == '\0') RETURN(s);
  size_t lc = std::strlen(sc);
  char* w = s;
  const char* r = s;
  for (const char* hit; (hit = std::strstr(r, sc)) != nullptr; r = hit + lc) {
    size_t k = size_t(hit - r);
    std::memmove(w, r, k);
    w += k;
  }
  std::memmove(w, r, std::strlen(r) + 1);
  RETURN(s);
}

// A longer replacement reallocates, so *sp must be a malloc block and other pointers to the old
// text become invalid. If that fails, the text is returned unchanged.
char* PLIV_Swap_String(char** sp, const char* sc, const char* sw) {
  ENTRY("PLIV_Swap_String");
  if (sp == nullptr) RETURN(nullptr);
  char* s = *sp;
  if (s == nullptr || sc == nullptr || sw == nullptr || sc[0] == '\0' || std::strstr(s, sc) == nullptr) RETURN(s);
  size_t lc = std::strlen(sc), lw = std::strlen(sw);
  if (lw > lc) {
    int count = 0;
    for (const char* p = s; (p = std::strstr(p, sc)) != nullptr; p += lc) ++count;
    long cur = long(std::strlen(s));
    // Allows one spare byte per hit: "a-b-c" with "-" made "--" asks for 5 + 2 * 2 = 9 where 7 are
    // needed.
    long nsize = cur + long(count) * long(lw - lc + 1);
    std::fprintf(stderr, "Notice %s:\n%d words found\n", "PLIV_Swap_String", count);
    std::fprintf(stderr, "Notice %s:\nReallocating from %ld to %d\n\n", "PLIV_Swap_String", cur, int(nsize));
    char* ns = static_cast<char*>(std::realloc(s, size_t(nsize) + 1));
    if (ns == nullptr) {
      char msg[96];
      std::snprintf(msg, sizeof msg, "Failed to allocate %d chars", int(nsize));
      err_header("PLIV_Swap_String", __LINE__, msg);
      RETURN(s);
    }
    s = ns;
    *sp = s;
  }
  // Building apart from s keeps inserted text out of the search, so sw may contain sc.
  std::string out;
  const char* r = s;
  for (const char* hit; (hit = std::strstr(r, sc)) != nullptr; r = hit + lc) {
    out.append(r, size_t(hit - r));
    out += sw;
  }
  out += r;
  // the result fits: the buffer was grown above when the text gets longer
  std::memcpy(s, out.c_str(), out.size() + 1);
  RETURN(s);
}

// Empty pieces inside the text are kept but one at the end is dropped: "a,,b," gives "a", "" and
// "b". Without a match the whole text is the single piece.
NI_str_array* PLIV_Split_String(const char* s, const char* sep) {
  ENTRY("PLIV_Split_String");
  if (s == nullptr || sep == nullptr) RETURN(nullptr);
  NI_str_array* a = static_cast<NI_str_array*>(old_NI_malloc(sizeof(NI_str_array)));
  auto add = [&](const char* b, size_t n) {
    a->str = static_cast<char**>(old_NI_realloc(a->str, sizeof(char*) * size_t(a->num + 1)));
    char* c = static_cast<char*>(old_NI_malloc(n + 1));
    std::memcpy(c, b, n);
    c[n] = '\0';
    a->str[a->num++] = c;
  };
  size_t ls = std::strlen(sep);
  if (ls == 0 || std::strstr(s, sep) == nullptr) {
    add(s, std::strlen(s));
    RETURN(a);
  }
  const char* r = s;
  for (const char* hit; (hit = std::strstr(r, sep)) != nullptr; r = hit + ls) add(r, size_t(hit - r));
  if (*r) add(r, std::strlen(r));
  RETURN(a);
}

// Removes each span from sc through sce, markers included; a null sce means sc closes too. With
// ssave, what follows it inside the span is kept: "a<x|y>b" with "|" becomes "ayb". An unclosed sc
// stays.
char* PLIV_Cut_Between_String(char* s, const char* sc, const char* sce, const char* ssave) {
  ENTRY("PLIV_Cut_Between_String");
  if (s == nullptr || sc == nullptr || sc[0] == '\0') RETURN(s);
  if (sce == nullptr) sce = sc;
  if (sce[0] == '\0') RETURN(s);
  size_t l1 = std::strlen(sc), l2 = std::strlen(sce), l3 = ssave ? std::strlen(ssave) : 0;
  std::string out;
  const char* r = s;
  for (;;) {
    const char* m1 = std::strstr(r, sc);
    if (m1 == nullptr) break;
    const char* m2 = std::strstr(m1 + l1, sce);
    if (m2 == nullptr) break;
    out.append(r, size_t(m1 - r));
    if (ssave != nullptr && l3 > 0) {
      // The bound reaches past m2 by the length of sc, so the next test rejects a hit running into
      // the closing marker.
      const char* sv = bounded_strstr(m1 + l1, ssave, int(m2 - m1));
      if (sv != nullptr && sv + l3 <= m2) out.append(sv + l3, size_t(m2 - (sv + l3)));
    }
    r = m2 + l2;
  }
  out += r;
  std::memcpy(s, out.c_str(), out.size() + 1);
  RETURN(s);
}
