/*
 * Converts images to X images by turning each value into a display pixel value and packing it into
 * bytes. Short images look their pixels up in the context's tables, while rgb images are mapped to
 * an array of pixel values, by colour search or by shifts and masks according to the visual class,
 * which pixar_to_XImage then packs. Rgba images become temporary rgb images and go the same way.
 * Reading back unpacks pixels by the X image's own layout, whereas resizing and zeroing move raw
 * bytes sized by the context. The TrueColor path keeps its last colour between calls.
 */
#include "widgets/x_images.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "image/mri_rgb.h"
#include "numeric/sort.h"
#include "runtime/trace.h"

namespace {

// The TrueColor conversion's own one-entry cache.
KDX_DC *g_cache_dc = nullptr;
// These hold the last computed colour and its pixel, and mean something only while g_cache_dc
// equals the context in use. Its null start value matches no context, so the first lookup misses.
unsigned char g_cache_r, g_cache_g, g_cache_b;
unsigned long g_cache_pixel;

// Writes the low b bytes of v. With b = 2 and v = 0xF81F, LSBFirst stores 1F F8 and the other
// order F8 1F; a single byte has no order, hence the short cut.
void put_pixel(unsigned char *p, unsigned long v, int b, int byte_order) {
  if (b == 1) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    return;
  }
  for (int k = 0; k < b; ++k) {
    const unsigned char byte = static_cast<unsigned char>((v >> (8 * k)) & 0xff);
    p[byte_order == LSBFirst ? k : b - 1 - k] = byte;
  }
}

unsigned long get_pixel(const unsigned char *p, int b, int byte_order) {
  unsigned long v = 0;
  for (int k = 0; k < b; ++k) {
    // Widened to unsigned long before the shift, so a fourth byte moved up by 24 bits cannot run
    // into the sign bit of an int.
    const unsigned long byte = p[byte_order == LSBFirst ? k : b - 1 - k];
    v |= byte << (8 * k);
  }
  return v;
}

// Run this before new_ximage: the byte count sizes the buffer and the line length, and put_pixel
// steps by it.
bool usable_bytes(const KDX_DC *dc, const char *caller) {
  if (dc->bytes_per_pixel >= 1 && dc->bytes_per_pixel <= 4) return true;
  std::fprintf(stderr, "\n*** ILLEGAL value of display bytes/pix=%d in %s\n", dc->bytes_per_pixel, caller);
  DBG_traceback();
  return false;
}

// A new X image of the size with room for its pixels, or null.
XImage *new_ximage(KDX_DC *dc, int nx, int ny) {
  const size_t bytes = static_cast<size_t>(nx) * ny * dc->bytes_per_pixel;
  char *data = static_cast<char *>(XtMalloc(static_cast<Cardinal>(bytes)));
  XImage *xi = XCreateImage(dc->display, dc->visual, static_cast<unsigned>(dc->depth), ZPixmap, 0, data,
                            static_cast<unsigned>(nx), static_cast<unsigned>(ny), 8, nx * dc->bytes_per_pixel);
  // Without an X image nothing else refers to the buffer, so it is released here; on success it
  // belongs to the X image.
  if (xi == nullptr) XtFree(data);
  return xi;
}

unsigned long index_pixel(const KDX_DC *dc, int v) {
  // With 128 ramp entries, v = 500 gives entry 127. A count of 0 is treated as 1, so entry 0 is
  // read even then.
  if (v >= 0) return dc->image_pixels[std::min(v, std::max(dc->image_color_count, 1) - 1)];
  const DC_overlay_table *t = dc->overlays;
  // Without overlays a negative value falls back to ramp entry 0. With 3 overlay entries, -2 gives
  // entry 2 and so does -9.
  if (t == nullptr || t->count == 0) return dc->image_pixels[0];
  return t->pixels[std::min(-v, t->count - 1)];
}

// Bytes per pixel of an X image read back: its own bits per pixel.
int ximage_bytes(const XImage *xi) { return xi->bits_per_pixel > 0 ? (xi->bits_per_pixel + 7) / 8 : 0; }

// One channel of a pixel value through the X image's own mask, as a byte.
unsigned char mask_channel(unsigned long v, unsigned long mask) {
  if (mask == 0) return 0;
  v &= mask;
  int bits = 0;
  while ((mask & 1UL) == 0) mask >>= 1, v >>= 1;
  for (unsigned long m = mask; m != 0; m >>= 1) ++bits;
  // Narrow channels are scaled so that full intensity reaches 255. For mask 0xF800 the shifts
  // leave 5 bits, so 31 gives 255 and 16 gives 16 * 255 / 31 = 131. Channels of 8 bits or more
  // keep their top 8.
  return static_cast<unsigned char>(bits >= 8 ? v >> (bits - 8) : (v * 255UL) / ((1UL << bits) - 1));
}

}  // namespace

void KDX_kill_XImage(XImage *ximage) {
  if (ximage == nullptr) return;
  if (ximage->data != nullptr) {
    XtFree(ximage->data);
    // XDestroyImage frees any data still attached, so the pointer must be cleared after XtFree or
    // the buffer would be freed twice.
    ximage->data = nullptr;
  }
  XDestroyImage(ximage);
}

XImage *mri_to_XImage(KDX_DC *dc, MRI_IMAGE *image) {
  if (dc == nullptr || image == nullptr) {
    std::fprintf(stderr, "\n*** Most ILLEGAL image input to mri_to_XImage\n");
    DBG_traceback();
    // The conversions report and give no image rather than end the program: the caller decides.
    return nullptr;
  }
  // Colour images leave here before the byte check, since pixar_to_XImage makes the same check for
  // them.
  if (image->kind == MRI_rgb) return rgb_image_to_XImage(dc, image);
  if (image->kind == MRI_rgba) return rgba_image_to_XImage(dc, image);
  if (image->kind != MRI_short) {
    std::fprintf(stderr, "\n*** ILLEGAL image input to mri_to_XImage\n");
    DBG_traceback();
    return nullptr;
  }
  if (!usable_bytes(dc, "mri_to_XImage")) return nullptr;
  XImage *xi = new_ximage(dc, image->nx, image->ny);
  if (xi == nullptr) {
    std::fprintf(stderr, "\n*** CANNOT create new XImage for display\n");
    DBG_traceback();
    return nullptr;
  }
  const int16_t *s = mri_short_ptr(image);
  const int b = dc->bytes_per_pixel;
  auto *out = reinterpret_cast<unsigned char *>(xi->data);
  const int64_t n = static_cast<int64_t>(image->nx) * image->ny;
  // Stepping by i * b runs straight across row ends because new_ximage makes lines of exactly nx *
  // b bytes, without padding.
  for (int64_t i = 0; i < n; ++i) put_pixel(out + i * b, index_pixel(dc, s[i]), b, xi->byte_order);
  return xi;
}

XImage *rgb_image_to_XImage(KDX_DC *dc, MRI_IMAGE *image) {
  if (dc == nullptr) return nullptr;
  // A null image is passed on, since both converters test for it. Any other visual class gives
  // null without a message.
  if (dc->visual_class == KDX_PSEUDO_COLOR) return rgb_to_XImage_clever(dc, image);
  if (dc->visual_class == KDX_TRUE_COLOR) return rgb_to_XImage_simple(dc, image);
  return nullptr;
}

XImage *rgba_image_to_XImage(KDX_DC *dc, MRI_IMAGE *image) {
  if (dc == nullptr || image == nullptr) return nullptr;
  MRI_IMAGE *rgb = mri_to_rgb(image);
  if (rgb == nullptr) return nullptr;
  XImage *xi = rgb_image_to_XImage(dc, rgb);
  // The temporary rgb image is freed whether or not the conversion gave an X image; the caller's
  // rgba image is left alone.
  mri_free(rgb);
  return xi;
}

XImage *rgb_to_XImage_clever(KDX_DC *dc, MRI_IMAGE *image) {
  if (dc == nullptr || image == nullptr || image->kind != MRI_rgb) return nullptr;
  const int64_t n = static_cast<int64_t>(image->nx) * image->ny;
  const uint8_t *p = mri_rgb_bytes(image);
  // The sort takes an int count and the index array holds ints, so a larger image cannot be
  // handled.
  if (n > INT_MAX) return nullptr;
  std::vector<int> colour(static_cast<size_t>(n)), order(static_cast<size_t>(n));
  std::vector<unsigned long> pixels(static_cast<size_t>(n));
  // Packs a colour into 24 bits, which keeps it positive and equal exactly when all three channels
  // are equal: 10, 20, 30 becomes 660510.
  for (int64_t i = 0; i < n; ++i) colour[i] = p[3 * i] * 65536 + p[3 * i + 1] * 256 + p[3 * i + 2];
  std::iota(order.begin(), order.end(), 0);
  // Sorted colours with their pixel indices beside them: each distinct colour
  // is converted once.
  std::vector<int> sorted = colour;
  // The indices move along with the colours. Colours 9, 5, 7 with indices 0, 1, 2 become 5, 7, 9
  // with 1, 2, 0, which is how each pixel finds its way back to its place below.
  qsort_intint(static_cast<int>(n), sorted.data(), order.data());
  unsigned long pixel = 0;
  for (int64_t k = 0; k < n; ++k) {
    const int c = sorted[k];
    if (k == 0 || c != sorted[k - 1])
      pixel = DC_rgb_to_pixel(dc, static_cast<unsigned char>(c >> 16), static_cast<unsigned char>((c >> 8) & 0xff),
                              static_cast<unsigned char>(c & 0xff));
    pixels[order[k]] = pixel;
  }
  return pixar_to_XImage(dc, image->nx, image->ny, pixels.data());
}

XImage *rgb_to_XImage_simple(KDX_DC *dc, MRI_IMAGE *image) {
  if (dc == nullptr || image == nullptr || image->kind != MRI_rgb) return nullptr;
  // The colour definition is loaded on first use; if it is still null after that, there are no
  // shifts or masks to work with and the result is null.
  if (dc->color_def == nullptr) reload_DC_colordef(dc);
  const DC_colordef *cd = dc->color_def;
  if (cd == nullptr) return nullptr;
  const int64_t n = static_cast<int64_t>(image->nx) * image->ny;
  const uint8_t *p = mri_rgb_bytes(image);
  std::vector<unsigned long> pixels(static_cast<size_t>(n));
  // A positive shift moves right and a negative one left. For red = 200, shift -8 and mask 0xF800,
  // 200 << 8 is 0xC800 and the mask keeps it whole.
  auto shift = [](unsigned long v, int s) { return s >= 0 ? v >> s : v << (-s); };
  for (int64_t i = 0; i < n; ++i) {
    const unsigned char r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
    // Black would come out of the shifts as 0 anyway, so this only saves work. White takes the
    // context's stored pixel instead of a computed one. Neither touches the cache.
    if (r == 0 && g == 0 && b == 0) {
      pixels[i] = 0;
    } else if (r == 255 && g == 255 && b == 255) {
      pixels[i] = cd->white_pixel;
    } else if (g_cache_dc == dc && r == g_cache_r && g == g_cache_g && b == g_cache_b) {
      pixels[i] = g_cache_pixel;
    } else {
      g_cache_pixel = (shift(r, cd->red_shift) & cd->red_mask) | (shift(g, cd->green_shift) & cd->green_mask) |
                      (shift(b, cd->blue_shift) & cd->blue_mask);
      g_cache_dc = dc;
      g_cache_r = r;
      g_cache_g = g;
      g_cache_b = b;
      pixels[i] = g_cache_pixel;
    }
  }
  return pixar_to_XImage(dc, image->nx, image->ny, pixels.data());
}

// The pixel array is only read and stays with the caller. It must hold nx * ny values, because
// nothing here can check its length.
XImage *pixar_to_XImage(KDX_DC *dc, int nx, int ny, const unsigned long *pixels) {
  if (dc == nullptr || nx < 1 || ny < 1 || pixels == nullptr) return nullptr;
  if (!usable_bytes(dc, "pixar_to_XImage")) return nullptr;
  XImage *xi = new_ximage(dc, nx, ny);
  if (xi == nullptr) return nullptr;
  const int b = dc->bytes_per_pixel;
  auto *out = reinterpret_cast<unsigned char *>(xi->data);
  const int64_t n = static_cast<int64_t>(nx) * ny;
  for (int64_t i = 0; i < n; ++i) put_pixel(out + i * b, pixels[i], b, xi->byte_order);
  return xi;
}

XImage *resize_XImage(KDX_DC *dc, XImage *xi, int width, int height) {
  if (dc == nullptr || xi == nullptr) return nullptr;
  if (width < 1 || height < 1) {
    std::fprintf(stderr, "\n***ILLEGAL new width %d or height %d in resize\n", width, height);
    DBG_traceback();
    // No exit: the kit reports the bad request and gives no image; the caller decides what follows.
    return nullptr;
  }
  // The result can be the input itself, so a caller must compare the two pointers before it frees
  // the old X image.
  if (width == xi->width && height == xi->height) return xi;
  const int b = dc->bytes_per_pixel;
  if (b < 1 || b > 4) {
    std::fprintf(stderr, "\n***ILLEGAL bytes/pix=%d for resizing\n", b);
    DBG_traceback();
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(b);
  char *data = static_cast<char *>(std::malloc(bytes));
  if (data == nullptr) {
    std::fprintf(stderr, "\n***CANNOT allocate memory for resizing XImage\n");
    DBG_traceback();
    return nullptr;
  }
  XImage *out = XCreateImage(dc->display, dc->visual, static_cast<unsigned>(dc->depth), ZPixmap, 0, data,
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 8, width * b);
  if (out == nullptr) {
    std::free(data);
    std::fprintf(stderr, "\n*** CANNOT create new XImage for resizing\n");
    DBG_traceback();
    return nullptr;
  }
  // Kept between calls and only ever grown, so entries past the current width may be left from a
  // wider resize; the loop below refills the ones in use.
  static std::vector<int> column;
  if (static_cast<int>(column.size()) < width) column.resize(static_cast<size_t>(width));
  const int W = xi->width, H = xi->height;
  // Holds byte offsets, not column numbers. Going from 2 to 4 columns picks 0, 0, 1, 1, and going
  // from 4 to 2 picks 1 and 3. The W / 2 term rounds, yet the result stays below W; the 64-bit
  // product avoids overflow.
  for (int i = 0; i < width; ++i) column[i] = static_cast<int>((W / 2 + static_cast<int64_t>(i) * W) / width) * b;
  for (int j = 0; j < height; ++j) {
    const int sy = static_cast<int>((H / 2 + static_cast<int64_t>(j) * H) / height);
    const char *src = xi->data + static_cast<size_t>(sy) * xi->bytes_per_line;
    char *dst = out->data + static_cast<size_t>(j) * out->bytes_per_line;
    // Pixels are copied as raw bytes, so the source must have the context's bytes per pixel and
    // the same byte order as the new X image.
    for (int i = 0; i < width; ++i) std::memcpy(dst + i * b, src + column[i], static_cast<size_t>(b));
  }
  return out;
}

MRI_IMAGE *XImage_to_mri(KDX_DC *dc, XImage *xi, int flags) {
  if (dc == nullptr || xi == nullptr || xi->data == nullptr) return nullptr;
  // The X image's own bytes per pixel and byte order (it may come from a
  // window of another depth than the context's).
  const int b = ximage_bytes(xi);
  if (b < 1 || b > 4) {
    std::fprintf(stderr, "\n*** ILLEGAL value of bytes/pix=%d in XImage_to_mri\n", b);
    DBG_traceback();
    return nullptr;
  }
  const int w = xi->width, h = xi->height;
  // The extra byte keeps the request above zero when there are no pixels, so a null result can
  // only mean failure.
  auto *rgb = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(w) * h * 3 + 1));
  if (rgb == nullptr) {
    std::fprintf(stderr, "\n*** malloc failure in XImage_to_mri\n");
    DBG_traceback();
    return nullptr;
  }
  // Starts true unless flags bit 1 demands rgb, and the first pixel with unequal channels clears
  // it for good.
  bool grey = (flags & 2) == 0;
  // Own masks, not DC_pixel_to_XColor: its 256 for a zero channel would read (and save) drawn black as 1.
  const bool own_masks = (flags & 1) && dc->visual_class == KDX_TRUE_COLOR && xi->red_mask != 0 &&
                         xi->green_mask != 0 && xi->blue_mask != 0;
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const unsigned char *>(xi->data) + static_cast<size_t>(y) * xi->bytes_per_line;
    for (int x = 0; x < w; ++x) {
      const unsigned long v = get_pixel(row + x * b, b, xi->byte_order);
      uint8_t *o = rgb + 3 * (static_cast<size_t>(y) * w + x);
      if (own_masks) {
        o[0] = mask_channel(v, xi->red_mask);
        o[1] = mask_channel(v, xi->green_mask);
        o[2] = mask_channel(v, xi->blue_mask);
      } else {
        const XColor *c = DC_pixel_to_XColor(dc, v, flags & 1);
        // XColor channels have 16 bits, so the high byte is the 8-bit value: 0x80FF gives 0x80.
        o[0] = static_cast<uint8_t>(c->red >> 8);
        o[1] = static_cast<uint8_t>(c->green >> 8);
        o[2] = static_cast<uint8_t>(c->blue >> 8);
      }
      if (grey && (o[0] != o[1] || o[1] != o[2])) grey = false;
    }
  }
  if (grey) {
    MRI_IMAGE *im = mri_new(w, h, MRI_byte);
    uint8_t *p = mri_byte_ptr(im);
    // All three channels are equal here, so the first one stands for the pixel. The rgb buffer is
    // then no longer needed and is freed.
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) p[i] = rgb[3 * i];
    std::free(rgb);
    return im;
  }
  MRI_IMAGE *im = mri_new_3D_nodata(w, h, 1, MRI_rgb);
  // The buffer is handed to the image without a copy, so it must not be freed here as it is in the
  // grey case.
  mri_set_data_pointer(rgb, im);
  return im;
}

void rectzero_XImage(KDX_DC *dc, XImage *xi, int x1, int y1, int x2, int y2) {
  if (dc == nullptr || xi == nullptr) return;
  const int w = xi->width, h = xi->height;
  // Both ends lying beyond the same edge means nothing overlaps. This must come before the
  // clamping, which would otherwise pull such a rectangle onto the border and clear a strip there.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= w && x2 >= w) || (y1 >= h && y2 >= h)) return;
  x1 = std::clamp(x1, 0, w - 1);
  x2 = std::clamp(x2, 0, w - 1);
  y1 = std::clamp(y1, 0, h - 1);
  y2 = std::clamp(y2, 0, h - 1);
  const int b = dc->bytes_per_pixel;
  // Corners may come in either order and both are included: x1 = 7 and x2 = 2 clear 6 pixels from
  // column 2. The column offset uses the context's bytes per pixel, so the X image must share that
  // size.
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    std::memset(xi->data + static_cast<size_t>(y) * xi->bytes_per_line + static_cast<size_t>(std::min(x1, x2)) * b, 0,
                static_cast<size_t>(std::abs(x2 - x1) + 1) * b);
}
