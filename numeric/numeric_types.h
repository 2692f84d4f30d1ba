#pragma once
// Small value records returned by the numerical helpers.

typedef struct float_pair {
  float a, b;
} float_pair;

// Three floats: (lower, middle, upper), (estimate, lower, upper), or one
// value per grid axis.
typedef struct float_triple {
  float a, b, c;
} float_triple;

typedef struct float_quad {
  float a, b, c, d;
} float_quad;
