#pragma once
// Small value records returned by the numerical helpers.

typedef struct float_pair {
  float a, b;
} float_pair;

typedef struct float_quad {
  float a, b, c, d;
} float_quad;
