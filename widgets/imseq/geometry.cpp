/*
 * Works out where pixels, pans, crops and windows land, as plain arithmetic that keeps no state
 * between calls. ISQ_crop_moved uses the two point mappings to edit a crop in screen terms. Zoom
 * offsets are fractions of the zoomed pixmap, held under ISQ_pan_limit, and ISQ_zoom_source turns
 * one into a pixel position. ISQ_form_size chains ISQ_screen_fit and ISQ_screen_limit. The pan and
 * crop functions that return bool write their results only when they return true.
 */
#include "widgets/imseq/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void ISQ_flip_point(int rotation, int flip_lr, int nx, int ny, int *x, int *y) {
  const int X = *x, Y = *y;
  int ox = X, oy = Y;
  switch (rotation) {
    // In a quarter turn the unrotated image is ny wide and nx high. With nx = 4 and ny = 3,
    // displayed (0, 0) maps to (2, 0).
    case 2:
      ox = ny - 1 - Y;
      oy = flip_lr ? nx - 1 - X : X;
      break;
    case 4:
      ox = flip_lr ? X : nx - 1 - X;
      oy = ny - 1 - Y;
      break;
    case 8:
      ox = Y;
      oy = flip_lr ? X : nx - 1 - X;
      break;
    default:
      ox = flip_lr ? nx - 1 - X : X;
      oy = Y;
      break;
  }
  *x = ox;
  *y = oy;
}

// Here nx and ny are still the displayed size, as in ISQ_flip_point. With 4 by 3 and rotation 2,
// (2, 0) returns to (0, 0).
void ISQ_unflip_point(int rotation, int flip_lr, int nx, int ny, int *x, int *y) {
  const int ix = *x, iy = *y;
  int X = ix, Y = iy;
  switch (rotation) {
    case 2:
      X = flip_lr ? nx - 1 - iy : iy;
      Y = ny - 1 - ix;
      break;
    case 4:
      X = flip_lr ? ix : nx - 1 - ix;
      Y = ny - 1 - iy;
      break;
    case 8:
      X = flip_lr ? iy : nx - 1 - iy;
      Y = ix;
      break;
    default:
      X = flip_lr ? nx - 1 - ix : ix;
      Y = iy;
      break;
  }
  *x = X;
  *y = Y;
}

float ISQ_pan_limit(int zoom_level) {
  if (zoom_level < 1) zoom_level = 1;
  // Slightly less than 1 - 1/z, so the visible part stays inside: zoom 2 gives 0.4995.
  return static_cast<float>((zoom_level - 1.001) / zoom_level);
}

static float clamp_offset(float v, float m) { return std::min(std::max(v, 0.0f), std::max(m, 0.0f)); }

void ISQ_zoom_offsets(int a, int z, float *h, float *v) {
  if (z <= 1) {
    *h = *v = 0.0f;
    return;
  }
  if (a < 1) a = 1;
  // Keeps the centre of the view in place: going from 1 to 2 adds 0.25, showing 0.25 to 0.75.
  // Zooming out makes d negative.
  const float d = static_cast<float>((1.0 / a - 1.0 / z) / 2.0);
  const float m = ISQ_pan_limit(z);
  *h = clamp_offset(*h + d, m);
  *v = clamp_offset(*v + d, m);
}

bool ISQ_pan_step(int zoom_level, int dx, int dy, float *h, float *v) {
  if (zoom_level < 2) return false;
  // The view covers 1/zoom of the pixmap, so a step is 2% of what is visible: 0.005 at zoom 4.
  const float step = static_cast<float>(0.02 / zoom_level);
  const float m = ISQ_pan_limit(zoom_level);
  const float nh = clamp_offset(*h + dx * step, m), nv = clamp_offset(*v + dy * step, m);
  // At an edge the clamp cancels the step, and false tells the caller nothing moved.
  if (nh == *h && nv == *v) return false;
  *h = nh;
  *v = nv;
  return true;
}

bool ISQ_pan_set(int zoom_level, float want_h, float want_v, float *h, float *v) {
  if (zoom_level < 2) return false;
  const float m = ISQ_pan_limit(zoom_level);
  const float nh = clamp_offset(want_h, m), nv = clamp_offset(want_v, m);
  if (nh == *h && nv == *v) return false;
  *h = nh;
  *v = nv;
  return true;
}

int ISQ_zoom_source(int pixmap_size, int window_size, float offset) {
  int s = static_cast<int>(pixmap_size * offset);
  // Pulls the window back from the far edge: 1000 and 500 with offset 0.6 start at 500, not 600. A
  // window larger than the pixmap starts at 0.
  if (s + window_size > pixmap_size) s = pixmap_size - window_size;
  return std::max(s, 0);
}

bool ISQ_crop_rect_ok(int x1, int x2, int y1, int y2, int limit_width, int limit_height) {
  // The ends are inclusive: 0 to 9 is ten pixels and refused, 0 to 10 is accepted.
  if (x1 < 0 || y1 < 0 || x1 + 9 >= x2 || y1 + 9 >= y2) return false;
  if (limit_width > 0 && x2 >= limit_width) return false;
  if (limit_height > 0 && y2 >= limit_height) return false;
  return true;
}

bool ISQ_crop_centred(int w, int h, int W, int H, int r[4]) {
  if (w <= 8 || h <= 8) return false;
  if (W <= w || H <= h) return false;
  const int x1 = (W - w) / 2, x2 = x1 + w - 1, y1 = (H - h) / 2, y2 = y1 + h - 1;
  // Since x2 is x1 + w - 1, this raises the smallest accepted size to 11.
  if (!(x1 + 9 < x2 && y1 + 9 < y2 && x1 + w <= W && y1 + h <= H)) return false;
  r[0] = x1;
  r[1] = x2;
  r[2] = y1;
  r[3] = y2;
  return true;
}

bool ISQ_crop_moved(int rotation, int flip_lr, int nx, int ny, int dx1, int dx2, int dy1, int dy2, int limit_width,
                    int limit_height, int r[4]) {
  int ax = r[0], ay = r[2], bx = r[1], by = r[3];
  ISQ_unflip_point(rotation, flip_lr, nx, ny, &ax, &ay);
  ISQ_unflip_point(rotation, flip_lr, nx, ny, &bx, &by);
  // Mirroring can swap the corners, so they are sorted before the deltas apply, and again after
  // mapping back. At rotation 4 with nx = 100, x 10 to 30 shows as 69 to 89; dx1 = 5 gives 74, so
  // the result is 10 to 25.
  int lx = std::min(ax, bx) + dx1, hx = std::max(ax, bx) + dx2;
  int ly = std::min(ay, by) + dy1, hy = std::max(ay, by) + dy2;
  ISQ_flip_point(rotation, flip_lr, nx, ny, &lx, &ly);
  ISQ_flip_point(rotation, flip_lr, nx, ny, &hx, &hy);
  const int x1 = std::min(lx, hx), x2 = std::max(lx, hx), y1 = std::min(ly, hy), y2 = std::max(ly, hy);
  if (!ISQ_crop_rect_ok(x1, x2, y1, y2, limit_width, limit_height)) return false;
  r[0] = x1;
  r[1] = x2;
  r[2] = y1;
  r[3] = y2;
  return true;
}

bool ISQ_crop_recentred(int x, int y, int limit_width, int limit_height, int r[4]) {
  if (x < 0 || y < 0) return false;
  // These are end minus start, one less than the pixel count, so the size is kept. For 0 to 20
  // centred on 95 with limit 100, 85 to 105 slides back to 79 to 99.
  const int w = r[1] - r[0], h = r[3] - r[2];
  int x1 = x - w / 2;
  if (x1 <= 0) x1 = 0;
  int x2 = x1 + w;
  if (limit_width > 0 && x2 >= limit_width) {
    x2 = limit_width - 1;
    x1 = x2 - w;
  }
  int y1 = y - h / 2;
  if (y1 <= 0) y1 = 0;
  int y2 = y1 + h;
  if (limit_height > 0 && y2 >= limit_height) {
    y2 = limit_height - 1;
    y1 = y2 - h;
  }
  // A rectangle too large for the limits has been pushed to a negative start and is refused here.
  if (!ISQ_crop_rect_ok(x1, x2, y1, y2, limit_width, limit_height)) return false;
  r[0] = x1;
  r[1] = x2;
  r[2] = y1;
  r[3] = y2;
  return true;
}

void ISQ_aspect_size(int width, int height, float width_mm, float height_mm, int *W, int *H) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  // The negated test also catches NaN; the pixel count then stands in for the missing size, as 1
  // mm per pixel.
  if (!(width_mm > 0)) width_mm = static_cast<float>(width);
  if (!(height_mm > 0)) height_mm = static_cast<float>(height);
  const double aspect = (static_cast<double>(width_mm) / width) / (static_cast<double>(height_mm) / height);
  // The axis with the longer pixel side is stretched and the other kept, so no axis shrinks:
  // pixels 2 mm by 1 mm turn 100 x 100 into 200 x 100.
  if (aspect >= 1.0) {
    *W = static_cast<int>(aspect * width + 0.49);
    *H = height;
  } else {
    *W = width;
    *H = static_cast<int>(height / aspect + 0.49);
  }
}

double ISQ_screen_limit(double W, double H, int screen_width, int screen_height, double maxfrac) {
  const double lw = maxfrac * screen_width, lh = maxfrac * screen_height;
  const double fx = (lw > W) ? 1.0 : lw / W, fy = (lh > H) ? 1.0 : lh / H;
  return std::min(fx, fy);
}

void ISQ_screen_fit(double *W, double *H, int screen_width, int screen_height, double minfrac, double maxfrac) {
  double w = *W, h = *H;
  const double a = (w * h) / (static_cast<double>(screen_width) * screen_height);
  if (minfrac > a && a > 0) {
    // Area grows with the square of the scale: from 0.01 to 0.04 of the screen needs a factor of
    // 2. The upper limit is applied afterwards, so maxfrac wins over minfrac.
    const double s = std::sqrt(minfrac / a);
    w *= s;
    h *= s;
  }
  const double f = ISQ_screen_limit(w, h, screen_width, screen_height, maxfrac);
  w *= f;
  h *= f;
  if (w < 1 || h < 1) return;
  *W = w;
  *H = h;
}

void ISQ_form_size(int W, int H, int screen_width, int screen_height, double minfrac, double maxfrac, int *form_width,
                   int *form_height) {
  double w = W, h = H;
  ISQ_screen_fit(&w, &h, screen_width, screen_height, minfrac, maxfrac);
  // An image width of 400 gives a form of 500. This growth can exceed maxfrac again, hence the
  // second limit.
  double fw = static_cast<int>(w / 0.8 + 0.49), fh = static_cast<int>(h / 0.8 + 0.49);
  const double f = ISQ_screen_limit(fw, fh, screen_width, screen_height, maxfrac);
  *form_width = static_cast<int>(fw * f);
  *form_height = static_cast<int>(fh * f);
}

double ISQ_fraction_setting(const char *text, double upper, double dflt) {
  if (text == nullptr) return dflt;
  float v = 0;
  if (std::sscanf(text, "%f", &v) != 1) return dflt;
  // Refuses zero, negatives and NaN. Text after the number is ignored, so "0.5x" reads as 0.5.
  if (!(v > 0) || v > upper) return dflt;
  return v;
}
