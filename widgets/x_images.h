// Images to X images for one display context, and X images back to images.
//
// Every X image made here is in Z-pixmap format with pixel data from
// XtMalloc, bitmap pad 8 and bytes per line = width x the context's bytes
// per pixel; free it only with KDX_kill_XImage.  Pixel values are written
// and read in the X image's own byte order.  A short image is an index
// image: v >= 0 shows ramp entry v, v < 0 overlay entry -v (both clamped to
// the entries that exist).  Conversions report bad input on standard error
// and return null; nothing here ends the program.
#pragma once

#include "image/mri_image.h"
#include "widgets/display_context.h"

// Frees the pixel data and the X image; nothing for null.
void KDX_kill_XImage(XImage *ximage);
// An X image of a short, rgb or rgba image, or null.
XImage *mri_to_XImage(KDX_DC *dc, MRI_IMAGE *image);
// An X image of an rgb image (nearest colours searched once per distinct
// colour on PseudoColor, arithmetic on TrueColor), or null.
XImage *rgb_image_to_XImage(KDX_DC *dc, MRI_IMAGE *image);
XImage *rgba_image_to_XImage(KDX_DC *dc, MRI_IMAGE *image);
XImage *rgb_to_XImage_clever(KDX_DC *dc, MRI_IMAGE *image);
XImage *rgb_to_XImage_simple(KDX_DC *dc, MRI_IMAGE *image);
// An X image of nx x ny pixel values (row by row), or null.
XImage *pixar_to_XImage(KDX_DC *dc, int nx, int ny, const unsigned long *pixels);
// A nearest-neighbour copy of the new size, the same X image when the size
// is unchanged, or null for a size below 1 or a failed allocation.
XImage *resize_XImage(KDX_DC *dc, XImage *ximage, int width, int height);
// An rgb image of the X image's colours (a byte image when every pixel is
// grey, unless flags has bit 1); flags bit 0 takes colours from the colour
// definition; null for an X image without pixels.
MRI_IMAGE *XImage_to_mri(KDX_DC *dc, XImage *ximage, int flags);
// Zeroes the bytes of the rectangle (clipped to the image).
void rectzero_XImage(KDX_DC *dc, XImage *ximage, int x1, int y1, int x2, int y2);
