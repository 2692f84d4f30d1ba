// The stroke font of the plot text writer (plot/plotpak_text.cpp): for each
// character code 0..255 a start index and a count into one table of stroke
// words.  A word holds a pen bit (16384: draw to the point, else move) and
// (dx + 64) * 128 + (dy + 64), the pen's displacement in font units, y up.
// After a glyph's last word the pen moves 24 units further right.  Codes
// without a glyph have a count of 0.
#pragma once

#include <cstdint>

extern const uint16_t stroke_glyph_words[];
extern const uint16_t stroke_glyph_start[256];
extern const uint8_t stroke_glyph_count[256];
extern const int stroke_glyph_word_total;
