/*
 * Writes numbers and elapsed times as short readable text, tests and rewrites small strings, and
 * appends a labelled elapsed time to a log under the home directory. The two static float variants
 * both go through format_float_compact and differ in buffering and width. The formatters that
 * return text hand out pointers into function-level static buffers, so a result lasts until its
 * buffer is used again. The label kept by set_clock_time_label is file-level state read by
 * log_clock_time, which writes nothing until a label is set.
 */
#include "runtime/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "runtime/ni_memory.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/home.h"

namespace {

std::string clock_label;
// Kept apart from the text so that an empty label still counts as set.
bool have_clock_label = false;

// Removes the blanks left by the "%-9" padding and then the trailing zeros: "0.500000 " becomes
// "0.5". The first two characters are never removed.
void strip_trailing(char* buf) {
  size_t n = std::strlen(buf);
  while (n > 2 && (buf[n - 1] == '0' || buf[n - 1] == ' ')) buf[--n] = '\0';
}

}  // namespace

void format_float_compact(char* buf, float v) {
  if (buf == nullptr) return;
  if (v == 0.0f) {
    std::strcpy(buf, "0");
    return;
  }
  // An infinity or NaN has no digit count to pick a format by.
  if (!std::isfinite(v)) {
    std::snprintf(buf, 32, "%g", double(v));
    return;
  }
  double av = std::fabs(double(v));
  // The size test must come first: it keeps int(v) from being evaluated for a value too large for
  // an int. 3.0 leaves here as "3".
  if (av < 99999999.0 && v == float(int(v))) {
    std::snprintf(buf, 32, "%d", int(v));
    return;
  }
  // The shift by 10 makes the logarithm positive for the sizes handled below, so truncation acts
  // as floor; the extra 0.0001 keeps exact powers of ten from falling one step short. 1234.5 gives
  // 3.09 + 10.0001, so f is 13 and three decimals are used: "1234.500 ", stripped to "1234.5".
  int f = int(std::log10(av) + 10.0001);
  const char* fmt;
  bool strip = true;
  switch (f) {
    case 6: case 7: case 8: case 9: case 10: fmt = "%-9.6f"; break;
    case 11: fmt = "%-9.5f"; break;
    case 12: fmt = "%-9.4f"; break;
    case 13: fmt = "%-9.3f"; break;
    case 14: fmt = "%-9.2f"; break;
    case 15: fmt = "%-9.1f"; break;
    // Without decimals a final zero belongs to the value, so stripping would turn 1234560 into
    // 123456.
    case 16: fmt = "%-9.0f"; strip = false; break;
    // Taken by magnitudes below about 1e-4 and by those too large for the integer branch above. A
    // negative value gives up one decimal to make room for its sign. Stripping stays off because
    // the last zero of "1.500000e+10" is part of the exponent.
    default: fmt = v > 0 ? "%-12.6e" : "%-12.5e"; strip = false; break;
  }
  std::snprintf(buf, 32, fmt, double(v));
  if (strip) strip_trailing(buf);
}

char* format_float_compact_static(float v) {
  static char buf[64];
  format_float_compact(buf, v);
  return buf;
}

char* format_float_compact_width(int w, float v) {
  static char bufs[10][32];
  static int k = 0;
  k = (k + 1) % 10;
  char* b = bufs[k];
  format_float_compact(b, v);
  int n = int(std::strlen(b));
  // Decimals are cut off, not rounded, and exponent text is left whole because losing its end
  // would change the magnitude. With w = 3, "12.345" is cut to "12." and the next test drops the
  // bare dot, giving "12".
  if (w > 0 && n >= w && std::strchr(b, 'e') == nullptr) {
    char* dot = std::strchr(b, '.');
    if (dot != nullptr) {
      if (dot - b < w) b[w] = '\0';
      if (w - 1 >= 0 && b[w - 1] == '.') b[w - 1] = '\0';
    }
  }
  return b;
}

char* commaized_integer_string(int64_t n) {
  static char bufs[9][128];
  static int k = 0;
  k = (k + 1) % 9;
  char* b = bufs[k];
  std::snprintf(b, 128, "%lld", (long long)n);
  size_t len = std::strlen(b);
  bool neg = n < 0;
  if (ORNU_yesenv("ORNU_DONT_COMMAIZE") || (!neg && len < 4) || (neg && len < 5)) return b;
  // The sign is set aside so that it does not count in the grouping. Working on the printed text
  // also avoids negating n, which would overflow for the smallest 64-bit value.
  std::string digits(b + (neg ? 1 : 0));
  std::string out;
  size_t nd = digits.size();
  for (size_t i = 0; i < nd; ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // for 1234567 that is at i = 1 (six left) and i = 4 (three left).
    if (i > 0 && (nd - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  std::snprintf(b, 128, "%s%s", neg ? "-" : "", out.c_str());
  return b;
}

namespace {
// Name of the k-th power of 1000, or null where the table has none.
const char* big_word(int k) {
  switch (k) {
    case 1: return " thousand";
    case 2: return " million";
    case 3: return " billion";
    case 4: return " trillion";
    case 5: return " quadrillion [peta]";
    case 6: return " quintillion [exa]";
    case 7: return " sextillion [zetta]";
    case 8: return " septillion [yotta]";
    case 9: return " octillion";
    case 10: return " nonillion";
    case 11: return " decillion";
    case 12: return " undecillion";
    case 13: return " duodecillion";
    case 14: return " tredecillion";
    case 15: return " quattuordecillion";
    case 16: return " quindecillion";
    case 17: return " sexdecillion";
    case 18: return " septendecillion";
    case 19: return " octodecillion";
    case 20: return " novemdecillion";
    case 21: return " vigintillion";
    case 31: return " trigintillion";
    case 33: return " duotrigintillion";
    case 101: return " centillion";
    default: return nullptr;
  }
}
// Names for negative powers of 1000 that carry a prefix note. Powers 1 to 3 return null here, and
// the caller then builds the name from big_word and "-ths", so 0.005 reads "5.0 thousand-ths".
const char* small_word(int k) {
  switch (k) {
    case 4: return " trillion-ths [pico]";
    case 5: return " quadrillion-ths [femto]";
    case 6: return " quintillion-ths [atto]";
    case 7: return " sextillion-ths [zepto]";
    case 8: return " septillion-ths [yocto]";
    default: return nullptr;
  }
}
}  // namespace

char* approximate_number_string(double x) {
  static char bufs[9][128];
  static int kk = 0;
  kk = (kk + 1) % 9;
  char* b = bufs[kk];
  b[0] = '\0';
  if (!std::isfinite(x)) {  // no power of ten to name, and no int to convert it to
    std::snprintf(b, 128, "%g", x);
    return b;
  }
  if (x == 0.0) {
    std::strcpy(b, "Zero");
    return b;
  }
  std::string out = x < 0 ? "-" : "";
  double ax = std::fabs(x);
  // floor, not truncation, so that fractions get a negative power: 0.005 gives -0.77 and k = -1.
  // For 1500000, k is 2, the scale is 1e6 and the result "1.5 million".
  int k = int(std::floor(std::log10(ax) / 3.0));
  // Below about 1e-300 the power of ten underflows to 0 (or loses digits), and
  // ax over it would be infinite: scale ax up first.
  const bool tiny = 3 * k < -300;
  const double ts = std::pow(10.0, 3.0 * k + (tiny ? 300.0 : 0.0));
  const double tx = tiny ? ax * 1e300 : ax;
  double m = std::rint(tx / ts);
  char num[64];
  if (m < 10.0)
    std::snprintf(num, sizeof num, "%.1f", std::rint(tx / (ts / 10.0)) / 10.0);
  else
    std::snprintf(num, sizeof num, "%d", int(m));
  out += num;
  if (k > 0) {
    const char* w = big_word(k);
    out += w ? w : " GAZILLION";
  } else if (k < 0) {
    const char* w = small_word(-k);
    if (w != nullptr) {
      out += w;
    } else {
      const char* bw = big_word(-k);
      out += bw ? bw : " GAZILLION";
      out += "-ths";
    }
  }
  std::snprintf(b, 128, "%s", out.c_str());
  return b;
}

char* elapsed_time_string(int ms) {
  static char buf[128];
  if (ms == 0) {
    std::strcpy(buf, "0 s");
    return buf;
  }
  // Widened before the sign change, since the smallest int has no positive int counterpart.
  long long a = ms < 0 ? -(long long)ms : ms;
  long long days = a / 86400000;
  a %= 86400000;
  long long hours = a / 3600000;
  a %= 3600000;
  long long mins = a / 60000;
  a %= 60000;
  long long secs = a / 1000;
  long long msec = a % 1000;
  std::string out = ms < 0 ? " -(" : "";
  char t[48];
  // Starts at the largest unit that is not zero; the smaller ones are then all printed, zeros
  // included: 3600500 gives " 1h 0m 0s 500ms".
  int start = days ? 0 : hours ? 1 : mins ? 2 : secs ? 3 : 4;
  const long long vals[5] = {days, hours, mins, secs, msec};
  const char* units[5] = {"d", "h", "m", "s", "ms"};
  for (int u = start; u < 5; ++u) {
    std::snprintf(t, sizeof t, " %lld%s", vals[u], units[u]);
    out += t;
  }
  if (ms < 0) out += " )";
  std::snprintf(buf, sizeof buf, "%s", out.c_str());
  return buf;
}

namespace {
// Checks a user number format: exactly one conversion, of the floating
// (AEFGaefg) or integer (Xcdioux) kind, with flags (the "'" grouping flag
// among them), width and precision as digits only, and only the length
// modifiers the value passed can take: "l" before a floating conversion,
// "h" or "hh" before an integer one other than c.  "*", %n, %s, a second
// conversion and any other length modifier ("L" with a double, "l", "ll",
// "j", "z", "t" with an int) are refused: they would read an argument
// that is not passed, or write through one.  Returns 'f', 'i' or 0.
char user_format_kind(const std::string& f) {
  char kind = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    // Both characters of "%%" are skipped, or the second would be read as the start of a
    // conversion.
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    if (kind != 0) return 0;  // a second conversion
    size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0'", f[j])) ++j;
    while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
    if (j < f.size() && f[j] == '.') {
      ++j;
      while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
    }
    char length = 0;
    if (j < f.size() && (f[j] == 'l' || f[j] == 'h')) {
      length = f[j++];
      if (length == 'h' && j < f.size() && f[j] == 'h') ++j;
    }
    // The text ended inside a conversion, as in "%5.".
    if (j >= f.size()) return 0;
    char c = f[j];
    if (std::strchr("AEFGaefg", c) && length != 'h')
      kind = 'f';
    else if (std::strchr("Xdioux", c) && length != 'l')
      kind = 'i';
    else if (c == 'c' && length == 0)
      kind = 'i';
    else
      return 0;
    i = j;
  }
  return kind;
}
}  // namespace

char* format_value_by_mode(int mode, char* fmt, double x) {
  static char buf[256];
  buf[0] = '\0';
  // Keeps rounding noise from moving floor and ceiling by one: -1e-12 would otherwise floor to -1.
  if (std::fabs(x) < 1e-10) x = 0.0;
  switch (mode) {
    case 2: std::snprintf(buf, sizeof buf, "%g", x); break;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    case 3: std::snprintf(buf, sizeof buf, "%d", int(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5))); break;
    case 4: std::snprintf(buf, sizeof buf, "%d", int(std::floor(x))); break;
    case 5: std::snprintf(buf, sizeof buf, "%d", int(std::ceil(x))); break;
    case 6: {
      if (fmt != nullptr)
        for (char* p = std::strstr(fmt, "\\n"); p != nullptr; p = std::strstr(p + 2, "\\n")) {
          p[0] = ' ';
          p[1] = '\n';
        }
      // A null format, or one without a percent sign, is replaced as a whole by "%f"; its text is
      // not printed.
      std::string f = (fmt != nullptr && std::strchr(fmt, '%') != nullptr) ? fmt : "%f";
      char kind = user_format_kind(f);
      if (kind == 0) {
        std::fprintf(stderr, "unknown format specifier.\nTry %%d, %%c, %%f or %%g instead.\n");
        buf[0] = '\0';
        break;
      }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      if (kind == 'f')
        std::snprintf(buf, sizeof buf, f.c_str(), x);
      else
        std::snprintf(buf, sizeof buf, f.c_str(), int(x));
#pragma GCC diagnostic pop
      break;
    }
    default: std::snprintf(buf, sizeof buf, "%f", x); break;
  }
  return buf;
}

int text_is_number(const char* s) {
  if (s == nullptr || s[0] == '\0') return 0;
  char* end = nullptr;
  // strtod must use up the whole text: " 12" passes because leading blanks are skipped, "12 " does
  // not. "inf" and "nan" pass too.
  std::strtod(s, &end);
  return *end == '\0' ? 1 : 0;
}

int text_is_integer(const char* s) {
  if (s == nullptr || s[0] == '\0') return 0;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (*end != '\0') return 0;
  // Written as a negated range test so that NaN fails it, and placed before int(v) so that the
  // conversion stays in range. "5.0" and "1e3" count as integers.
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;
  return v == double(int(v)) ? 1 : 0;
}

char* ORNU_strcasestr(const char* s, const char* p) {
  if (s == nullptr) return nullptr;
  if (p == nullptr || p[0] == '\0') return const_cast<char*>(p == nullptr ? nullptr : s);
  // Lowering byte by byte keeps the lengths equal, so an offset found in the copy is valid in s.
  std::string ls(s), lp(p);
  for (auto& c : ls) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : lp) c = char(std::tolower(static_cast<unsigned char>(c)));
  size_t at = ls.find(lp);
  return at == std::string::npos ? nullptr : const_cast<char*>(s + at);
}

int strcmp_dash_equiv(const char* a, const char* b) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  // With no blank or underscore in either text there is nothing to map, and the copies are
  // avoided.
  if (std::strpbrk(a, " _") == nullptr && std::strpbrk(b, " _") == nullptr) return std::strcmp(a, b);
  std::string x(a), y(b);
  for (auto& c : x)
    if (c == ' ' || c == '_') c = '-';
  for (auto& c : y)
    if (c == ' ' || c == '_') c = '-';
  return std::strcmp(x.c_str(), y.c_str());
}

int string_replace_char(char* s, char c, char r) {
  if (s == nullptr) return 0;
  int n = 0;
  for (; *s; ++s)
    if (*s == c) {
      *s = r;
      ++n;
    }
  return n;
}

char* string_replace_all(const char* s, const char* p, const char* r) {
  if (s == nullptr || p == nullptr || s[0] == '\0' || p[0] == '\0') return nullptr;
  if (std::strstr(s, p) == nullptr) return nullptr;
  std::string out;
  size_t pl = std::strlen(p);
  const char* cur = s;
  // The search resumes after each hit in the source text, so inserted text is not searched again
  // and an r that contains p cannot loop. Replacing "aa" by "b" in "aaa" gives "ba".
  for (const char* hit; (hit = std::strstr(cur, p)) != nullptr; cur = hit + pl) {
    out.append(cur, size_t(hit - cur));
    if (r != nullptr) out += r;
  }
  out += cur;
  return ::strdup(out.c_str());
}

void set_clock_time_label(const char* lab) {
  if (lab == nullptr) return;
  clock_label = lab;
  have_clock_label = true;
}

void log_clock_time(void) {
  const char* home = std::getenv("HOME");
  int ms = NI_clock_time();
  std::time_t now = std::time(nullptr);
  if (ms == 0 || !have_clock_label || home == nullptr || !THD_is_directory(home)) return;
  std::string path = std::string(home) + "/.ornu.clocktime.log";
  FILE* fp = std::fopen(path.c_str(), "a");
  if (fp == nullptr) return;
  char tbuf[64];
  ::ctime_r(&now, tbuf);
  // "%.24s" drops the newline that ctime_r puts after its 24 characters. No blank follows the "="
  // because the elapsed text starts with its own.
  std::fprintf(fp, "[%.24s] %s =%s\n", tbuf, clock_label.c_str(), elapsed_time_string(ms));
  std::fclose(fp);
}
