/*
 * Formats a float by trying whole-number text first, then fixed decimals chosen from the
 * magnitude, then exponent form; the two text functions wrap this with static buffers of their
 * own.
 */
#include "plot/value_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void AV_format_fval(char *buf, float x) {
  char text[64];
  const float ax = std::fabs(x);
  const double c = (ax < 9999999.0f) ? std::trunc((double)x) : 10000001.0;
  if ((double)x == c && std::fabs(c) <= 9999999.0) {
    const int ic = (int)c;
    std::snprintf(text, sizeof(text), ic >= 0 ? " %d" : "%d", ic);
    std::memcpy(buf, text, std::strlen(text) + 1);
    return;
  }
  const double lv = std::log10(std::fabs((double)x)) + 10.0001;
  const int L = std::isfinite(lv) ? (int)lv : -1;
  static const char *const fixed[] = {"%9.6f", "%9.5f", "%9.4f", "%9.3f", "%9.2f", "%9.1f", "%9.0f"};
  bool trim = false;
  if (L >= 6 && L <= 16) {
    // More integer digits leave fewer decimals: 123.25 has L = 12, so k = 2 prints " 123.2500",
    // trimmed to " 123.25".
    const int k = L <= 10 ? 0 : L - 10;
    std::snprintf(text, sizeof(text), fixed[k], (double)x);
    // At L = 16 there are no decimals, and trimming would remove integer zeros.
    trim = L <= 15;
  } else {
    // Negative values give up one decimal to make room for the sign.
    std::snprintf(text, sizeof(text), x > 0.0f ? "%9.3e" : "%9.2e", (double)x);
  }
  if (trim) {
    for (int i = 8; i >= 2; --i) {
      if (text[i] != '0') break;
      text[i] = '\0';
    }
  }
  if (std::strlen(text) > 9) {
    char fmt[16];
    std::snprintf(fmt, sizeof(fmt), "%%%d.%dg", 9, 2);
    std::snprintf(text, sizeof(text), fmt, (double)x);
    text[9] = '\0';
  }
  std::memcpy(buf, text, std::strlen(text) + 1);
}

const char *AV_fval_text(float x) {
  static char buf[32];
  AV_format_fval(buf, x);
  return buf;
}

const char *AV_fval_text_noblank(float x) {
  static char buf[32];
  AV_format_fval(buf, x);
  return buf[0] == ' ' ? buf + 1 : buf;
}
