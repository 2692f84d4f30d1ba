// Separable recursive filtering of raw 1-, 2- and 3-D buffers (x fastest,
// then y, then z) and datum conversion between buffers.  Every line along a
// filtered axis is extended at both ends by its end values, filtered in
// double precision (recursive_filter_line.h) and written back.
#pragma once

#include "dataset/volume/recursive_filter_line.h"

// Datum codes of buffers (7 is reserved and accepted by nothing).
enum {
  BUF_UNKNOWN = 0,
  BUF_U8 = 1,
  BUF_S8 = 2,
  BUF_U16 = 3,
  BUF_S16 = 4,
  BUF_U32 = 5,
  BUF_S32 = 6,
  BUF_F32 = 8,
  BUF_F64 = 9
};

// Bytes per value of a datum code; 0 for codes without a value type.
int BufferDatumSize(int code);

// Converts length values of in (code in_type) into out (code out_type):
// copies for equal codes, otherwise the rounding and saturation rules of
// each pair (floats to integers round halves away from zero and saturate;
// NaN becomes 0; 32-bit targets saturate at their range).  Same buffer and
// same code: nothing to do.  A narrowing conversion may run in place.
// Prints a message on standard error and writes nothing for a length <= 0,
// a null buffer, an unhandled output code or an unimplemented pair.
void ConvertBuffer(const void *in, int in_type, void *out, int out_type, int length);

// Float to signed/unsigned 8- and 16-bit with the rules of ConvertBuffer;
// nothing for a count <= 0.
void ConvertFloatToS8(const float *in, signed char *out, int n);
void ConvertFloatToU8(const float *in, unsigned char *out, int n);
void ConvertFloatToS16(const float *in, short *out, int n);
void ConvertFloatToU16(const float *in, unsigned short *out, int n);

// Filters in (in_type) into out (out_type) along each axis whose length is
// at least 5, whose derivative order is not DERIV_NONE and whose
// coefficient is above 0; borders (null: 0) extend each line on both ends.
// in and out may be the same buffer.  1 on success; 0 on bad dimensions, a
// null buffer, an input code that cannot be read, a refused coefficient or
// memory exhaustion (messages only while the buffer-filter flag is on; the
// output may then hold partial results).
int RecursiveFilterOnBuffer(const void *in, int in_type, void *out, int out_type, const int dims[3],
                            const int borders[3], const int derivatives[3], const float coefficients[3], int family);
