/*
 * Turns a statistic code and up to three parameters into text and back. Encoding takes the name
 * and parameter count from two parallel tables and formats each number compactly; decoding
 * searches the same name table and reads as many numbers as the code takes.
 */
#include "markup/ni_stat.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The index is the statistic code, so this table and nparam must stay in step.
const char *names[25] = {"none",    "none",       "Correl",     "Ttest",    "Ftest",   "Zscore",  "Chisq",
                         "Beta",    "Binom",      "Gamma",      "Poisson",  "Normal",  "Ftest_nonc",
                         "Chisq_nonc", "Logistic", "Laplace",   "Uniform",  "Ttest_nonc", "Weibull",
                         "Chi",     "Invgauss",   "Extval",     "Pval",     "LogPval", "Log10Pval"};
const int nparam[25] = {0, 0, 3, 1, 2, 0, 1, 2, 2, 2, 1, 2, 3, 2, 2, 2, 2, 2, 3, 1, 2, 2, 0, 0, 0};

void trim_tail(char *buf, bool zeros) {
  int len = (int)strlen(buf);
  while (len - 1 >= 2 && (buf[len - 1] == ' ' || (zeros && buf[len - 1] == '0'))) buf[--len] = '\0';
}
}  // namespace

int NI_stat_param_count(int code) { return (code < 0 || code > 24) ? 0 : nparam[code]; }

const char *NI_stat_code_name(int code) { return (code < 0 || code > 24) ? names[0] : names[code]; }

void NI_stat_number_text(float x, char *buf) {
  if (x == 0.0f) {
    strcpy(buf, "0");
    return;
  }
  double ax = fabs((double)x);
  long long n = (ax < 99999999.0) ? (long long)x : 100000001LL;
  if ((double)x == (double)n && llabs(n) <= 99999999LL) {
    sprintf(buf, "%d", (int)n);
    return;
  }
  // The shift makes d the decimal exponent plus 10: 1234.5 gives 3.09 + 10.0001, so d is 13 and
  // "%-9.3f" yields "1234.500 ", trimmed to "1234.5".
  double lg = log10((double)fabsf(x)) + 10.0001;
  int d = std::isfinite(lg) ? (int)lg : 0;  // NaN and infinity take the %e form
  if (d >= 6 && d <= 15) {
    const char *fmt = "%-9.6f";
    switch (d) {
      case 11: fmt = "%-9.5f"; break;
      case 12: fmt = "%-9.4f"; break;
      case 13: fmt = "%-9.3f"; break;
      case 14: fmt = "%-9.2f"; break;
      case 15: fmt = "%-9.1f"; break;
    }
    snprintf(buf, 16, fmt, (double)x);
    trim_tail(buf, true);
  } else if (d == 16) {
    snprintf(buf, 16, "%-9.0f", (double)x);
    // There is no fraction here, so zeros belong to the number and only padding may go.
    trim_tail(buf, false);
  } else {
    // One digit fewer for negatives makes room for the minus sign within the same 12 characters.
    snprintf(buf, 16, x > 0 ? "%-12.6e" : "%-12.5e", (double)x);
  }
}

char *NI_stat_encode(int code, float p1, float p2, float p3) {
  std::string s;
  if (code < NI_STAT_FIRSTCODE || code > NI_STAT_LASTCODE) {
    s = "none";
  } else {
    s = std::string(names[code]) + "(";
    float p[3] = {p1, p2, p3};
    for (int i = 0; i < nparam[code]; i++) {
      char b[32];
      NI_stat_number_text(p[i], b);
      if (i > 0) s += ",";
      s += b;
    }
    s += ")";
  }
  char *out = (char *)malloc(s.size() + 1);
  if (out) memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

void NI_stat_decode(const char *str, int *scode, float *p1, float *p2, float *p3) {
  if (scode == nullptr) return;
  *scode = 0;
  if (str == nullptr || *str == '\0') return;
  int code = 0;
  size_t nlen = 0;
  for (int c = NI_STAT_FIRSTCODE; c <= NI_STAT_LASTCODE; c++) {
    // The parenthesis is part of the key, so "Ftest(" does not match the text
    // "Ftest_nonc(3,40,1)".
    std::string key = std::string(names[c]) + "(";
    if (strncasecmp(str, key.c_str(), key.size()) == 0) {
      code = c;
      nlen = key.size();
      break;
    }
  }
  if (code == 0) return;
  // Parameters that are missing or unreadable stay 1: "Ftest(,40)" gives 1 and 40.
  float val[3] = {1.0f, 1.0f, 1.0f};
  const char *pos = str + nlen;
  for (int i = 0; i < nparam[code]; i++) {
    if (*pos == '\0') break;
    char *end = nullptr;
    double v = strtod(pos, &end);
    if (end == pos) {
      pos++;
    } else {
      val[i] = (float)v;
      // Steps over the one separator after the number, but not past the terminating NUL.
      pos = (*end != '\0') ? end + 1 : end;
    }
  }
  *scode = code;
  if (p1) *p1 = val[0];
  if (p2) *p2 = val[1];
  if (p3) *p3 = val[2];
}
