#include "surface/log/duration_text.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "surface/log/word_tests.h"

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
  // The unit may stand anywhere in the text; anything but milliseconds
  // (minutes and hours included) reads as seconds.
  const bool millis = PLIV_iswordin_ci(text, "ms") == 1 || PLIV_iswordin_ci(text, "millisec") == 1;
  std::string s(text);
  size_t b = 0;
  while (b < s.size() && is_blank(s[b])) ++b;
  s.erase(0, b);
  const size_t n = number_length(s);
  const double value = n == 0 ? 0.0 : std::strtod(s.substr(0, n).c_str(), nullptr);
  return millis ? value : value * 1000.0;
}
