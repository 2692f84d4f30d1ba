// Conversion to byte images and byte masks.
#pragma once

#include <cstdint>

#include "image/mri_image.h"

// The value range stretched onto 0..255; rgba and float-vector sources end
// the program. Null for null.
MRI_IMAGE *mri_to_byte(MRI_IMAGE *im);

// (value - lev) * scl clipped to 0..255 (scl 0: the range mapped onto
// 0..lev+0.99). rgb, rgba and float-vector sources end the program.
MRI_IMAGE *mri_to_byte_scl(double scl, double lev, MRI_IMAGE *im);

// A malloc'ed array of nvox flags: 1 where the pixel is non-zero and inside
// [bot, top] (every non-zero pixel when top < bot). Byte, short, int and
// float images; null (with a message) for other kinds. Caller frees.
uint8_t *mri_to_bytemask(MRI_IMAGE *im, float bot, float top);
