/*
 * Reads intensities along straight rays through the voxel grid by taking the voxel that contains
 * each point, without interpolation. One routine samples a fixed number of steps to both sides of
 * a voxel and averages them; the other walks a ray until it leaves the grid and lists the voxels
 * met. Both get their step from unit_direction, so one step is one index unit, whatever the voxel
 * size in mm.
 */
#include "surface/skullstrip/radial_voxel_statistics.h"

#include <cmath>
#include <cstdio>

#include "surface/log/printed_reports.h"
#include "surface/skullstrip/skull_strip_options.h"

namespace {

// Coinciding points give a zero vector rather than a division by zero, and the callers depend on
// that.
void unit_direction(const float *from, const float *to, float *u) {
  const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  const float L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int a = 0; a < 3; ++a) u[a] = L > 0 ? d[a] / L : 0.0f;
}

}  // namespace

int PLIV_Vox_Radial_Stats(const float *fvec, int nx, int ny, int nz, const float *vxyz, const float *cxyz,
                          const int *n_steps, const int *Dfirst, float *stats, float *fvec_under, float *fvec_over,
                          int *ivec_under, int *ivec_over, int zeropad) {
  static const char FuncName[] = "PLIV_Vox_Radial_Stats";
  const int D = Dfirst ? *Dfirst : 1;
  float u[3];
  unit_direction(vxyz, cxyz, u);
  stats[0] = stats[1] = stats[2] = 0.0f;
  const int vi = static_cast<int>(vxyz[0]), vj = static_cast<int>(vxyz[1]), vk = static_cast<int>(vxyz[2]);
  const long vox = vi + static_cast<long>(nx) * (vj + static_cast<long>(ny) * vk);
  // The value is read without a range test, so vxyz must lie inside the grid.
  stats[0] = fvec[vox];
  const bool dbg = vox == PLIV_GetDebugVoxel();
  for (int side = 0; side < 2; ++side) {  // 0 under (toward the centre), 1 over
    const float s = side == 0 ? 1.0f : -1.0f;
    float *fv = side == 0 ? fvec_under : fvec_over;
    int *iv = side == 0 ? ivec_under : ivec_over;
    float sum = 0.0f;
    int nrec = 0;
    for (int k = 0; k < n_steps[side]; ++k) {
      // The sign turns the same step count towards or away from the centre: with D = 0, k = 2 lies
      // 2 units along u on the under side and 2 units against it on the over side.
      const float st = static_cast<float>(D + k) * s;
      const float p[3] = {vxyz[0] + st * u[0], vxyz[1] + st * u[1], vxyz[2] + st * u[2]};
      const int x[3] = {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])};
      const bool outside = x[0] < 0 || x[0] > nx - 1 || x[1] < 0 || x[1] > ny - 1 || x[2] < 0 || x[2] > nz - 1;
      float val;
      int idx;
      if (outside) {
        if (!zeropad) {
          if (fv) fv[k] = -1.0f;
          if (iv) iv[k] = -1;
          // Slots after this marker are not written, so without zeropad the valid samples end at
          // the first index of -1.
          break;
        }
        // Padded zeros count in the mean: samples 100 and 80 followed by two outside points
        // average 45 with zeropad and 90 without it.
        val = 0.0f;
        idx = -1;
      } else {
        idx = x[0] + nx * (x[1] + ny * x[2]);
        val = fvec[idx];
      }
      if (fv) fv[k] = val;
      if (iv) iv[k] = idx;
      sum += val;
      ++nrec;
      if (dbg)
        PLIV_S_Note("%s from Voxel %ld [%d %d %d], step %d\n Xind = [%d %d %d] voxVal = %.3f\n",
                    side == 0 ? "Down" : "Up", vox, vi, vj, vk, k, x[0], x[1], x[2], val);
    }
    stats[1 + side] = nrec ? sum / static_cast<float>(nrec) : 0.0f;
  }
  return 1;
}

int PLIV_Vox_Radial_Samples(const float *fvec, int nx, int ny, int nz, const float *txyz, const float *sxyz,
                            float *fvec_out, int *ivec_out) {
  static const char FuncName[] = "PLIV_Vox_Radial_Samples";
  // The negated form also rejects NaN coordinates, for which a comparison is false.
  if (!(txyz[0] >= 0 && txyz[0] <= nx - 1 && txyz[1] >= 0 && txyz[1] <= ny - 1 && txyz[2] >= 0 && txyz[2] <= nz - 1)) {
    PLIV_S_Err("Starting point outside volume!");
    return 0;
  }
  float u[3];
  unit_direction(sxyz, txyz, u);
  int n = 0;
  long last = -1;
  // A zero direction would never leave the grid: record the start voxel once.
  const bool still = u[0] == 0 && u[1] == 0 && u[2] == 0;
  for (long t = 0;; ++t) {
    const float p[3] = {sxyz[0] + t * u[0], sxyz[1] + t * u[1], sxyz[2] + t * u[2]};
    const int x[3] = {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])};
    // A start point sxyz outside the grid ends the walk at t = 0, leaving just the sentinels and a
    // count of 0.
    if (x[0] < 0 || x[1] < 0 || x[2] < 0 || x[0] > nx - 1 || x[1] > ny - 1 || x[2] > nz - 1) break;
    const long idx = x[0] + static_cast<long>(nx) * (x[1] + static_cast<long>(ny) * x[2]);
    // Comparing with the last voxel is enough, as a straight ray does not return to one it has
    // left. Along a diagonal from (0,0,0) the points 0, 0.71 and 1.41 truncate to 0, 0 and 1, so
    // the second is dropped.
    if (idx != last) {
      if (fvec_out) fvec_out[n] = fvec[idx];
      if (ivec_out) ivec_out[n] = static_cast<int>(idx);
      ++n;
      last = idx;
    }
    if (still) break;
  }
  // The sentinels sit at position n, so the arrays need one slot more than the number of voxels
  // recorded.
  if (fvec_out) fvec_out[n] = -1.0f;
  if (ivec_out) ivec_out[n] = -1;
  return n;
}
