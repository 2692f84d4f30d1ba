// Making a display context for the screen of a widget.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/messages.h"
#include "runtime/trace.h"
#include "widgets/display_context.h"
#include "widgets/display_context_internal.h"


namespace {

// Starts from whole bytes of the depth, which stand only if the server lists no format for that
// depth. The first matching format replaces them: with depth 24 and 32 bits per pixel, the 3 bytes
// guessed become 4.
void pixmap_format(KDX_DC *dc) {
  dc->bytes_per_pixel = dc->depth / 8;
  dc->scanline_pad_bytes = 1;
  int n = 0;
  XPixmapFormatValues *f = XListPixmapFormats(dc->display, &n);
  for (int i = 0; i < n; ++i)
    if (f[i].depth == dc->depth) {
      dc->bytes_per_pixel = f[i].bits_per_pixel / 8;
      dc->scanline_pad_bytes = f[i].scanline_pad / 8;
      break;
    }
  if (f != nullptr) XFree(f);
}

// Looks the default visual up by its ID, which gives at most one match. The record found stays
// with the context, so the paths in KDX_new_DC that refuse a context must free it.
void visual_info(KDX_DC *dc) {
  XVisualInfo want{};
  want.visualid = XVisualIDFromVisual(dc->visual);
  dc->visual_id = want.visualid;
  int n = 0;
  XVisualInfo *vi = XGetVisualInfo(dc->display, VisualIDMask, &want, &n);
  if (vi == nullptr || n < 1) {
    if (vi != nullptr) XFree(vi);
    dc->visual_info = nullptr;
    // With no record the masks and shifts keep the zeros from calloc, and the context goes on as
    // PseudoColor.
    dc->visual_class = KDX_PSEUDO_COLOR;
    return;
  }
  dc->visual_info = vi;
  dc->red_mask = vi->red_mask;
  dc->green_mask = vi->green_mask;
  dc->blue_mask = vi->blue_mask;
  // A red mask of 0xff0000 has top bit 23, so its shift is 7 - 23 = -16.
  dc->red_shift = DC_mask_shift(dc->red_mask);
  dc->green_shift = DC_mask_shift(dc->green_mask);
  dc->blue_shift = DC_mask_shift(dc->blue_mask);
  // Copied directly because X numbers PseudoColor 3 and TrueColor 4, the same values as the KDX_
  // constants.
  dc->visual_class = vi->c_class;
  if (vi->c_class != PseudoColor && vi->c_class != TrueColor) {
    std::fprintf(stderr,
                 "\n\n ** The default X11 visual type on your computer is set to %s.\n"
                 " ** ORNU programs only work with PseudoColor or TrueColor visuals.\n"
                 " ** You must have your superuser modify your system's setup.\a\n",
                 DC_visual_class_name(vi->c_class));
    // After the message, a visual of another class is treated as PseudoColor, so the rest of the
    // set-up meets just two classes.
    dc->visual_class = KDX_PSEUDO_COLOR;
  }
}

// Tries the X resource, then the environment variable, then the fallbacks in order, and stops at
// the first font that loads. The GC must exist already, because the font is set in it at the end.
void load_font(KDX_DC *dc) {
  static const char *const fallbacks[] = {"-adobe-courier-bold-r-normal--12-120-75-75-m-70-iso8859-1",
                                          "-misc-fixed-bold-r-normal--13-100-100-100-c-70-iso8859-1",
                                          "lucidasanstypewriter-bold-10",
                                          "9x15bold",
                                          "8x13bold",
                                          "7x14bold",
                                          "6x13bold",
                                          "fixed"};
  XFontStruct *font = nullptr;
  if (const char *r = XGetDefault(dc->display, "ORNU", "gfont")) font = XLoadQueryFont(dc->display, r);
  if (font == nullptr)
    if (const char *e = std::getenv("ORNU_GRAPH_FONT")) font = XLoadQueryFont(dc->display, e);
  for (const char *name : fallbacks) {
    if (font != nullptr) break;
    font = XLoadQueryFont(dc->display, name);
  }
  dc->font = font;
  if (font == nullptr) {
    ERROR_message("Cannot load any text fonts in display :(");
    return;
  }
  XSetFont(dc->display, dc->gc, font->fid);
}

}  // namespace

// Builds the context in dependency order: screen facts, colour cells, ramps, overlay table, GC and
// font. Each refusal frees what was obtained up to that point and returns null.
KDX_DC *KDX_new_DC(Widget w, int image_colors, int overlay_count, const char *overlay_colors[],
                   const char *overlay_labels[], double gamma, int private_colormap) {
  ENTRY("KDX_new_DC");
  // One bad count resets both: a request for 300 image colours and 10 overlays continues with 4
  // and 0.
  if (image_colors < 4 || image_colors > 256 || overlay_count < 0 || overlay_count > 256) {
    std::fprintf(stderr, "\n*** KDX_new_DC: ILLEGAL number of colors: %d %d\n", image_colors, overlay_count);
    image_colors = 4;
    overlay_count = 0;
  }
  // The zero fill matters: colors_allocated must be 0 at the first palette load, and color_def
  // must be null until it is needed.
  auto *dc = static_cast<KDX_DC *>(std::calloc(1, sizeof(KDX_DC)));
  dc->app_context = XtWidgetToApplicationContext(w);
  dc->display = XtDisplay(w);
  dc->screen = XtScreen(w);
  dc->screen_number = XScreenNumberOfScreen(dc->screen);
  dc->visual = DefaultVisualOfScreen(dc->screen);
  dc->planes = dc->depth = DefaultDepthOfScreen(dc->screen);
  dc->default_gc = DefaultGCOfScreen(dc->screen);
  pixmap_format(dc);
  dc->colormap = dc->default_colormap = DefaultColormapOfScreen(dc->screen);
  visual_info(dc);
  if (dc->depth < 4 || dc->depth > 32) {
    std::fprintf(stderr,
                 "\n\n ** Your X11 display is set to %d bitplanes for image display.\n"
                 " ** ORNU programs can only deal with between %d and %d bitplanes.\n"
                 " ** You must have your superuser modify your system's setup.\a\n",
                 dc->depth, 4, 32);
    // No exit here: the kit refuses the context and the program that asked decides whether to stop.
    if (dc->visual_info != nullptr) XFree(dc->visual_info);
    std::free(dc);
    RETURN(nullptr);
  }
  dc->screen_width = WidthOfScreen(dc->screen);
  dc->screen_height = HeightOfScreen(dc->screen);
  // On PseudoColor each image colour takes a colormap cell, so the caller's count holds. TrueColor
  // needs no reserved cells and uses the full 256 entries.
  dc->image_color_count = dc->visual_class == KDX_TRUE_COLOR ? 256 : image_colors;
  dc->gamma = dc->initial_gamma = gamma;
  if (dc->visual_class == KDX_PSEUDO_COLOR) {
    if (private_colormap) {
      const Colormap cm = XCreateColormap(dc->display, RootWindowOfScreen(dc->screen), dc->visual, AllocNone);
      const int size = dc->visual_info != nullptr ? dc->visual_info->colormap_size : 0;
      // Copies up to nine of the first default colours into the new map before the image cells are
      // claimed. Without visual information the size is 0 and nothing is copied.
      for (int p = 0; p < std::min(size, 9); ++p) {
        XColor c{};
        c.pixel = static_cast<unsigned long>(p);
        XQueryColor(dc->display, dc->default_colormap, &c);
        XAllocColor(dc->display, cm, &c);
      }
      dc->colormap = cm;
    }
    // Asks for contiguous read/write cells, which XStoreColors can later recolour in place. This
    // has to come before the ramps are built, since the builders copy these pixel values into
    // their entries.
    if (XAllocColorCells(dc->display, dc->colormap, True, nullptr, 0, dc->image_pixels,
                         static_cast<unsigned>(dc->image_color_count)) == 0) {
      std::fprintf(stderr, "\a\n** XAllocColorCells fails for %d colors\n", dc->image_color_count);
      std::fprintf(stderr, "\n** try the -ncolor option to reduce # of colors\n");
      // No exit here either: the context is refused, and the caller decides.
      if (dc->colormap != dc->default_colormap) XFreeColormap(dc->display, dc->colormap);
      if (dc->visual_info != nullptr) XFree(dc->visual_info);
      std::free(dc);
      RETURN(nullptr);
    }
    dc->colors_allocated = 1;
  }
  DC_build_color_ramp(dc);
  DC_build_gray_ramp(dc);
  dc->use_color_ramp = 0;
  DC_load_image_colors(dc);

  // Entry 0 of the table comes from the first grey colour and pixel, so the grey ramp must be
  // loaded first. On TrueColor that pixel is known only after the load.
  dc->overlays = DC_make_overlay_table(dc);
  for (int i = 0; i < overlay_count; ++i) {
    const char *label = overlay_labels != nullptr ? overlay_labels[i] : nullptr;
    // A colour that cannot be added costs only a message, and the loop goes on with the next one.
    if (DC_add_overlay_color(dc, overlay_colors[i], label) < 0)
      std::fprintf(stderr, "\n*** can't get X11 colormap entry for overlay color %s",
                   label != nullptr ? label : overlay_colors[i]);
  }
  // Must run before the GC colours are set below, which use the darkest and brightest pixels found
  // here.
  DC_find_overlay_extremes(dc->overlays);

  XGCValues v;
  v.function = GXcopy;
  dc->gc = XCreateGC(dc->display, RootWindowOfScreen(dc->screen), GCFunction, &v);
  load_font(dc);
  XSetForeground(dc->display, dc->gc, dc->overlays->darkest_pixel);
  XSetBackground(dc->display, dc->gc, dc->overlays->brightest_pixel);
  // Six pixels on, four off; the pattern shows only once a dashed line style is set.
  static const char dashes[] = {6, 4};
  XSetDashes(dc->display, dc->gc, 0, dashes, 2);
  // Done last, so a context that was refused and freed above is never remembered.
  DC_remember_context(dc);
  if (DBG_trace) {
    char note[128];
    std::snprintf(note, sizeof note, "ncol=%d novr=%d gam=%g", image_colors, overlay_count, gamma);
    STATUS(note);
  }
  RETURN(dc);
}
