// Reading a binary PPM picture into RGBA pixels in OpenGL row order (the
// picture's bottom row first), as textures and drawn pixels expect.
#pragma once

// A new array of *width x *height x 4 bytes (the caller frees it with
// free): red, green and blue as read (a maximum value below 255 stretched
// to 0..255) and alpha the truncated mean of the three.  Null, with *width
// and *height 0, after an error naming the file and what is wrong with it
// (cannot be opened, not "P6", a size or maximum value out of range, short
// pixel data), or after the critical "Failed to allocate."; a null name is
// reported ("NULL fname") only when verbose is set.
unsigned char *PLIV_read_ppm(const char *fname, int *width, int *height, int verbose);
