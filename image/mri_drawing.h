// Drawing lines, rectangles, circles and stroked text of one colour into
// rgb images, in place.  Pixel (x, y) is column x, row y of the first plane;
// nothing outside the nx by ny plane is ever written.  Every image operation
// does nothing for a null image, an image of another kind or one without
// pixels.  Colours: only the low eight bits of r, g and b are used.
//
// Every painted pixel is blended with the drawing opacity: at 1 (the
// initial value) the colour replaces the pixel, otherwise each channel
// becomes (int)(old*(1-opacity) + colour*opacity).
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// Sets the drawing opacity; a value outside [0, 1] (or NaN) is ignored.
void mri_drawing_set_opacity(float opacity);
// The current drawing opacity.
float mri_drawing_opacity(void);

// The line from (x0, y0) to (x1, y1), both ends included, on a bare array of
// nx by ny rgb pixels (3 bytes each).  Nothing for a null array or nx, ny < 1.
void rgb_array_drawline(uint8_t *pixels, int nx, int ny, int x0, int y0, int x1, int y1, int r,
                        int g, int b);

// The line primitive on an rgb image.
void mri_drawline(MRI_IMAGE *im, int x0, int y0, int x1, int y1, int r, int g, int b);

// The width by height block whose first pixel is (x, y), clipped.
void mri_drawfilledrectangle(MRI_IMAGE *im, int x, int y, int width, int height, int r, int g,
                             int b);

// The four edges from (max(x,0), max(y,0)) to that corner plus (width,
// height): width+1 by height+1 pixels.
void mri_drawemptyrectangle(MRI_IMAGE *im, int x, int y, int width, int height, int r, int g,
                            int b);

// A filled disc (fill non-zero: dx*dx + dy*dy <= radius*radius) or its
// outline.  A radius of 0 or less paints just the centre pixel in both modes.
void mri_drawcircle(MRI_IMAGE *im, int cx, int cy, int radius, int r, int g, int b, int fill);

// The text (NUL-terminated; a newline starts the next line 30/21 of `size`
// lower; other bytes outside 32..126 are skipped) with its first baseline
// starting at (x, y), capitals `size` pixels high, turned by `angle` whole
// degrees (positive: the writing direction turns towards row 0).
void mri_drawtext(MRI_IMAGE *im, int x, int y, int size, int angle, const char *text, int r, int g,
                  int b);
