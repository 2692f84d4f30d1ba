// RGB and RGBA images: conversions, channel splits, brightness-preserving
// enhancements and a colour ramp.
#pragma once

#include "image/mri_image.h"

// A new rgb image from byte, short, float, rgb or rgba pixels; other kinds
// give an error message and null.
MRI_IMAGE *mri_to_rgb(MRI_IMAGE *im);
// A new rgb image from three float or byte channel images (float values
// clamped to 0..255).
MRI_IMAGE *mri_3to_rgb(MRI_IMAGE *rim, MRI_IMAGE *gim, MRI_IMAGE *bim);
// Three float (0..255) or byte channel images; null unless rgb.
MRI_IMARR *mri_rgb_to_3float(MRI_IMAGE *im);
MRI_IMARR *mri_rgb_to_3byte(MRI_IMAGE *im);
// Sharpening of the brightness, applied to all three channels as one
// factor; a non-rgb image gives the grey (float) result.  The flattening
// counterpart, mri_flatten_rgb, is in numeric/image_quantile.h.
MRI_IMAGE *mri_sharpen_rgb(float phi, MRI_IMAGE *im);
// Bitwise complement of byte and rgb images, in place.
void mri_invert_inplace(MRI_IMAGE *im);
// Gamma on the brightness of an rgb image, in place.
void mri_gamma_rgb_inplace(MRI_IMAGE *im, float gam);
// A vertical ramp through ncol colours (3*ncol bytes), one colour per row.
MRI_IMAGE *mri_rgb_ramp(int nx, int ny, int ncol, const uint8_t *colours);

// New rgba image: grey from byte/short/float, alpha 255 for rgb, copy of
// rgba; other kinds give a message and null.
MRI_IMAGE *mri_to_rgba(MRI_IMAGE *im);
// A new rgba image from four float (rounded, clamped) or byte images.
MRI_IMAGE *mri_4to_rgba(MRI_IMAGE *rim, MRI_IMAGE *gim, MRI_IMAGE *bim, MRI_IMAGE *aim);
// Four float / byte channel images (red, green, blue, alpha); null unless rgba.
MRI_IMARR *mri_rgba_to_4float(MRI_IMAGE *im);
MRI_IMARR *mri_rgba_to_4byte(MRI_IMAGE *im);

// Hooks of an allocation tracker; they do nothing in this system.
void memtrack_pause(void);
void memtrack_resume(void);
