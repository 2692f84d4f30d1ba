/*
 * Turns a colour text into red, green and blue fractions, trying an RGB: triple first, then # hex
 * digits, then a case-insensitive table search. An RGB: text with a missing or negative number, or
 * a # text of three characters or fewer, falls through to the table. The outputs are written only
 * on success.
 */
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "plot/colour_names.h"

namespace {

// The hexadecimal value of text[from..from+len-1], read up to its first
// character that is not a hexadecimal digit (a group with none is 0).
int hex_group(const char *text, size_t from, size_t len) {
  int v = 0;
  for (size_t i = from; i < from + len; ++i) {
    const int c = std::tolower((unsigned char)text[i]);
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

int find_color_name(const char *text, float *r, float *g, float *b) {
  if (text == nullptr || text[0] == '\0' || r == nullptr || g == nullptr || b == nullptr) return -1;
  if (strncasecmp(text, "RGB:", 4) == 0) {
    float v[3] = {-1.0f, -1.0f, -1.0f};
    char c1 = 0, c2 = 0;
    std::sscanf(text + 4, "%f%c%f%c%f", &v[0], &c1, &v[1], &c2, &v[2]);
    if (v[0] >= 0.0f && v[1] >= 0.0f && v[2] >= 0.0f) {
      for (float &x : v)
        if (x > 255.0f) x = 255.0f;
      // One value above 1 makes the whole triple count as 0..255: 255,128,0 gives about 1, 0.502,
      // 0, while 1,1,1 stays as it is.
      if (v[0] > 1.0f || v[1] > 1.0f || v[2] > 1.0f)
        for (float &x : v) x /= 255.0f;
      *r = v[0];
      *g = v[1];
      *b = v[2];
      return 0;
    }
  } else if (text[0] == '#' && std::strlen(text) > 3) {
    // Seven or more characters mean two digits per channel, fewer mean one: #f80 gives 15/15, 8/15
    // and 0/15.
    const bool pairs = std::strlen(text) > 6;
    const size_t w = pairs ? 2 : 1;
    const int v[3] = {hex_group(text, 1, w), hex_group(text, 1 + w, w), hex_group(text, 1 + 2 * w, w)};
    const float top = pairs ? 255.0f : 15.0f;
    *r = v[0] / top;
    *g = v[1] / top;
    *b = v[2] / top;
    return 0;
  }
  for (int i = 0; i < colour_name_count; ++i) {
    if (strcasecmp(colour_name_table[i].name, text) == 0) {
      *r = colour_name_table[i].r / 255.0f;
      *g = colour_name_table[i].g / 255.0f;
      *b = colour_name_table[i].b / 255.0f;
      return i;
    }
  }
  return -1;
}
