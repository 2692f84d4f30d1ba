#include "runtime/number_strings.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/text_helpers.h"
#include "runtime/parsed_names.h"
#include "runtime/pliv_report.h"
#include "runtime/trace.h"

namespace {

bool is_num_char(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Blanks every character that cannot belong to a number (the text ends
// after the last number character).  With keep_exp an "e"/"E" right after a
// number character stays, so exponents survive.
void clean(char* s, bool keep_exp) {
  bool seen = false;
  for (int i = int(std::strlen(s)) - 1; i >= 0; --i) {
    char c = s[i];
    bool num = is_num_char(c) || (keep_exp && (c == 'e' || c == 'E') && i > 0 && is_num_char(s[i - 1]));
    if (num)
      seen = true;
    else
      s[i] = seen ? ' ' : '\0';
  }
}

bool at_end(const char* p) {
  while (*p == ' ') ++p;
  return *p == '\0';
}

float to_float(double d) {
  // beyond the float range the value becomes an infinity of its sign,
  // explicitly rather than through an out-of-range conversion
  if (d > double(FLT_MAX)) return HUGE_VALF;
  if (d < -double(FLT_MAX)) return -HUGE_VALF;
  return float(d);
}

// Side letter of a trimmed text: 3 right, 2 left, 0 none; *lead is set when
// the letter comes first, otherwise a trailing letter is cut off.
int take_side(char* s, bool* lead) {
  *lead = false;
  size_t n = std::strlen(s);
  if (n == 0) return 0;
  auto test = [&](char lo, char up, int code) -> int {
    if (s[0] == lo || s[0] == up) {
      *lead = true;
      return code;
    }
    if (s[n - 1] == lo || s[n - 1] == up) {
      s[n - 1] = '\0';
      return code;
    }
    return 0;
  };
  int side = test('r', 'R', 3);
  if (side == 0) side = test('l', 'L', 2);
  return side;
}

}  // namespace

int PLIV_CleanNumString(char* s, int N) {
  ENTRY("PLIV_CleanNumString");
  if (s == nullptr) RETURN(1);
  clean(s, false);
  if (std::strlen(s) == 1 && (s[0] == '+' || s[0] == '-' || s[0] == '.')) RETURN(0);
  int limit = N > 1000 ? N : 1000;
  int nd = 0;
  char* p = s;
  for (;;) {
    char* end = nullptr;
    std::strtod(p, &end);
    if (end == p && at_end(p)) break;
    ++nd;
    p = end;
    if (nd > limit) {
      PLIV_RT_Err("PLIV_CleanNumString", "Fishy fish");
      std::fprintf(stderr, "%s: >>>%s<<<", "PLIV_CleanNumString", s);
      RETURN(0);
    }
  }
  RETURN(nd == N ? 1 : 0);
}

int PLIV_CleanNumStringSide(char* s, int N) {
  ENTRY("PLIV_CleanNumStringSide");
  if (s == nullptr) RETURN(PLIV_CleanNumString(nullptr, N));
  deblank_str(s);
  bool lead = false;
  int side = take_side(s, &lead);
  if (side == 0) RETURN(PLIV_CleanNumString(s, N));
  char* copy = PLIV_copy_string(lead ? s + 1 : s);
  if (copy == nullptr) RETURN(0);
  int ok = PLIV_CleanNumString(copy, N);
  // never longer than the trimmed input: the letter plus a cleaned copy of
  // what followed or preceded it
  std::sprintf(s, "%c%s", side == 3 ? 'R' : 'L', copy);
  std::free(copy);
  RETURN(ok);
}

int PLIV_isNumString(const char* s, int N) {
  ENTRY("PLIV_isNumString");
  if (s == nullptr) RETURN(1);
  char* copy = PLIV_copy_string(s);
  if (copy == nullptr) RETURN(0);
  int ok = PLIV_CleanNumString(copy, N);
  std::free(copy);
  RETURN(ok);
}

int PLIV_StringToNum(char* s, void* vv, int N, int prec) {
  ENTRY("PLIV_StringToNum");
  if (s == nullptr || prec < 1) RETURN(0);
  clean(s, true);
  int limit = N > 1000 ? N : 1000;
  int nd = 0;
  char* p = s;
  for (;;) {
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(p, &end);
    if (end == p && at_end(p)) break;
    if (end == p) d = 0.0;
    if (nd < N && vv != nullptr) {
      if (prec == 1)
        static_cast<float*>(vv)[nd] = to_float(d);
      else
        static_cast<double*>(vv)[nd] = d;
    }
    ++nd;
    p = end;
    if (nd > limit) {
      PLIV_RT_Err("PLIV_StringToNum", "Something's fishy");
      std::fprintf(stderr, "s = >>>%s<<<\nnd = %d\n", s, nd);
      RETURN(-1);
    }
  }
  RETURN(nd);
}

int PLIV_StringToNumSide(char* s, void* vv, int N, int prec, int* Side) {
  ENTRY("PLIV_StringToNumSide");
  if (Side != nullptr) *Side = 0;
  if (s == nullptr) RETURN(PLIV_StringToNum(nullptr, vv, N, prec));
  deblank_str(s);
  char* t = s;
  if (t[0] == 'v') {
    ++t;
    unquote_str(t, 0);
  }
  bool lead = false;
  int side = take_side(t, &lead);
  if (Side != nullptr) *Side = side;
  RETURN(PLIV_StringToNum(lead ? t + 1 : t, vv, N, prec));
}

int PLIV_NumStringUnits(char* s, int cut) {
  ENTRY("PLIV_NumStringUnits");
  if (s == nullptr || s[0] == '\0') RETURN(0);
  int last = -1;
  for (int i = int(std::strlen(s)) - 1; i >= 0; --i)
    if (is_num_char(s[i])) {
      last = i;
      break;
    }
  if (last < 0) RETURN(0);
  char* u = s + last + 1;
  while (*u != '\0' && (std::isspace(static_cast<unsigned char>(*u)) || std::strchr("(,[{", *u) != nullptr)) ++u;
  if (*u == '\0') RETURN(0);
  int code = 0;
  if (u[0] == 'm' && u[1] == 'm')
    code = 1;
  else if (u[0] == 'p')
    code = 2;
  else if (u[0] == 'q')
    code = 3;
  else if (u[0] == '%')
    code = 4;
  if (cut) *u = '\0';
  RETURN(code);
}

int PLIV_strtod(const char* n1, double* valp) {
  ENTRY("PLIV_strtod");
  if (n1 == nullptr || valp == nullptr) RETURN(0);
  errno = 0;
  char* end = nullptr;
  *valp = std::strtod(n1, &end);
  if (errno != 0 && *valp == 0.0) RETURN(0);
  if (end == n1) RETURN(0);
  RETURN(1);
}

bool PLIV_finite_numbers(const float* v, int n) {
  for (int i = 0; v != nullptr && i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return v != nullptr || n <= 0;
}

bool PLIV_typed_int(double v, int* out) {
  const double t = std::trunc(v);
  if (!(t >= double(INT_MIN) && t <= double(INT_MAX))) return false;
  if (out != nullptr) *out = int(t);
  return true;
}
