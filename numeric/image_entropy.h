// Three small measures and builders on images: whether an RGB image is
// grey, the Shannon entropy of an image's raw bytes (as 16-bit words or
// single bytes), and a palette of a grey ramp followed by a colour cube.
#pragma once

#include "image/mri_image.h"

// 1 when im is RGB and every pixel has equal red, green and blue (also with
// no pixels); 0 otherwise, and for a null or non-RGB image.
int mri_isgray(MRI_IMAGE *im);

// Entropy in bits of the raw pixel bytes read as unsigned 16-bit words in
// machine order (a trailing odd byte ignored); 0 for a null image, no
// pixels or at most one word.
double mri_entropy16(MRI_IMAGE *im);

// The same over single bytes (0 to 8 bits).
double mri_entropy8(MRI_IMAGE *im);

// A new RGB image of ngray + nred*ngreen*nblue - 1 pixels by one row: the
// ngray + 1 grey levels from black to white, then the colour cube (blue
// slowest, red fastest) without its black and white corners.  The caller
// frees it with mri_free.  Meant for ngray >= 1 and cube sides >= 2; other
// sizes give null.
MRI_IMAGE *mri_colorcube_palette(int ngray, int nred, int ngreen, int nblue);
