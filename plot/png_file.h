// A minimal PNG encoder (8-bit RGB, zlib-compressed rows, no filtering).
#pragma once

#include "image/mri_image.h"

// Writes the rgb image as a PNG file; 1 on success, 0 after a message on
// standard error when the file cannot be written or the image is not a 2-D
// rgb image with pixels.  An existing file is replaced only when
// overwriting is allowed.
int plot_write_png_file(const char *name, MRI_IMAGE *im);
