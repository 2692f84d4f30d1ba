// Two 2-D images of one size and kind made into one for display: a
// checkerboard, a wiper and a weighted blend.  The inputs are never
// changed; the result is new (mri_free), or null for images of another
// size or kind, or without pixels.
//
//   MRI_IMAGE *both = mri_wiper_2D(1, under, over, 0.5f);   // left half under
#pragma once

#include "image/mri_image.h"

// Blocks of bsize pixels (0 or less: the integer root of (nx+ny)/2), the
// one holding pixel (0,0) and those of equal row and column parity from a,
// the others from b.  Every kind.
MRI_IMAGE *mri_check_2D(int bsize, MRI_IMAGE *a, MRI_IMAGE *b);
// a fills the leading fraction of the columns (code 1 and any other
// code), of the rows (code 2) or the inside of the centred ellipse (code
// 3); b the rest.  Fraction 0 or less: a copy of b; 1 or more: of a.
MRI_IMAGE *mri_wiper_2D(int code, MRI_IMAGE *a, MRI_IMAGE *b, float frac);
// (1-w)*a + w*b for byte, short, rgb (rounded by adding 0.49 and
// truncating), float and complex; w 0 or less: a copy of a; 1 or more: of
// b; another kind in between: null.
MRI_IMAGE *mri_mix_2D(float w, MRI_IMAGE *a, MRI_IMAGE *b);
