// The display context: what the windows need to draw images and graphics on
// one X screen.
//
// A context (KDX_DC) holds the display, screen, visual and its channel
// masks, the colormap, a GC with a text font, two image colour ramps (grey
// and colour) with the pixel values that show them, the process-wide table
// of named overlay colours and the colour definition that turns pixel values
// back into colours.  KDX_new_DC makes one from any widget of the screen;
// it lives for the rest of the process.  Only PseudoColor and TrueColor
// visuals are served.  Every call comes from the one GUI thread.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Visual classes a context serves.
#define KDX_PSEUDO_COLOR 3
#define KDX_TRUE_COLOR 4

// The process-wide table of named overlay colours; entry 0 is "none".
struct DC_overlay_table {
  int count;
  XColor colors[256];
  unsigned long pixels[256];
  char *names[256];   // colour texts (owned copies; entry 0 shares "none")
  char *labels[256];  // labels (owned copies)
  unsigned long brightest_pixel, darkest_pixel, reddest_pixel, greenest_pixel, bluest_pixel, yellowest_pixel;
  int brightest, darkest, reddest, greenest, bluest, yellowest;
  float brightness[256];  // 0.299 r + 0.587 g + 0.114 b of the bytes below
  unsigned char red[256], green[256], blue[256];
};

// Pixel values to colours and back (see colour definition routines).
struct DC_colordef {
  int visual_class;
  int depth;
  int color_count;  // PseudoColor: entries searched
  int black_index, white_index;
  unsigned char *red, *green, *blue;  // PseudoColor: one byte per colormap entry
  unsigned long red_mask, green_mask, blue_mask;
  int red_shift, green_shift, blue_shift;  // TrueColor: 7 - index of the top mask bit
  unsigned long white_pixel;
};

struct KDX_DC {
  XtAppContext app_context;
  Display *display;
  Screen *screen;
  int screen_number;
  Visual *visual;
  Colormap colormap;
  Colormap default_colormap;
  GC gc;
  GC default_gc;
  int planes, depth;
  VisualID visual_id;
  XVisualInfo *visual_info;  // null when the server returns none
  unsigned long red_mask, green_mask, blue_mask;
  int red_shift, green_shift, blue_shift;
  int visual_class;  // KDX_PSEUDO_COLOR or KDX_TRUE_COLOR
  int screen_width, screen_height;
  int image_color_count;  // the requested count on PseudoColor, 256 on TrueColor
  double gamma, initial_gamma;
  int use_color_ramp;  // 0: the grey ramp is loaded; 1: the colour ramp
  XColor gray_ramp[256];
  XColor color_ramp[256];
  unsigned long image_pixels[256];
  int colors_allocated;
  int bytes_per_pixel;
  int scanline_pad_bytes;
  DC_overlay_table *overlays;
  int gray_levels[256];    // grey levels on the 16-bit scale: clamped when built, not after adjustments
  XFontStruct *font;       // null when no font could be loaded
  DC_colordef *color_def;  // null until first needed
  unsigned char image_red[256], image_green[256], image_blue[256];
};

// ---- the record and small operations ----

// Applies the context's visual, colormap, depth and screen to a widget (and
// background and border colour 0); nothing for null or non-widgets.
void DC_apply_visual_to_widget(Widget w, KDX_DC *dc);
void DC_set_fg_pixel(KDX_DC *dc, unsigned long pixel);
// Allocates the named colour and makes it the GC foreground; on failure a
// message and the GC is unchanged.
void DC_set_fg_named(KDX_DC *dc, const char *name);
// Line width (negative: nothing) with bevel joins; X line style.
void DC_set_line_width(KDX_DC *dc, int width);
void DC_set_line_style(KDX_DC *dc, int style);
// Metrics of one character in the context font (0 for a null context or c 0).
int DC_glyph_height(KDX_DC *dc, char c);
void DC_glyph_ascent_descent(KDX_DC *dc, char c, int *ascent, int *descent);
int DC_glyph_width(KDX_DC *dc, char c);
// Whether an icon of that size fits the window manager's published sizes.
bool DC_icon_size_ok(int width, int height, KDX_DC *dc);
void print_motif_version(void);
// The first context ever made (null before), and the visual class names.
KDX_DC *DC_first_context(void);
const char *DC_visual_class_name(int visual_class);
// 7 minus the index of the top set bit of a mask (-1 for an empty mask).
int DC_mask_shift(unsigned long mask);

// ---- creation ----

// A new context for the widget's screen.  Null after a message when the
// screen cannot be served (a depth outside 4 to 32, or the image colour
// cells cannot be allocated): the program decides whether to stop.
KDX_DC *KDX_new_DC(Widget w, int image_colors, int overlay_count, const char *overlay_colors[],
                   const char *overlay_labels[], double gamma, int private_colormap);

// ---- colour definition and pixel conversion ----

void reload_DC_colordef(KDX_DC *dc);
unsigned long DC_rgb_to_pixel(KDX_DC *dc, unsigned char r, unsigned char g, unsigned char b);
void DC_pixel_to_rgb(KDX_DC *dc, unsigned long pixel, unsigned char *r, unsigned char *g, unsigned char *b);
// A static record (overwritten by the next call).
XColor *DC_pixel_to_XColor(KDX_DC *dc, unsigned long pixel, int use_definition);

// ---- image palette ----

void DC_build_color_ramp(KDX_DC *dc);
void DC_build_gray_ramp(KDX_DC *dc);
void DC_load_image_colors(KDX_DC *dc);
void DC_use_gray_ramp(KDX_DC *dc);
void DC_use_color_ramp(KDX_DC *dc);
void DC_set_gamma(KDX_DC *dc, double gamma);
void DC_ramp_rotate(KDX_DC *dc, int k);
void DC_ramp_reverse(KDX_DC *dc);
void DC_ramp_brightness(KDX_DC *dc, int k);
void DC_color_ramp_scale(KDX_DC *dc, int k);
void DC_gray_shift(KDX_DC *dc, int k);
void DC_gray_stretch(KDX_DC *dc, int k);
void DC_gray_stretch_plain(KDX_DC *dc, int k);
void DC_gray_stretch_offset(KDX_DC *dc, int k);
// The palette operations under the names the image viewer's palette
// buttons use: grey or colour palette, reversed end for end, and restored
// with a gamma (the context's initial gamma when gamma is not above 0).
inline void DC_use_gray_palette(KDX_DC *dc) { DC_use_gray_ramp(dc); }
inline void DC_use_color_palette(KDX_DC *dc) { DC_use_color_ramp(dc); }
inline void DC_reverse_palette(KDX_DC *dc) { DC_ramp_reverse(dc); }
inline void DC_reset_palette(KDX_DC *dc, double gamma) { DC_set_gamma(dc, gamma > 0 ? gamma : dc->initial_gamma); }

// ---- overlay colours and colour text ----

// Index of the entry (1 to 255), or -1.
int DC_add_overlay_color(KDX_DC *dc, const char *color_text, const char *label);
void DC_find_overlay_extremes(DC_overlay_table *table);
int DC_overlay_index_by_label(KDX_DC *dc, const char *text);
int DC_overlay_index_for_text(KDX_DC *dc, const char *text);
void DC_set_fg_overlay(KDX_DC *dc, int i);
void DC_set_bg_overlay(KDX_DC *dc, int i);
unsigned long DC_rgb_to_overlay_pixel(KDX_DC *dc, unsigned char r, unsigned char g, unsigned char b);
void DC_match_overlay_rgb(KDX_DC *dc, int n, const int *indices, int scale, unsigned char *r, unsigned char *g,
                          unsigned char *b);
// 0 with r, g, b in 0..1, or 1 when the text is not a colour.
int DC_color_text_to_rgb(KDX_DC *dc, const char *text, float *r, float *g, float *b);

