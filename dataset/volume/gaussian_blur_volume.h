// Gaussian blur of one 3-D dataset brick in place, with its own sigma and
// grid spacing on each axis.  Bricks of bytes, shorts, floats and complex
// values are accepted.  Axis by axis (x, y, z) the blur is direct
// convolution (gaussian_blur_fir.h) when the working data are floats and the
// half-width ceil(fac*sigma/spacing) is at most 35 samples, otherwise a
// multiplication by the Gaussian's transfer function between complex FFTs
// of the zero-padded lines.  Integer bricks are blurred as floats and
// rounded back; after an FFT pass or the rounding back the values are
// limited to the range the brick held before.  fac is ORNU_BLUR_FIRFAC (2.5
// when not above 0); ORNU_BLUR_INTS_AS_OLD=yes blurs integer bricks in
// their own kind through FFTs.
#pragma once

// Datum kinds: 0 byte, 1 short, 3 float, 5 complex (others are left alone).
// Spacings <= 0 count as 1 on x and as the x spacing on y and z.  An axis of
// length 1 or with a sigma not above 0 is not blurred.  Returns 1 when done,
// also for the documented no-ops (null brick, no sigma above 0, another
// kind); returns 0 after an error message, with the brick unchanged, for
// dimensions below 1 or beyond an int's count, non-finite sigmas or
// spacings, a sigma too wide for any FFT length, non-finite voxels of a
// float or complex brick, or memory that cannot be had.
int EDIT_blur_volume_3d(int nx, int ny, int nz, float dx, float dy, float dz, int ftype, void *vfim, float sx, float sy,
                        float sz);
