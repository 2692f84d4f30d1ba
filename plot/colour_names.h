// The built-in colour-name table: the X11 colour names written as one word,
// in database order, and a few web and X11 variants.  No two names are equal
// ignoring case.
#pragma once

#include <cstdint>

struct colour_name_entry {
  const char *name;
  uint8_t r, g, b;
};

extern const colour_name_entry colour_name_table[];
extern const int colour_name_count;

// Turns a colour text into fractions 0..1: "RGB:r/g/b" (any case, any one
// separator; 0..1 or 0..255 values), "#rgb" or "#rrggbb", or a table name
// (any case).  Returns -1 on failure (results untouched; also for a null
// text or result location), 0 for the numeric forms, the table index for a
// name.  "#" forms give 1.0 for the largest digit; their digit groups must
// be hexadecimal digits throughout ("#zzzzzz" and "#f0g" fail).
int find_color_name(const char *text, float *r, float *g, float *b);
