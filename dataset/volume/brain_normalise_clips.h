// Clip levels of the brain normalisation that vary over the volume: the
// clip level of a box of a short image, the eight octant levels about the
// centre of mass, and their trilinear interpolation between the octant
// centres. (Distinct from the general clip-level routines of clip_level.h.)
#pragma once

#include "image/mri_image.h"

// The eight octant levels (digits: high half along x, y, z), the octant
// centres along each axis with 1/(x1 - x0) (0 when x1 <= x0), and the
// least and largest level. A failed computation has c000 = -1 and every
// other field 0.
struct octant_clips {
  float c000, c100, c010, c110, c001, c101, c011, c111;
  float x0, x1, xinv;
  float y0, y1, yinv;
  float z0, z1, zinv;
  float cmin, cmax;
};

// Clip level of the positive values of a short image inside the inclusive
// index box (clamped to the grid); 1.0 for another kind, an empty box or
// fewer than 1000 positive voxels.
float partial_cliplevel(MRI_IMAGE *im, int ibot, int itop, int jbot, int jtop, int kbot, int ktop);

// The octant levels of a short image, each at least half the level of the
// whole volume; the failure record for a missing, non-short, pixel-less or
// non-positive image.
octant_clips get_octant_clips(MRI_IMAGE *im);

// The interpolated clip level at voxel (i, j, k).
inline float octant_clip_at(const octant_clips &oc, int i, int j, int k) {
  float gx = (static_cast<float>(i) - oc.x0) * oc.xinv;
  float gy = (static_cast<float>(j) - oc.y0) * oc.yinv;
  float gz = (static_cast<float>(k) - oc.z0) * oc.zinv;
  gx = gx < 0.0f ? 0.0f : (gx > 1.0f ? 1.0f : gx);
  gy = gy < 0.0f ? 0.0f : (gy > 1.0f ? 1.0f : gy);
  gz = gz < 0.0f ? 0.0f : (gz > 1.0f ? 1.0f : gz);
  const float hx = 1.0f - gx, hy = 1.0f - gy, hz = 1.0f - gz;
  float v = oc.c000 * hx * hy * hz;
  v += oc.c100 * gx * hy * hz;
  v += oc.c010 * hx * gy * hz;
  v += oc.c110 * gx * gy * hz;
  v += oc.c001 * hx * hy * gz;
  v += oc.c101 * gx * hy * gz;
  v += oc.c011 * hx * gy * gz;
  v += oc.c111 * gx * gy * gz;
  return v;
}
