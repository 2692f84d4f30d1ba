#pragma once
// Random deviates of the calculator-expression language.  All of them draw
// from one private generator state of the expression parser (never the
// process-wide drand48 stream), seeded from the process seed
// ORNU_RANDOM_SEEDVAL, so a run with a given seed is reproducible.

// (Re)starts the parser's generator from the process seed and clears the
// normal-deviate cache.  Called by the first PARSER_generate_code.
void parser_random_seed(void);
// One uniform draw in [0, 1).
double parser_uniform(void);

// x * u.
double parser_uran(double x);
// -x ln u, drawing u again until u > 0: an exponential deviate of mean x.
double parser_eran(double x);
// trunc((x + 1) u): an integer from 0 to x for x >= 0.
double parser_iran(double x);
// x ln(1/u - 1), drawing u again until 0 < u < 1: a logistic deviate.
double parser_lran(double x);
// A normal deviate of mean m and standard deviation s: a sum of twelve
// uniforms or a cached Box-Muller pair, chosen by a first draw.
double parser_gran(double m, double s);
