/*
 * Turns a label font code into a freeglut bitmap font: codes outside the known range are reported
 * and get a fallback font, negative ones give null, and the remaining positive ones go through a
 * switch.
 */
#include "viewer_gl/graphs/node_fonts.h"

#include <GL/freeglut.h>

#include <cstdlib>

#include "surface/log/printed_reports.h"

void *PLIV_Font2GLFont(int code) {
  static const char FuncName[] = {"PLIV_Font2GLFont"};
  if (code == 0 || std::abs(code) > 8) {
    PLIV_report_printed(MLK_Error, FuncName, "PLIV_display", __LINE__, "Bad mode %d, returning Font 9", code);
    return GLUT_BITMAP_9_BY_15;
  }
  // The range test above has already caught codes below -8, so -3 ends here as null while -9 is
  // given the 9x15 font.
  if (code < 0) return nullptr;
  switch (code) {
    case 1: return GLUT_BITMAP_8_BY_13;
    case 3: return GLUT_BITMAP_TIMES_ROMAN_10;
    case 4: return GLUT_BITMAP_HELVETICA_10;
    case 5: return GLUT_BITMAP_HELVETICA_12;
    case 6: return GLUT_BITMAP_HELVETICA_18;
    case 7: return GLUT_BITMAP_TIMES_ROMAN_24;
    default: return GLUT_BITMAP_9_BY_15;  // 2, and the hide item 8
  }
}
