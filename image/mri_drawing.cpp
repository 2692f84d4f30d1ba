/*
 * Draws lines, rectangles, circles and stroke-font text into rgb pixels of three bytes each. A
 * drawing call wraps the target in a canvas, which borrows the pixels and holds the size and
 * colour; outlines and text strokes then go through canvas::line, while filled shapes and circles
 * set pixels themselves. All of them end in canvas::paint, which does not check bounds, so its
 * callers must clip first or use paint_if_inside. The opacity is one value shared by all calls and
 * read at each pixel, so it has to be set before drawing and stays until changed. An image that is
 * not rgb or has no pixels is left unchanged.
 */
#include "image/mri_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/stroke_font.h"
#include "runtime/trace.h"

namespace {

float drawing_opacity = 1.0f;

// floor(65536 * sin(i degrees)), i = 0..90.
const int sine_table[91] = {
    0, 1143, 2287, 3429, 4571, 5711, 6850, 7986, 9120, 10252,
    11380, 12504, 13625, 14742, 15854, 16961, 18064, 19160, 20251, 21336,
    22414, 23486, 24550, 25606, 26655, 27696, 28729, 29752, 30767, 31772,
    32768, 33753, 34728, 35693, 36647, 37589, 38521, 39440, 40347, 41243,
    42125, 42995, 43852, 44695, 45525, 46340, 47142, 47929, 48702, 49460,
    50203, 50931, 51643, 52339, 53019, 53683, 54331, 54963, 55577, 56175,
    56755, 57319, 57864, 58393, 58903, 59395, 59870, 60326, 60763, 61183,
    61583, 61965, 62328, 62672, 62997, 63302, 63589, 63856, 64103, 64331,
    64540, 64729, 64898, 65047, 65176, 65286, 65376, 65446, 65496, 65526,
    65536,
};

// 65536 * sin of a whole angle in degrees.
int table_sine(int64_t a) {
  // The remainder of a negative number is negative in C++, hence the second step into 0..359. An
  // angle of -90 becomes 270 and gives -sine_table[90] = -65536.
  const int r = (int)(((a % 360) + 360) % 360);
  if (r <= 90) return sine_table[r];
  // The other quadrants mirror or negate the first: 150 degrees reads entry 30, which is 32768.
  if (r <= 180) return sine_table[180 - r];
  if (r <= 270) return -sine_table[r - 180];
  return -sine_table[360 - r];
}

// The target plane: an rgb pixel array with its size and the colour.
struct canvas {
  // Borrowed, never freed here. Rows follow each other without padding, so pixel (x, y) starts at
  // byte 3 * (x + y * nx).
  uint8_t *p;
  int64_t nx, ny;
  uint8_t r, g, b;

  bool inside(int64_t x, int64_t y) const { return x >= 0 && x < nx && y >= 0 && y < ny; }

  static uint8_t blend(uint8_t old, uint8_t col, float op) {
    // The result stays within 0..255 for an opacity of 0..1 and is truncated: old 100, colour 200
    // and opacity 0.25 give 75 + 50 = 125.
    return (uint8_t)(int)((double)old * (1.0 - (double)op) + (double)((float)col * op));
  }

  // Paints one pixel that is known to lie inside.
  void paint(int64_t x, int64_t y) const {
    uint8_t *q = p + 3 * (x + y * nx);
    const float op = drawing_opacity;
    if (op == 1.0f) {
      q[0] = r; q[1] = g; q[2] = b;
    } else {
      q[0] = blend(q[0], r, op); q[1] = blend(q[1], g, op); q[2] = blend(q[2], b, op);
    }
  }

  void paint_if_inside(int64_t x, int64_t y) const {
    if (inside(x, y)) paint(x, y);
  }

  void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const;
};

// a * b / c truncated toward zero, without overflow of the product.
int64_t muldiv(int64_t a, int64_t b, int64_t c) {
  return (int64_t)((__int128)a * (__int128)b / (__int128)c);
}

// Clips both ends to the image, then steps one pixel at a time along the longer axis while the
// other coordinate advances in fixed point.
void canvas::line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
  if (x0 == x1 && y0 == y1) {
    paint_if_inside(x0, y0);
    return;
  }
  // Clip the start point, then the end point, to the image.
  if (x0 < 0) {
    if (x1 < 0) return;
    // The end lies on the other side of the edge here, so the divisor cannot be 0. For (-10, 0) to
    // (10, 20), y0 becomes 0 + (-20 * -10) / 20 = 10 and the line starts at (0, 10).
    y0 = y0 + muldiv(y0 - y1, x0, x1 - x0);
    x0 = 0;
  } else if (x0 >= nx) {
    if (x1 >= nx) return;
    y0 = y0 + muldiv(nx - 1 - x0, y1 - y0, x1 - x0);
    x0 = nx - 1;
  }
  // Moving the start onto a y edge can push x0 outside again when the line misses the image near a
  // corner. This is why the stepping below still checks each pixel.
  if (y0 < 0) {
    if (y1 < 0) return;
    x0 = x0 + muldiv(x0 - x1, y0, y1 - y0);
    y0 = 0;
  } else if (y0 >= ny) {
    if (y1 >= ny) return;
    x0 = x0 + muldiv(ny - 1 - y0, x1 - x0, y1 - y0);
    y0 = ny - 1;
  }
  // An end beyond an edge on a line parallel to that edge: the line lies
  // wholly outside (the formulas below would divide by zero).
  if (x1 < 0 || x1 >= nx) {
    if (x0 == x1) return;
    if (x1 < 0) {
      y1 = y1 + muldiv(y1 - y0, x1, x0 - x1);
      x1 = 0;
    } else {
      y1 = y1 + muldiv(nx - 1 - x1, y0 - y1, x0 - x1);
      x1 = nx - 1;
    }
  }
  if (y1 < 0 || y1 >= ny) {
    if (y0 == y1) return;
    if (y1 < 0) {
      x1 = x1 + muldiv(x1 - x0, y1, y0 - y1);
      y1 = 0;
    } else {
      x1 = x1 + muldiv(ny - 1 - y1, x0 - x1, y0 - y1);
      y1 = ny - 1;
    }
  }
  // Clipping can bring both ends to the same point; without this test the slope would be divided
  // by ady = 0.
  if (x0 == x1 && y0 == y1) {
    paint_if_inside(x0, y0);
    return;
  }
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  paint_if_inside(x0, y0);
  if (adx > ady) {
    const int64_t step = dx > 0 ? 1 : -1, slope = (dy * 8192) / adx;
    // The accumulator has 13 fraction bits; 4096 adds half a pixel for rounding, and one slope is
    // added because the start is already painted. From (0, 0) to (4, 2) the slope is 4096, and the
    // next pixels are (1, 1), (2, 1), (3, 2) and (4, 2).
    int64_t acc = y0 * 8192 + 4096 + slope;
    for (int64_t x = x0; x != x1;) {
      x += step;
      paint_if_inside(x, acc / 8192);
      acc += slope;
    }
  } else {
    // Steep lines and exact diagonals step in y, so that no row is left without a pixel.
    const int64_t step = dy > 0 ? 1 : -1, slope = (dx * 8192) / ady;
    int64_t acc = x0 * 8192 + 4096 + slope;
    for (int64_t y = y0; y != y1;) {
      y += step;
      paint_if_inside(acc / 8192, y);
      acc += slope;
    }
  }
}

// The canvas of an rgb image; false for anything else.
bool image_canvas(MRI_IMAGE *im, int r, int g, int b, canvas &c) {
  if (im == nullptr || im->kind != MRI_rgb) return false;
  auto *p = static_cast<uint8_t *>(mri_data_pointer(im));
  if (p == nullptr || im->nx < 1 || im->ny < 1) return false;
  // Colour values keep only their low 8 bits, so 256 paints as 0.
  c = canvas{p, im->nx, im->ny, (uint8_t)r, (uint8_t)g, (uint8_t)b};
  return true;
}

}  // namespace

void mri_drawing_set_opacity(float opacity) {
  // Values outside 0..1, and NaN, are ignored and leave the previous opacity in force.
  if (opacity >= 0.0f && opacity <= 1.0f) drawing_opacity = opacity;
}

float mri_drawing_opacity(void) { return drawing_opacity; }

void rgb_array_drawline(uint8_t *pixels, int nx, int ny, int x0, int y0, int x1, int y1, int r,
                        int g, int b) {
  // The caller vouches for the array: it must hold 3 * nx * ny bytes.
  if (pixels == nullptr || nx < 1 || ny < 1) return;
  const canvas c{pixels, nx, ny, (uint8_t)r, (uint8_t)g, (uint8_t)b};
  c.line(x0, y0, x1, y1);
}

void mri_drawline(MRI_IMAGE *im, int x0, int y0, int x1, int y1, int r, int g, int b) {
  ENTRY("mri_drawline");
  canvas c;
  if (!image_canvas(im, r, g, b, c)) EXRETURN;
  c.line(x0, y0, x1, y1);
  EXRETURN;
}

void mri_drawfilledrectangle(MRI_IMAGE *im, int x, int y, int width, int height, int r, int g,
                             int b) {
  ENTRY("mri_drawfilledrectangle");
  canvas c;
  if (!image_canvas(im, r, g, b, c)) EXRETURN;
  // 64-bit copies keep x + width from overflowing for extreme arguments.
  int64_t x0 = x, y0 = y, w = width, h = height;
  // The part cut off at the left or top also reduces the size: x -3 with width 10 leaves columns
  // 0..6.
  if (x0 < 0) { w += x0; x0 = 0; }
  if (x0 + w > c.nx) w = c.nx - x0;
  if (y0 < 0) { h += y0; y0 = 0; }
  if (y0 + h > c.ny) h = c.ny - y0;
  if (w <= 0 || h <= 0) EXRETURN;
  for (int64_t j = y0; j < y0 + h; ++j)
    for (int64_t i = x0; i < x0 + w; ++i) c.paint(i, j);
  EXRETURN;
}

void mri_drawemptyrectangle(MRI_IMAGE *im, int x, int y, int width, int height, int r, int g,
                            int b) {
  ENTRY("mri_drawemptyrectangle");
  canvas c;
  if (!image_canvas(im, r, g, b, c)) EXRETURN;
  const int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  const int64_t x1 = x0 + width, y1 = y0 + height;
  // Each line paints both of its ends, so at partial opacity the corners are blended more than
  // once. The far sides lie at x0 + width and y0 + height.
  c.line(x0, y0, x1, y0);
  c.line(x1, y0, x1, y1);
  c.line(x1, y1, x0, y1);
  c.line(x0, y1, x0, y0);
  EXRETURN;
}

void mri_drawcircle(MRI_IMAGE *im, int cx, int cy, int radius, int r, int g, int b, int fill) {
  ENTRY("mri_drawcircle");
  canvas c;
  if (!image_canvas(im, r, g, b, c)) EXRETURN;
  if (radius <= 0) {
    c.paint_if_inside(cx, cy);
    EXRETURN;
  }
  const int64_t rad = radius;
  if (fill) {
    // The squared distances are whole numbers, so the margin admits no extra pixels for small
    // radii: with radius 2 the limit is 4.3, (2, 0) with 4 is in and (2, 1) with 5 is out.
    const float limit = (float)(rad * rad) + 0.3f;
    const int64_t jlo = std::max<int64_t>(cy - rad, 0), jhi = std::min<int64_t>(cy + rad, c.ny - 1);
    const int64_t ilo = std::max<int64_t>(cx - rad, 0), ihi = std::min<int64_t>(cx + rad, c.nx - 1);
    for (int64_t j = jlo; j <= jhi; ++j)
      for (int64_t i = ilo; i <= ihi; ++i) {
        const int64_t dx = i - cx, dy = j - cy;
        if ((float)(dx * dx + dy * dy) <= limit) c.paint(i, j);
      }
    EXRETURN;
  }
  // Incremental rotation in fixed point (13 fraction bits).  Radii beyond
  // 8192 take the smallest step; the step count is bounded in any case.
  int64_t eps = 8192 / rad;
  if (eps < 1) eps = 1;
  int64_t X = rad * 8192 + 4096, Y = 4096;
  int64_t px = rad, py = 0;
  c.paint_if_inside(cx + rad, cy);
  bool moved = false;
  for (int64_t step = 0; step < (int64_t)1 << 20; ++step) {
    X += (eps * Y) / 8192;
    // This uses the X just updated, not the old one; with both taken from the old point the path
    // would spiral outward instead of closing.
    Y -= (eps * X) / 8192;
    const int64_t qx = X / 8192, qy = Y / 8192;
    // Painting only when the pixel changes keeps successive steps from blending the same pixel
    // repeatedly at partial opacity.
    if (qx != px || qy != py) {
      c.paint_if_inside(cx + qx, cy + qy);
      px = qx;
      py = qy;
      // The circle is complete when the path is back at its starting pixel (rad, 0).
      if (moved && qx == rad && qy == 0) break;
      moved = true;
    }
  }
  EXRETURN;
}

void mri_drawtext(MRI_IMAGE *im, int x, int y, int size, int angle, const char *text, int r, int g,
                  int b) {
  ENTRY("mri_drawtext");
  canvas c;
  if (text == nullptr || !image_canvas(im, r, g, b, c)) EXRETURN;
  const int64_t sinA = table_sine(angle), cosA = table_sine(90 - (int64_t)angle);
  auto to_pixel = [&](int64_t u, int64_t v, int64_t &ox, int64_t &oy) {
    // Font units are scaled by size / 21, and v = 9 falls on the given y at angle 0. With size 42,
    // u = 10 lies 20 pixels along the text. At angle 90 the text runs towards smaller y.
    const int64_t U = (u * size) / 21, V = ((v - 9) * size) / 21;
    ox = x + (U * cosA + V * sinA) / 65536;
    oy = y + (V * cosA - U * sinA) / 65536;
  };
  int64_t pen_x = 0, pen_y = 0;
  for (const char *s = text; *s != '\0'; ++s) {
    // Bytes above 127 must not turn into negative codes where char is signed.
    const int code = (unsigned char)*s;
    if (code == '\n') {
      pen_x = 0;
      // Line spacing is in font units, so it scales and turns with the text: 30 pixels at size 21.
      pen_y += 30;
      continue;
    }
    const stroke_glyph *gl = stroke_font_glyph(code);
    // A character without a glyph takes no width.
    if (gl == nullptr) continue;
    // Subtracting left here and adding right at the end advances the pen by right - left: bounds
    // of -5 and 7 move it by 12. A glyph with fewer than two points draws nothing but still
    // advances, as a blank would.
    pen_x -= gl->left;
    if (gl->n >= 2) {
      int64_t lx = 0, ly = 0;
      to_pixel(pen_x + gl->xy[0][0], pen_y + gl->xy[0][1], lx, ly);
      bool pen_up = false;
      for (int k = 1; k < gl->n; ++k) {
        // The marker is no point of its own; it makes the next point a move without a line. The
        // sequence A, B, marker, C, D draws A to B and C to D.
        if (gl->xy[k][0] == STROKE_PEN_UP) {
          pen_up = true;
          continue;
        }
        int64_t nx, ny;
        to_pixel(pen_x + gl->xy[k][0], pen_y + gl->xy[k][1], nx, ny);
        if (!pen_up) c.line(lx, ly, nx, ny);
        lx = nx;
        ly = ny;
        pen_up = false;
      }
    }
    pen_x += gl->right;
  }
  EXRETURN;
}
