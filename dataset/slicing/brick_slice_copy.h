// Copying one axis-aligned plane out of a 3-D brick (x fastest, then y,
// then z) into a dense slice, without any map or resampling.
//
// Slice layout by fixed axis code: 1 (x): value y + ny*z; 2 (y): value
// z + nz*x; 3 (z): value x + nx*y.  Values are copied unchanged.
// A null pointer or an axis code other than 1-3 writes nothing.  The caller
// passes 0 <= fixed_index < size along the fixed axis and a slice buffer of
// the slice's size; the routines do not check them.
#pragma once

#include <cstdint>

#include "image/mri_image.h"

void ORNU_br2sl_byte(int nx, int ny, int nz, int fixed_axis, int fixed_index, const uint8_t *brick, uint8_t *slice);
void ORNU_br2sl_short(int nx, int ny, int nz, int fixed_axis, int fixed_index, const int16_t *brick, int16_t *slice);
void ORNU_br2sl_float(int nx, int ny, int nz, int fixed_axis, int fixed_index, const float *brick, float *slice);
void ORNU_br2sl_complex(int nx, int ny, int nz, int fixed_axis, int fixed_index, const complex *brick, complex *slice);
void ORNU_br2sl_rgbyte(int nx, int ny, int nz, int fixed_axis, int fixed_index, const rgbyte *brick, rgbyte *slice);
