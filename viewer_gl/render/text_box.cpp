/*
 * Measures a text by cutting it into lines in one forward pass, keeping the widest line, the
 * summed height and the line count. A font changes only the units, pixels instead of characters;
 * the cutting is the same either way.
 */
#include "viewer_gl/render/text_box.h"

#include <GL/freeglut.h>

#include <cstring>

namespace {

// Gives 0 for a font outside this list, whose lines then add nothing to the box height although
// their widths are still measured.
int line_height(void *font) {
  if (font == GLUT_BITMAP_9_BY_15) return 15;
  if (font == GLUT_BITMAP_8_BY_13) return 13;
  if (font == GLUT_BITMAP_TIMES_ROMAN_24) return 24;
  if (font == GLUT_BITMAP_TIMES_ROMAN_10 || font == GLUT_BITMAP_HELVETICA_10) return 10;
  if (font == GLUT_BITMAP_HELVETICA_12) return 12;
  if (font == GLUT_BITMAP_HELVETICA_18) return 18;
  return 0;
}

bool is_break(char c) { return c == '\0' || c == '\n' || c == '\f' || c == '\r'; }
bool is_blank(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

bool PLIV_TextBoxSize(const char *txt, int *w, int *h, int *N_lines, void *font) {
  int width = 0, height = 0, lines = 0;
  const size_t len = txt != nullptr ? std::strlen(txt) : 0;
  const int lh = font != nullptr ? line_height(font) : 0;
  size_t start = 0;
  while (start < len) {
    size_t end = start;
    while (end < len && !is_break(txt[end])) ++end;
    while (end < len && is_blank(txt[end])) ++end;
    // The line is txt[start, end): its text, its break and the blanks after.
    const size_t n = end - start;
    if (n >= 1) {
      int lw = 0;
      if (font != nullptr) {
        height += lh;
        // A line with another after it is measured without its last character: for "ab\ncd" the
        // first line has n = 3 and only a and b are measured.
        const size_t measured = end < len ? n - 1 : n;
        for (size_t k = 0; k < measured && txt[start + k] != '\0'; ++k)
          lw += glutBitmapWidth(font, static_cast<unsigned char>(txt[start + k]));
      } else {
        height += 1;
        lw = static_cast<int>(n);
      }
      if (lw > width) width = lw;
      ++lines;
    }
    start = end;
  }
  if (w != nullptr) *w = width;
  if (h != nullptr) *h = height;
  if (N_lines != nullptr) *N_lines = lines;
  return true;
}
