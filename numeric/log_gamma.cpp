/*
 * Evaluates ln Gamma of a positive argument by range: values in [1, 2] go straight to a
 * polynomial, those below 1 or between 2 and 6 are first moved into that interval, and larger ones
 * use an asymptotic series. A word picker unrelated to the mathematics shares the file.
 */
#include "numeric/log_gamma.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Gamma(1 + t) on 0 <= t <= 1 (Abramowitz and Stegun 6.1.36).
inline double gamma_poly(double t) {
  return 1.0 + t * (-0.577191652 + t * (0.988205891 + t * (-0.897056937 +
         t * (0.918206857 + t * (-0.756704078 + t * (0.482199394 +
         t * (-0.193527818 + t * 0.035868343)))))));
}

}  // namespace

double lgamma_1to2(double x) { return std::log(gamma_poly(x - 1.0)); }

double lgamma_stirling(double x) {
  return (x - 0.5) * std::log(x) - x + 0.918938533204672 + 1.0 / (12.0 * x) - 1.0 / (360.0 * x * x * x);
}

double ornu_lgamma(double x) {
  if (x <= 0.0) {
    std::fprintf(stderr, "Internal gamma: argument %g <= 0\a\n", x);
    return 0.0;
  }
  // Gamma(x) = Gamma(x + 1) / x lifts the argument into the polynomial's range.
  if (x < 1.0) return std::log(gamma_poly((x + 1.0) - 1.0)) - std::log(x);
  if (x <= 2.0) return std::log(gamma_poly(x - 1.0));
  if (x >= 6.0) return lgamma_stirling(x);
  double s = 0.0;
  // Gamma(x) = (x - 1) Gamma(x - 1): 3.5 adds ln 2.5 and ln 1.5, then ends at the polynomial for
  // 1.5.
  do {
    x -= 1.0;
    s += std::log(x);
  } while (x > 2.0);
  return std::log(gamma_poly(x - 1.0)) + s;
}

const char* random_insult_word(void) {
  static const char* const words[18] = {
      "Stupid",   "Moronic", "Cretinous", "Idiotic",  "Bozonic",   "Criminal",
      "Repulsive", "Dumb",   "Pinheaded", "Fatuous",  "Asinine",   "Imbecilic",
      "Oafish",   "Doltish", "Duncical",  "Witless",  "Brainless", "Flatbrained"};
  // lrand48 is never negative, so the remainder indexes 0 to 17.
  long r = lrand48() >> 5;
  return words[r % 18];
}
