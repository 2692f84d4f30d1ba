// Colour text to red, green and blue fractions: hue angles, "RGB:" triples,
// the built-in colour names and whatever the X server parses.
#include <cstdio>
#include <cstring>

#include "plot/colour_names.h"
#include "plot/colour_scales.h"
#include "widgets/display_context.h"

// Returns 0 on success and 1 on failure, writing the outputs only on success. The prefixed forms
// are tried first, then the name table, then the X server.
int DC_color_text_to_rgb(KDX_DC *dc, const char *text, float *r, float *g, float *b) {
  if (text == nullptr || text[0] == '\0') return 1;
  if (std::strncmp(text, "KWZ:", 4) == 0) {
    float angle;
    if (std::sscanf(text + 4, "%f", &angle) != 1) return 1;
    // The packed value carries red in its low byte, then green, then blue.
    const int packed = hue_circle_rgb(angle, 0.8);
    *r = static_cast<float>(packed & 0xff) / 255.0f;
    *g = static_cast<float>((packed >> 8) & 0xff) / 255.0f;
    *b = static_cast<float>((packed >> 16) & 0xff) / 255.0f;
    return 0;
  }
  if (std::strncmp(text, "RGB:", 4) == 0) {
    float v[3];
    char sep1, sep2;
    // Any single character separates the numbers: "RGB:255,128/0" gives 1, 0.502 and 0. Values
    // above 255 are clamped; a malformed or negative triple falls through to the name lookups.
    if (std::sscanf(text + 4, "%f%c%f%c%f", &v[0], &sep1, &v[1], &sep2, &v[2]) == 5 && v[0] >= 0 && v[1] >= 0 &&
        v[2] >= 0) {
      *r = (v[0] < 255 ? v[0] : 255) / 255.0f;
      *g = (v[1] < 255 ? v[1] : 255) / 255.0f;
      *b = (v[2] < 255 ? v[2] : 255) / 255.0f;
      return 0;
    }
  }
  float fr, fg, fb;
  if (find_color_name(text, &fr, &fg, &fb) >= 0) {
    *r = fr;
    *g = fg;
    *b = fb;
    return 0;
  }
  // Without a context there is no display to ask, so only the forms above can succeed.
  if (dc == nullptr) return 1;
  XColor c{};
  if (XParseColor(dc->display, dc->colormap, text, &c) == 0) return 1;
  *r = c.red / 65535.0f;
  *g = c.green / 65535.0f;
  *b = c.blue / 65535.0f;
  return 0;
}
