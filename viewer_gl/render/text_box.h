// The size of a text's box in an OpenGL view: in pixels for a freeglut
// bitmap font, in characters without one.
#pragma once

// Width, height and number of lines of text (null or empty: all 0) in font
// (a freeglut bitmap font, GLUT_BITMAP_HELVETICA_12 and the like, or null
// to count characters and lines).  True.  The font toolkit must have been
// started (PLIV_viewer_gl_startup) when a font is given.
bool PLIV_TextBoxSize(const char *txt, int *w, int *h, int *N_lines, void *font);
