// Drawing in-memory plots into X windows and pixmaps with core X requests.
//
// The renderer keeps, for the last display it drew on, one GC and a
// description of the first drawable's visual (to turn plot colours into
// pixel values), batches lines into polylines and segment lists, can hand
// chosen drawables to a substitute drawing function, and decides once per
// process whether the double-buffer extension is used.  Only TrueColor and
// PseudoColor visuals are drawn on.  All state is process-wide and belongs
// to the GUI thread.
#pragma once

#include <X11/Xlib.h>

#include "plot/memplot.h"

// The visual of the drawables drawn on.  PseudoColor keeps the colour-map
// cells 0..ncolour-1 (high bytes of each component); TrueColor keeps masks
// and shifts (7 minus the top mask bit; negative: shift left).
struct memplot_X11_visual {
  int classKIND;  // 4 TrueColor, 3 PseudoColor
  int depth;
  int ncolour;
  unsigned char *red, *green, *blue;  // owned (PseudoColor only)
  unsigned long red_mask, green_mask, blue_mask;
  int red_shift, green_shift, blue_shift;
};

// A substitute drawing function: the same arguments as memplot_to_X11.
using memplot_X11_drawfunc = void (*)(Display *display, Drawable drawable, memplot_record *plot, int start, int end,
                                      int mask);

// Mask bits of memplot_to_X11.
inline constexpr int MEMPLOT_FREE_ASPECT = 1;
inline constexpr int MEMPLOT_ERASE = 2;

// Draws elements start..end-1 of the plot (end outside start+1..count: to
// the last element) into the drawable, scaled to its size.  Mask bit 1:
// x and y scaled independently (else the plot keeps its aspect and hangs
// from the top-left corner); bit 2: everything in white.  Draws nothing
// for absent arguments, an empty plot, a start past the end, a visual that
// is not served or a drawable whose depth differs from the first drawable
// drawn on this display.  The clip rectangle is consumed.
void memplot_to_X11(Display *display, Drawable drawable, memplot_record *plot, int start, int end, int mask);

// Per-display set-up (GC and visual record for a new display); the drawable
// becomes the target.
void memplot_X11_setup(Display *display, Drawable drawable);
// The description of the drawable's visual (of the root window for a
// pixmap), or null for absent arguments, other visual classes or an
// all-black colour map.  The caller frees it with memplot_X11_free_visual.
memplot_X11_visual *memplot_X11_visual_info(Display *display, Drawable drawable);
void memplot_X11_free_visual(memplot_X11_visual *visual);
// The pixel nearest to the colour on that visual (0 for null).
unsigned long memplot_X11_rgb_to_pixel(unsigned char r, unsigned char g, unsigned char b,
                                       const memplot_X11_visual *visual);
// Set-up, then the window's background becomes the pixel nearest to the
// colour (for a back buffer, its window's).
void memplot_X11_set_background(Display *display, Window window, unsigned char r, unsigned char g, unsigned char b);
// The window a back buffer belongs to (when the extension is used), else
// the drawable itself.
Drawable memplot_X11_buffer_window(Display *display, Drawable drawable);
// The pixel rectangle that receives the next render (x1 < x2 and y1 < y2,
// else cleared).
void memplot_X11_set_clip(int x1, int y1, int x2, int y2);
void memplot_X11_set_fill_rects(int on);
// Width, height and depth of the drawable; each written when given.  All
// zeros when the drawable cannot be queried.
void memplot_X11_drawable_size(Display *display, Drawable drawable, int *width, int *height, int *depth);
// The function bound to the next drawable drawn (null: none).
void memplot_set_X11_drawfunc(memplot_X11_drawfunc func);
memplot_X11_drawfunc memplot_get_X11_drawfunc(void);
void memplot_X11_set_debug(int on);
int memplot_X11_get_debug(void);
// Decides once whether the double-buffer extension is used: not when
// ORNU_NO_XDBE starts with y or Y, else when the server has it.
void memplot_X11_dbe_check(Display *display);
// 1 when the extension is used, 0 when not, -1 while undecided.
int memplot_X11_dbe_state(void);
// Forgets the cached display, GC and visual record (for a display that is
// about to be closed).
void memplot_X11_forget_display(Display *display);
// Drops the substitute binding of a drawable that is being destroyed (the
// server may give its identifier to a later drawable).
void memplot_X11_forget_drawable(Drawable drawable);
