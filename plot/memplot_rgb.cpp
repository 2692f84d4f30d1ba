/*
 * Draws a plot's elements into an RGB image and writes such images to files. memplot_to_RGB_sef
 * maps plot coordinates to pixels, with y turned over, and draws the elements in order, because
 * opacity changes act on what follows. memplot_to_RGB_image picks the size, turns thick lines on,
 * draws at double size where allowed and averages down with mri_rgb_halve; the file writers build
 * on it. The thickness, aspect, clip and opacity lock settings are shared state read while
 * drawing, so they must be set beforehand.
 */
#include "plot/memplot_rgb.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "image/files/mri_write.h"
#include "image/mri_drawing.h"
#include "runtime/environ.h"
#include "runtime/messages.h"

namespace {

int thick_switch = 0;
int free_aspect_switch = 0;
// All zeros means no box, since the box is used only when x1 < x2 and y1 < y2.
int clip_x1 = 0, clip_y1 = 0, clip_x2 = 0, clip_y2 = 0;
int opacity_lock = 0;

// Rounds halves upwards for negative values too: -1.5 gives -1.
int round_pixel(float v) { return (int)std::floor(v + 0.5f); }

// A name that can only be a file: "|x" becomes "./|x".
std::string file_name(const char *name) {
  std::string s(name);
  if (s[0] == '|') s = "./" + s;
  return s;
}

}  // namespace

void memplot_RGB_set_flag(int thick_lines) { thick_switch = thick_lines; }
void memplot_RGB_set_freeaspect(int free_aspect) { free_aspect_switch = free_aspect; }

void memplot_RGB_set_clip(int x1, int y1, int x2, int y2) {
  if (x1 < x2 && y1 < y2) {
    clip_x1 = x1;
    clip_y1 = y1;
    clip_x2 = x2;
    clip_y2 = y2;
  } else {
    clip_x1 = clip_y1 = clip_x2 = clip_y2 = 0;
  }
}

void mri_drawing_opacity_set(float opacity) {
  // While the lock is nonzero each request sets full opacity, so opacity elements in a plot have
  // no effect.
  if (opacity_lock) {
    mri_drawing_set_opacity(1.0f);
    return;
  }
  mri_drawing_set_opacity(opacity);
}

void mri_drawing_opacity_lock(int lock) { opacity_lock = lock; }

void memplot_to_RGB_sef(MRI_IMAGE *im, const memplot_record *mp, int start, int end, int free_aspect) {
  if (im == nullptr || im->kind != MRI_rgb || mp == nullptr) return;
  if (mri_data_pointer(im) == nullptr || im->nx < 1 || im->ny < 1) return;
  if (start < 0) start = 0;
  if (mp->element_count <= 0 || start >= mp->element_count) {
    // The box serves a single drawing: it is cleared here and after the loop, but the two returns
    // above leave it set.
    memplot_RGB_set_clip(0, 0, 0, 0);
    return;
  }
  // An end outside start+1..count means up to the last element, so start 0 with end 0 draws the
  // whole plot.
  if (!(end > start && end <= mp->element_count)) end = mp->element_count;

  const float aspect = mp->aspect > 0.0f ? mp->aspect : 1.0f;
  float W, H, xoff, yoff;
  if (clip_x1 < clip_x2 && clip_y1 < clip_y2) {
    // The box is where the plot is scaled to; it does not mask pixels outside it.
    W = (float)(clip_x2 - clip_x1);
    H = (float)(clip_y2 - clip_y1);
    xoff = clip_x1 + 0.499f;
    yoff = clip_y1 + 0.499f;
  } else {
    // Since x runs from 0 to the aspect, dividing by it makes the full width fit: 1300 pixels at
    // aspect 1.3 give a scale of 1000, and x = 1.3 lands 1300 pixels across.
    W = (float)im->nx / aspect;
    H = (float)im->ny;
    xoff = yoff = 0.499f;
  }
  float xscale, yscale;
  if (free_aspect || free_aspect_switch) {
    xscale = W;
    yscale = H;
  } else {
    // One scale for both directions keeps proportions, and the smaller one keeps the plot within
    // the image.
    xscale = yscale = std::fmin(W, H);
  }
  mri_drawing_opacity_set(1.0f);

  auto col = [&](float x) { return x * xscale + xoff; };
  // Image rows count downwards from the top while y grows upwards.
  auto row = [&](float y) { return (1.0f - y) * yscale + yoff; };

  // No packed colour is negative, so the first element always has its colour unpacked.
  float prev_colour = -1.0f, prev_thick = -666.0f, T = 0.0f;
  int r = 0, g = 0, b = 0;
  float last_T = -666.0f;
  int last_x1 = -666, last_y1 = -666, last_x2 = -666, last_y2 = -666;
  for (int i = start; i < end; ++i) {
    const memplot_element &e = mp->elements[i];
    if (e.colour != prev_colour) {
      const int c = (int)e.colour;
      r = (c >> 16) & 255;
      g = (c >> 8) & 255;
      b = c & 255;
      prev_colour = e.colour;
    }
    const int code = memplot_element_code(e);
    if (code == 1 || code == 5) {
      // Corners may come in either order, so the smaller one is the origin. Both edge pixels
      // count: columns 10 and 14 give a width of 5.
      const int c1 = round_pixel(col(e.x1)), c2 = round_pixel(col(e.x2));
      const int r1 = round_pixel(row(e.y1)), r2 = round_pixel(row(e.y2));
      mri_drawfilledrectangle(im, c1 < c2 ? c1 : c2, r1 < r2 ? r1 : r2, std::abs(c2 - c1) + 1,
                              std::abs(r2 - r1) + 1, r, g, b);
      continue;
    }
    if (code == 2 || code == 4) {
      // With unequal scales the radius uses their geometric mean, so circles stay round.
      const int rad = round_pixel(e.x2 * std::sqrt(xscale * yscale));
      mri_drawcircle(im, round_pixel(col(e.x1)), round_pixel(row(e.y1)), rad, r, g, b, code == 4);
      continue;
    }
    if (code == 3) {
      mri_drawing_opacity_set(e.x1);
      continue;
    }
    // A line.
    if (e.thick != prev_thick) {
      T = std::sqrt(std::fabs(xscale * yscale)) * e.thick;
      prev_thick = e.thick;
    }
    const int x1 = (int)col(e.x1), y1 = (int)row(e.y1), x2 = (int)col(e.x2), y2 = (int)row(e.y2);
    mri_drawline(im, x1, y1, x2, y2, r, g, b);
    // Lines under one pixel thick and lines of a single pixel stop here and do not update the
    // last_ values, which describe the latest thick line.
    if (!thick_switch || !(T >= 1.0f) || (x1 == x2 && y1 == y2)) continue;
    const int N = (int)(T * 4.44f + 0.444f), M = N > 2 ? N : 2;
    // Two thick lines of equal width that share an end leave a notch at the bend; a filled disc
    // covers it. A T of 4 gives a radius of 2.
    if (T >= 2.0f && T == last_T) {
      const int radius = (int)(T * 0.505f + 0.444f);
      if (x1 == last_x2 && y1 == last_y2)
        mri_drawcircle(im, x1, y1, radius, r, g, b, 1);
      else if (x2 == last_x1 && y2 == last_y1)
        mri_drawcircle(im, x2, y2, radius, r, g, b, 1);
    }
    // Thickness is built from parallel lines on both sides of the centre line. (dv, -du)/L is the
    // unit normal, and j = N gives an offset of half the thickness; T = 2 gives N = 9, so 18 extra
    // lines.
    const float u1 = e.x1, v1 = 1.0f - e.y1, u2 = e.x2, v2 = 1.0f - e.y2;
    const float du = u2 - u1, dv = v2 - v1, L = std::sqrt(du * du + dv * dv);
    if (L > 0.0f) {
      const float step = e.thick / L / (2.0f * (float)N);
      for (int j = -M; j <= M; ++j) {
        if (j == 0) continue;
        const float ox = j * step * dv, oy = -j * step * du;
        mri_drawline(im, (int)((u1 + ox) * xscale + xoff), (int)((v1 + oy) * yscale + yoff),
                     (int)((u2 + ox) * xscale + xoff), (int)((v2 + oy) * yscale + yoff), r, g, b);
      }
    }
    last_T = T;
    last_x1 = x1;
    last_y1 = y1;
    last_x2 = x2;
    last_y2 = y2;
  }
  memplot_RGB_set_clip(0, 0, 0, 0);
}

int memplot_RGB_image_size(void) {
  const double v = ORNU_numenv("ORNU_SKERROW_IMSIZE");
  // Values under 128, and NaN, give the default rather than the nearest limit: 100 gives 1024,
  // while 9000 gives 8192.
  if (!(v >= 128.0)) return 1024;
  if (v > 8192.0) return 8192;
  return (int)v;
}

MRI_IMAGE *memplot_to_RGB_image(const memplot_record *mp) {
  if (mp == nullptr || mp->element_count < 1) return nullptr;
  const int S = memplot_RGB_image_size();
  const double A = mp->aspect;
  double nx, ny;
  // The longer side gets S pixels: aspect 2 with S = 1024 gives 1024 x 512.
  if (A > 1.0) {
    nx = S;
    ny = std::floor(S / A);
  } else {
    nx = std::floor(A * S);
    ny = S;
  }
  // Catches zero, negative and NaN aspects, and extreme ones: aspect 2000 with S = 1024 gives a
  // height of 0.
  if (!(nx >= 1.0 && ny >= 1.0)) {
    ERROR_message("plot %s of aspect %g gives an image of no pixels (%.0f x %.0f)", mp->name, A,
                  nx > 0 ? nx : 0.0, ny > 0 ? ny : 0.0);
    return nullptr;
  }
  // Drawing at twice the size and averaging smooths the edges; the limit keeps the doubled image
  // within 4096 pixels a side.
  const bool doubled = S <= 2048;
  if (doubled) {
    nx *= 2;
    ny *= 2;
  }
  MRI_IMAGE *im = mri_new((int)nx, (int)ny, MRI_rgb);
  // White background, 255 in each byte.
  std::memset(mri_data_pointer(im), 255, (size_t)nx * (size_t)ny * 3);
  memplot_RGB_set_clip(0, 0, 0, 0);
  memplot_RGB_set_flag(1);
  memplot_to_RGB_sef(im, mp, 0, 0, 0);
  // The flag is set to 0 whatever it held before, so a caller wanting thick lines elsewhere must
  // set it again.
  memplot_RGB_set_flag(0);
  if (!doubled) return im;
  MRI_IMAGE *half = mri_rgb_halve(im);
  mri_free(im);
  return half;
}

MRI_IMAGE *mri_rgb_halve(MRI_IMAGE *im) {
  if (im == nullptr || im->kind != MRI_rgb) return nullptr;
  const int nx = im->nx, ny = im->ny, hx = nx / 2, hy = ny / 2;
  MRI_IMAGE *out = mri_new(hx > 0 ? hx : 1, hy > 0 ? hy : 1, MRI_rgb);
  // An image one pixel wide or high gives a result of at least one pixel each way, with no
  // averages written into it.
  if (hx < 1 || hy < 1) return out;
  const auto *in = static_cast<const uint8_t *>(mri_data_pointer(im));
  auto *o = static_cast<uint8_t *>(mri_data_pointer(out));
  if (in == nullptr) return out;
  const size_t row = (size_t)nx * 3;
  for (int j = 0; j < hy; ++j) {
    // Rows 2j and 2j+1 feed output row j; an odd last row or column is left out.
    const uint8_t *a = in + (size_t)(2 * j) * row, *c = a + row;
    uint8_t *q = o + (size_t)j * hx * 3;
    for (int i = 0; i < hx; ++i)
      for (int k = 0; k < 3; ++k) {
        const int s = a[6 * i + k] + a[6 * i + 3 + k] + c[6 * i + k] + c[6 * i + 3 + k];
        // Rounds the mean to the nearest value with halves going down: a sum of 6 gives 1, a sum
        // of 7 gives 2. The largest sum, 1020, gives 255.
        q[3 * i + k] = (uint8_t)((s + 1) >> 2);
      }
  }
  return out;
}

namespace {

using image_writer = int (*)(const char *, MRI_IMAGE *);

// Returns 1 only when the writer reports success; the image is freed here on both outcomes.
int write_plot_image(const char *name, const memplot_record *mp, image_writer writer) {
  if (name == nullptr || name[0] == '\0' || mp == nullptr || mp->element_count < 1) return 0;
  MRI_IMAGE *im = memplot_to_RGB_image(mp);
  if (im == nullptr) return 0;
  const std::string file = file_name(name);
  const int ok = writer(file.c_str(), im);
  mri_free(im);
  if (!ok) ERROR_message("plot image %s was not written", name);
  return ok ? 1 : 0;
}

}  // namespace

int memplot_write_jpg(const char *name, const memplot_record *mp) {
  return write_plot_image(name, mp, mri_write_jpg);
}
int memplot_write_png(const char *name, const memplot_record *mp) {
  return write_plot_image(name, mp, mri_write_png);
}
int memplot_write_pnm(const char *name, const memplot_record *mp) {
  return write_plot_image(name, mp, mri_write_pnm);
}

void memplot_bbox(const memplot_record *mp, float *xmin, float *xmax, float *ymin, float *ymax) {
  // The start values are inverted so that the first element replaces them. A plot holding only
  // opacity changes keeps them, giving xmin 666 above xmax -666.
  float x0 = 666.0f, x1 = -666.0f, y0 = 666.0f, y1 = -666.0f;
  if (mp == nullptr || mp->element_count < 1) {
    x0 = x1 = y0 = y1 = 0.0f;
  } else {
    for (int i = 0; i < mp->element_count; ++i) {
      const memplot_element &e = mp->elements[i];
      const int code = memplot_element_code(e);
      // Negative values that are no known code, such as -0.5, and opacity changes add nothing to
      // the box.
      if (e.thick >= 0.0f || code == 1 || code == 5) {
        x0 = std::fmin(x0, std::fmin(e.x1, e.x2));
        x1 = std::fmax(x1, std::fmax(e.x1, e.x2));
        y0 = std::fmin(y0, std::fmin(e.y1, e.y2));
        y1 = std::fmax(y1, std::fmax(e.y1, e.y2));
      } else if (code == 2 || code == 4) {
        const float r = std::fabs(e.x2);
        x0 = std::fmin(x0, e.x1 - r);
        x1 = std::fmax(x1, e.x1 + r);
        y0 = std::fmin(y0, e.y1 - r);
        y1 = std::fmax(y1, e.y1 + r);
      }
    }
  }
  if (xmin) *xmin = x0;
  if (xmax) *xmax = x1;
  if (ymin) *ymin = y0;
  if (ymax) *ymax = y1;
}
