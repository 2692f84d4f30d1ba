// A stroke font for the printable characters 32 (space) to 126 (tilde),
// used by the text drawing of image/mri_drawing.h.
//
// Frame: font units, x from the glyph's centre line, y growing downwards,
// the baseline at y = +9 and the top of capitals at y = -12; a vertex whose
// x is STROKE_PEN_UP ends the current stroke.  The advance of a glyph is
// right - left.
#pragma once

#include <cstdint>

inline constexpr int STROKE_PEN_UP = -64;
inline constexpr int STROKE_MAX_VERTICES = 55;

struct stroke_glyph {
  uint8_t n;                               // vertices used
  int8_t left, right;                      // extents from the centre line
  int8_t xy[STROKE_MAX_VERTICES][2];       // (x, y) pairs
};

// The glyph of a character code 32..126; null for any other code.
const stroke_glyph *stroke_font_glyph(int code);
