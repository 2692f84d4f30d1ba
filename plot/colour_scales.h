// Colour circles and the built-in continuous colour scales, built headless
// here because the display context and the surface viewer's colour maps
// share them.  Colours are packed r in bits 0-7, g in 8-15, b in 16-23.
#pragma once

#include <cstdint>

// The scale size (entries per built-in scale).
inline constexpr int DC_BIGMAP_SIZE = 256;

// Hue angle in degrees (any value, brought into 0..360) to colour on a
// three-sector colour circle; gamma <= 0 counts as 1.
int hue_circle_rgb(double angle, double gamma);
// The same on a four-quadrant circle (red, azure, green, yellow).
int hue_quadrant_rgb(double angle, double gamma);
// The nine named scales: with count 9 and both pointers given, *names gets
// nine malloc'd names and *maps nine malloc'd arrays of 3*(N+1) bytes (the
// first N colours set), all owned by the caller; returns 0.  Otherwise 1
// and nothing is allocated.
int DC_init_bigmaps(int count, char ***names, uint8_t ***maps);
