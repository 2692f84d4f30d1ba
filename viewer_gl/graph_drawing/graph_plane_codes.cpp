/*
 * Turns a colour plane's integer codes into a GLUT bitmap font for labels and an RGBA colour for
 * points, through two independent lookups that keep no state between calls.
 */
#include "viewer_gl/graph_drawing/graph_plane_codes.h"

#include <GL/freeglut.h>

#include "surface/log/printed_reports.h"

void *PLIV_GraphLabelFont(int code) {
  static const char FuncName[] = "PLIV_GraphLabelFont";
  switch (code) {
    case 1: return GLUT_BITMAP_8_BY_13;
    case 2: return GLUT_BITMAP_9_BY_15;
    case 3: return GLUT_BITMAP_TIMES_ROMAN_10;
    case 4: return GLUT_BITMAP_HELVETICA_10;
    case 5: return GLUT_BITMAP_HELVETICA_12;
    case 6: return GLUT_BITMAP_HELVETICA_18;
    case 7: return GLUT_BITMAP_TIMES_ROMAN_24;
    case 8: return GLUT_BITMAP_9_BY_15;
    default: break;
  }
  if (code < 0 && code >= -8) return nullptr;
  PLIV_S_Err("Bad mode %d, returning Font 9", code);
  return GLUT_BITMAP_9_BY_15;
}

void PLIV_GraphNodeColour(int code, float c[4]) {
  static const float table[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0.5f, 0.5f, 0.5f}};
  // Code 2 reads row 0 and code 7 the last row; testing the range first keeps other codes from
  // indexing outside the table.
  for (int k = 0; k < 3; ++k) c[k] = code >= 2 && code <= 7 ? table[code - 2][k] : 1.0f;
  c[3] = 1.0f;
}
