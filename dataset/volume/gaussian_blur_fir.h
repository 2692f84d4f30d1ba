// Separable Gaussian blur of a float volume by direct convolution with a
// truncated kernel: one pass along x, then y, then z, each with its own
// sigma and grid spacing.  Lines are extended at their ends by mirrored
// values.  The volume is nx*ny*nz floats, x fastest; every routine blurs it
// in place and keeps no state.  ORNU_BLUR_FIRFAC (half-width in sigmas,
// 2.5 below 2) and ORNU_BLUR_FIROLD (point-sampled weights) are read at
// every call.
#pragma once

// Largest half-width that the dataset-brick blur sends to direct convolution.
inline constexpr int FIR_BLUR_MAX_HALFWIDTH = 35;

// Fills wt[0..m] with the normalised Gaussian weights for offsets 0..m, a
// being spacing/sigma: by default the Gaussian averaged over one voxel,
// point samples when ORNU_BLUR_FIROLD is yes.  wt[0] + 2*(wt[1]+...+wt[m])
// is 1.  Does nothing when wt is null, m < 0 or a is not above 0 (or not
// finite).
void fir_blur_weights(int m, float *wt, float a);

// One convolution pass with half-width m and weights wt[0..m] along x, y or
// z of the volume, in place.  The low end of a line mirrors about its first
// sample; the high end mirrors about the outer face of the last sample (x,
// y: the last sample repeats) or about the last sample itself (z).  Leaves
// the volume alone and returns 1 when there is nothing to do (m < 1, m not
// below the axis length, a null table or volume, no lines); returns 0 after
// an error message when a work buffer cannot be allocated (volume unchanged).
int fir_blurx(int m, const float *wt, int nx, int ny, int nz, float *vol);
int fir_blury(int m, const float *wt, int nx, int ny, int nz, float *vol);
int fir_blurz(int m, const float *wt, int nx, int ny, int nz, float *vol);

// Blurs the volume in place with sigmas sx, sy, sz (same unit as the
// spacings; a spacing <= 0 counts as 1 on x and as the x spacing on y and
// z).  An axis shorter than 2 or with a sigma not above 0 is left alone;
// the half-width ceil(fac*s/d) is kept within 1..n/2.  Returns 1 when done
// (also for those documented no-ops and a null volume); 0 after an error
// message for bad dimensions, non-finite sigmas or spacings, non-finite
// voxels (the volume is then unchanged) or an allocation failure.
int FIR_blur_volume_3d(int nx, int ny, int nz, float dx, float dy, float dz, float *vol, float sx, float sy, float sz);

// FIR_blur_volume_3d with one sigma on all three axes; nothing when the
// volume is null or sigma is not above 0.  Result as FIR_blur_volume_3d.
int FIR_blur_volume_iso(int nx, int ny, int nz, float dx, float dy, float dz, float *vol, float sigma);

// Shared checks of the volume blurs (used by the dataset-brick blur too).
// 1 when nx, ny, nz are all at least 1 and nx*ny*nz fits in an int;
// otherwise prints "** ERROR: <who>: ..." and returns 0.
int blur_check_dimensions(const char *who, int nx, int ny, int nz);
