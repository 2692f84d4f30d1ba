// Rendering in-memory plots into RGB images, the whole-plot image at a
// configurable size (ORNU_SKERROW_IMSIZE), 2x2 box-filter halving, the
// image savers of the plot windows, the bounding box of a plot and the
// drawing opacity of the image drawing primitives.  Process-wide settings,
// GUI thread only.
#pragma once

#include "image/mri_image.h"
#include "plot/memplot.h"

// Draws elements start..end-1 (end outside start+1..count: to the end) of
// the plot into the rgb image; free_aspect non-zero scales x and y
// independently.  Nothing for a null or non-rgb image or a null or empty
// plot.  The clip rectangle is consumed.
void memplot_to_RGB_sef(MRI_IMAGE *im, const memplot_record *mp, int start, int end, int free_aspect);
void memplot_RGB_set_flag(int thick_lines);
void memplot_RGB_set_freeaspect(int free_aspect);
// The pixel rectangle that receives the next render (x1 < x2 and y1 < y2,
// else cleared).
void memplot_RGB_set_clip(int x1, int y1, int x2, int y2);

// The side S of whole-plot images: ORNU_SKERROW_IMSIZE, below 128 (or
// unset) 1024, above 8192 8192.
int memplot_RGB_image_size(void);
// A new rgb image (the caller frees it with mri_free) of the whole plot, S
// on its longer side; null for a null or empty plot.
MRI_IMAGE *memplot_to_RGB_image(const memplot_record *mp);
// A new rgb image of half the width and height, each channel the rounded
// mean (a+b+c+d+1)>>2 of its 2x2 block; null for a null or non-rgb image.
MRI_IMAGE *mri_rgb_halve(MRI_IMAGE *im);

// Savers of the whole-plot image (the signature the plot windows expect):
// 1 when the file was written, 0 after a message otherwise; 0 without a
// message for a null or empty name or plot.  A name starting with '|' is a
// file name like any other, never a command.  PNG, JPEG and PNM go
// through the image layer's writers (PNG and JPEG by their converters).
int memplot_write_jpg(const char *name, const memplot_record *mp);
int memplot_write_png(const char *name, const memplot_record *mp);
int memplot_write_pnm(const char *name, const memplot_record *mp);

// The bounding box of lines, rectangles and circles: 666/-666 start values;
// all zeros for a null or empty plot.
void memplot_bbox(const memplot_record *mp, float *xmin, float *xmax, float *ymin, float *ymax);

// Drawing opacity of the image drawing primitives; forced to 1 while the
// lock is set; values outside 0..1 are ignored.
void mri_drawing_opacity_set(float opacity);
void mri_drawing_opacity_lock(int lock);
