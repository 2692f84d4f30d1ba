#include "surface/log/duration_text.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Length of the number at the start of s (0 when there is none).
size_t number_length(const std::string &s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && is_digit(s[j])) {
      while (j < s.size() && is_digit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

double PLIV_ParseTime(const char *text) {
  if (text == nullptr || text[0] == '\0') return -1.0;
  std::string s(text);
  size_t b = 0;
  while (b < s.size() && is_blank(s[b])) ++b;
  s.erase(0, b);
  const size_t n = number_length(s);
  if (n == 0) return -1.0;
  const double value = std::strtod(s.substr(0, n).c_str(), nullptr);
  std::string unit = s.substr(n);
  while (!unit.empty() && is_blank(unit.front())) unit.erase(0, 1);
  while (!unit.empty() && is_blank(unit.back())) unit.pop_back();
  for (char &c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char *const seconds[] = {"", "s", "sec", "secs", "second", "seconds"};
  static const char *const millis[] = {"ms",      "msec",     "msecs",       "millisec",    "millisecs",
                                       "msecond", "mseconds", "millisecond", "milliseconds"};
  for (const char *u : seconds)
    if (unit == u) return value * 1000.0;
  for (const char *u : millis)
    if (unit == u) return value;
  // An unknown unit or a text without a number is refused (-1), where it
  // would otherwise read silently as seconds ("5min" as five seconds) or 0.
  return -1.0;
}
