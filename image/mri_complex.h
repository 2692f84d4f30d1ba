// Complex images: products, splits into float images and conversions.
#pragma once

#include "image/mri_image.h"

// f * g (mode 0) or f * conj(g) (mode 1); ends the program on a count or
// kind mismatch or another mode.
MRI_IMAGE *mri_multiply_complex(int mode, MRI_IMAGE *f, MRI_IMAGE *g);
// Float images of phase, magnitude, real and imaginary parts (with the
// input's auxiliary data); a non-complex input ends the program.
MRI_IMAGE *mri_complex_phase(MRI_IMAGE *im);
MRI_IMAGE *mri_complex_abs(MRI_IMAGE *im);
MRI_IMAGE *mri_complex_real(MRI_IMAGE *im);
MRI_IMAGE *mri_complex_imag(MRI_IMAGE *im);

// A complex image from kinds 0..6 (real part; rgb by brightness); other
// kinds end the program. Null for null.
MRI_IMAGE *mri_to_complex(MRI_IMAGE *im);
// A complex 2-D image of xnew x ynew holding the input's values at the same
// places (cut or zero-padded at the high ends), signs alternating in a
// checkerboard when altern is non-zero. Null for null or non-2-D input.
MRI_IMAGE *mri_to_complex_ext(MRI_IMAGE *im, int xnew, int ynew, int altern);
// Real and imaginary parts from two images of equal value count; null
// otherwise. No auxiliary data is copied.
MRI_IMAGE *mri_pair_to_complex(MRI_IMAGE *rim, MRI_IMAGE *iim);
// Two float images (real, imaginary); null unless a complex image.
MRI_IMARR *mri_complex_to_pair(MRI_IMAGE *im);
MRI_IMAGE *mri_complex_to_real(MRI_IMAGE *im);
MRI_IMAGE *mri_complex_to_imag(MRI_IMAGE *im);
