// Colour circles and the built-in continuous colour scales, built headless
// here because the display context and the surface viewer's colour maps
// (surface/colour/computed_colour_scales.h) share them.  Colours are packed
// r in bits 0-7, g in 8-15, b in 16-23.
#pragma once

#include <cstdint>

// The scale size (entries per built-in scale).
inline constexpr int DC_BIGMAP_SIZE = 256;

// The number of built-in scales.
inline constexpr int DC_BIGMAP_COUNT = 9;

// Hue angle in degrees to colour on a three-sector colour circle; gamma <= 0
// counts as 1.  Angles below 0 are brought into [0, 360), angles above 360
// into (0, 360] (so 360 and 720 give the colour of 360, not of 0); a
// non-finite angle counts as 0.
int hue_circle_rgb(double angle, double gamma);
// The same on a four-quadrant circle (red, azure, green, yellow).
int hue_quadrant_rgb(double angle, double gamma);
// Name of built-in scale k (static text), or null for k outside 0..8:
// "Spectrum:red_to_blue", "Spectrum:red_to_blue+gap",
// "Spectrum:yellow_to_cyan", "Spectrum:yellow_to_cyan+gap",
// "Spectrum:yellow_to_red", "Color_circle_KWZ", "Color_circle_FQX",
// "Reds_and_Blues", "Reds_and_Blues_w_Green".
const char *DC_bigmap_name(int k);
// Fills rgb with the DC_BIGMAP_SIZE red, green, blue byte triples of scale
// k, first colour first; 1 for k outside 0..8 (rgb untouched), else 0.
int DC_fill_bigmap(int k, uint8_t (*rgb)[3]);
// The nine named scales: with count 9 and both pointers given, *names gets
// nine malloc'd names and *maps nine malloc'd arrays of 3*(N+1) bytes (the
// first N colours set), all owned by the caller; returns 0.  Otherwise 1
// and nothing is allocated.
int DC_init_bigmaps(int count, char ***names, uint8_t ***maps);
