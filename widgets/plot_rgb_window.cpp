/*
 * Draws a plot into a white rgb image in memory, usually at double size and then halved to smooth
 * the edges, and puts the result into the drawable as an X image. The context set by
 * memplot_window_set_DC, or else the first one, must belong to the same display. One GC is kept
 * between calls and replaced when the display changes.
 */
#include "widgets/plot_rgb_window.h"

#include <cstring>

#include "image/mri_image.h"
#include "plot/memplot_rgb.h"
#include "runtime/messages.h"
#include "widgets/plot_x11.h"
#include "widgets/x_images.h"

namespace {

KDX_DC *g_dc = nullptr;
GC g_gc = nullptr;
Display *g_gc_display = nullptr;
bool g_told = false;

}  // namespace

void memplot_window_set_DC(KDX_DC *dc) { g_dc = dc; }

void memplot_to_window_CB(Display *display, Drawable window, memplot_record *plot, int, int, int) {
  if (display == nullptr || window == 0 || plot == nullptr) return;
  KDX_DC *dc = g_dc != nullptr ? g_dc : DC_first_context();
  if (dc == nullptr || dc->display != display) {
    if (!g_told) ERROR_message("memplot_to_window_CB: no display context for this display: plot not drawn");
    g_told = true;
    return;
  }
  if (g_gc_display != display) {
    XGCValues v;
    v.function = GXcopy;
    v.fill_style = FillSolid;
    g_gc = XCreateGC(display, window, GCFunction | GCFillStyle, &v);
    g_gc_display = display;
  }
  int width = 0, height = 0, depth = 0;
  memplot_X11_drawable_size(display, memplot_X11_buffer_window(display, window), &width, &height, &depth);
  if (width < 19 || height < 19) return;
  if (depth != dc->depth) return;  // an X image of the context could not be put there

  // Sides up to 2047 double to 4094, so a doubled image stays below 4096.
  const bool twice = width < 2048 && height < 2048;
  const int nx = twice ? 2 * width : width, ny = twice ? 2 * height : height;
  MRI_IMAGE *im = mri_new(nx, ny, MRI_rgb);
  if (im == nullptr) return;
  std::memset(mri_rgb_ptr(im), 255, static_cast<size_t>(nx) * static_cast<size_t>(ny) * 3);
  memplot_RGB_set_clip(0, 0, 0, 0);
  // Renderer-wide state, hence the reset right after this plot.
  memplot_RGB_set_flag(1);
  memplot_to_RGB_sef(im, plot, 0, 0, 1);
  memplot_RGB_set_flag(0);
  if (twice) {
    MRI_IMAGE *half = mri_rgb_halve(im);
    mri_free(im);
    im = half;
    if (im == nullptr) return;
  }
  XImage *xi = rgb_image_to_XImage(dc, im);
  // The X image is a separate object, so the rgb image can go before it is shown.
  mri_free(im);
  if (xi == nullptr) return;
  XPutImage(display, window, g_gc, xi, 0, 0, 0, 0, static_cast<unsigned>(xi->width), static_cast<unsigned>(xi->height));
  KDX_kill_XImage(xi);
}
