// A private 48-bit linear congruential stream that gives the same numbers as
// POSIX erand48 on the same state, without a library call per draw:
//   x' = (0x5DEECE66D * x + 0xB) mod 2^48,  value = x' / 2^48 (exact).
// The multiplier and addend are the POSIX defaults (nothing in this code
// base calls lcong48, which would change them for erand48).
//
//   THD_rand48 g = THD_rand48_from_state(xs);   // xs: unsigned short[3]
//   double u = THD_rand48_uniform(&g);           // what erand48(xs) returns
//   THD_rand48_to_state(&g, xs);                 // continue with erand48
#pragma once

#include <cstdint>

// The state: the 48 bits of an erand48 state array (xs[0] lowest).
typedef struct THD_rand48 {
  uint64_t x;
} THD_rand48;

// The stream continuing from an erand48 state array.
inline THD_rand48 THD_rand48_from_state(const unsigned short xs[3]) {
  return THD_rand48{(uint64_t)xs[0] | ((uint64_t)xs[1] << 16) | ((uint64_t)xs[2] << 32)};
}

// Stores the stream's state back into an erand48 state array.
inline void THD_rand48_to_state(const THD_rand48 *g, unsigned short xs[3]) {
  xs[0] = (unsigned short)(g->x & 0xffffu);
  xs[1] = (unsigned short)((g->x >> 16) & 0xffffu);
  xs[2] = (unsigned short)((g->x >> 32) & 0xffffu);
}

// Advances the stream once and returns the new state over 2^48, in [0, 1):
// the double erand48 returns for the same state.
inline double THD_rand48_uniform(THD_rand48 *g) {
  g->x = (0x5DEECE66DULL * g->x + 0xBULL) & 0xFFFFFFFFFFFFULL;
  return (double)g->x * 0x1p-48;  // 48 bits fit a double exactly
}
