// Transposes of 2-D images and interleaving of row blocks.
#pragma once

#include "image/mri_image.h"

// The transpose of the first plane (kinds byte..rgb); other kinds write
// "Cannot transpose type %d." and give null. Null for null.
MRI_IMAGE *mri_transpose(MRI_IMAGE *im);
// Per-kind transposes; null for null or another kind.
MRI_IMAGE *mri_transpose_byte(MRI_IMAGE *im);
MRI_IMAGE *mri_transpose_short(MRI_IMAGE *im);
MRI_IMAGE *mri_transpose_int(MRI_IMAGE *im);
MRI_IMAGE *mri_transpose_float(MRI_IMAGE *im);
MRI_IMAGE *mri_transpose_double(MRI_IMAGE *im);
MRI_IMAGE *mri_transpose_complex(MRI_IMAGE *im);
MRI_IMAGE *mri_transpose_rgbyte(MRI_IMAGE *im);
// Interleaves nint equal blocks of rows: row i*nint+j of the result is row
// j*(ny/nint)+i of the input. Null (with a message) for bad arguments.
MRI_IMAGE *mri_interleave_columns(MRI_IMAGE *im, int nint);
