/*
 * Draws uniforms from a private erand48 state and shapes them into the other deviates. Each
 * deviate goes through parser_uniform, which seeds the state on first use.
 */
#include "numeric/expression_random.h"

#include <cmath>
#include <cstdlib>

#include "numeric/private_random.h"

namespace {

unsigned short g_state[3] = {0x330E, 0xABCD, 0x1234};
bool g_seeded = false;
// The Box-Muller cache: the flag and the two saved draws.
bool g_gran_have = false;
double g_gran_a = 0.0, g_gran_b = 0.0;

}  // namespace

void parser_random_seed(void) {
  numeric_seed_private_state(g_state, 33u);
  g_seeded = true;
  // A cached pair left from before the restart would make the new sequence differ from a fresh
  // one.
  g_gran_have = false;
}

double parser_uniform(void) {
  if (!g_seeded) parser_random_seed();
  return erand48(g_state);
}

double parser_uran(double x) { return x * parser_uniform(); }

double parser_eran(double x) {
  double u;
  do u = parser_uniform(); while (u <= 0.0);
  return -x * std::log(u);
}

double parser_iran(double x) { return std::trunc((x + 1.0) * parser_uniform()); }

double parser_lran(double x) {
  double u;
  do u = parser_uniform(); while (u <= 0.0 || u >= 1.0);
  return x * std::log(1.0 / u - 1.0);
}

double parser_gran(double m, double s) {
  double u = parser_uniform();
  // Twelve uniforms sum to mean 6 and variance 1, hence the shift by 6.
  if (u <= 0.5) {
    double sum = 0.0;
    for (int i = 0; i < 12; ++i) sum += parser_uniform();
    return m + s * (sum - 6.0);
  }
  double v;
  // The first Box-Muller call draws the pair and uses the sine; the next reuses it with the
  // cosine.
  if (!g_gran_have) {
    do g_gran_a = parser_uniform(); while (g_gran_a <= 0.0);
    g_gran_b = parser_uniform();
    v = m + s * std::sqrt(-2.0 * std::log(g_gran_a)) * std::sin(6.2831853 * g_gran_b);
  } else {
    v = m + s * std::sqrt(-2.0 * std::log(g_gran_a)) * std::cos(6.2831853 * g_gran_b);
  }
  g_gran_have = !g_gran_have;
  return v;
}
