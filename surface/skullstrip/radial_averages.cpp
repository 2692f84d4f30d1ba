/*
 * Computes radial means for a whole volume and smooths the sample array of a single ray. The
 * volume routine turns the centre into voxel indices once, then asks the per-voxel statistics for
 * the two means of each voxel in the mask. The other two functions work on sample arrays: the
 * recorded count has to be taken first, as it tells the window average where the valid samples
 * end.
 */
#include "surface/skullstrip/radial_averages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dataset/extract.h"
#include "dataset/series/centre_of_mass.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/volume_parent_coordinates.h"
#include "surface/skullstrip/radial_voxel_statistics.h"
#include "surface/skullstrip/skull_strip_options.h"

int PLIV_THD_Radial_Avgs(THD_3DIM_DATASET *dset, const float *fvec, const unsigned char *cmask, const float *cen,
                         unsigned char zeropad, const int *Dfirst, float under_rad, float over_rad, float **under_vol,
                         float **over_vol) {
  static const char FuncName[] = "PLIV_THD_Radial_Avgs";
  if (dset == nullptr || (under_vol == nullptr && over_vol == nullptr)) {
    PLIV_S_Err("Nothing to do");
    return 0;
  }
  const int nx = DSET_NX(dset), ny = DSET_NY(dset), nz = DSET_NZ(dset);
  const size_t nvox = static_cast<size_t>(nx) * ny * nz;
  for (float **slot : {under_vol, over_vol})
    if (slot != nullptr && *slot == nullptr) *slot = static_cast<float *>(std::calloc(nvox, sizeof(float)));
  float *own = nullptr;
  const float *vals = fvec;
  // Only a copy extracted here is remembered in own and freed; a caller's fvec is left alone.
  if (vals == nullptr) vals = own = THD_extract_to_float(0, dset);
  const bool have_out = (under_vol && *under_vol) || (over_vol && *over_vol);
  if (!have_out || vals == nullptr) {
    PLIV_S_Err("Stranger things never happen");
    std::free(own);
    return 0;
  }
  THD_fvec3 c;
  if (cen != nullptr)
    c = THD_fvec3{{cen[0], cen[1], cen[2]}};
  else
    c = THD_roi_cmass_brick(dset, 0, cmask, 0);
  float cijk[3];
  PLIV_THD_dicomm_to_3dfind(dset, c.xyz[0], c.xyz[1], c.xyz[2], cijk);
  const float d = std::min(std::fabs(DSET_DX(dset)), std::min(std::fabs(DSET_DY(dset)), std::fabs(DSET_DZ(dset))));
  // A direction without a volume gets 0 steps. The division truncates: a radius of 8 mm with a
  // smallest voxel size of 3 mm gives 2 steps.
  const int steps[2] = {under_vol && *under_vol ? static_cast<int>(under_rad / d) : 0,
                        over_vol && *over_vol ? static_cast<int>(over_rad / d) : 0};
  float st[3] = {0, 0, 0};
  const int dbg = PLIV_GetDebugVoxel();
  size_t v = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i, ++v) {
        if (cmask != nullptr && cmask[v] == 0) {
          if (under_vol && *under_vol) (*under_vol)[v] = 0.0f;
          if (over_vol && *over_vol) (*over_vol)[v] = 0.0f;
        } else {
          const float p[3] = {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
          PLIV_Vox_Radial_Stats(vals, nx, ny, nz, p, cijk, steps, Dfirst, st, nullptr, nullptr, nullptr, nullptr,
                                zeropad);
          if (under_vol && *under_vol) (*under_vol)[v] = st[1];
          if (over_vol && *over_vol) (*over_vol)[v] = st[2];
        }
        if (static_cast<int>(v) == dbg) PLIV_S_Note("At cm have means=[%f %f %f]\n", st[0], st[1], st[2]);
      }
  std::free(own);
  return 1;
}

void PLIV_RadialWindowAverage(float *x, int n_rec, int n_total, int w) {
  if (w <= 1 || x == nullptr || n_total <= 0) return;
  n_rec = std::max(0, std::min(n_rec, n_total));
  if (n_rec == n_total && n_total <= w) return;  // a single window: left as sampled
  // No full window fits: 4 and 6 recorded with w = 5 leave 5 in entry 0 and zeros after it.
  if (n_rec < w) {
    double s = 0;
    for (int k = 0; k < n_rec; ++k) s += x[k];
    const float m = n_rec ? static_cast<float>(s / n_rec) : 0.0f;
    std::fill(x, x + n_total, 0.0f);
    if (n_rec) x[0] = m;
    return;
  }
  double s = 0;
  for (int k = 0; k < w; ++k) s += x[k];
  const int last = n_rec - w;
  float first = static_cast<float>(s / w);
  // Each mean is held back one round in first, because the next step must still subtract the
  // original x[k - 1] from the running sum. With w = 2, the samples 1, 2, 3, 4 become 1.5, 2.5,
  // 3.5, 0.
  for (int k = 1; k <= last; ++k) {
    s = s - x[k - 1] + x[k + w - 1];
    x[k - 1] = first;
    first = static_cast<float>(s / w);
  }
  x[last] = first;
  std::fill(x + last + 1, x + n_total, 0.0f);
}

// Counting stops at the first negative index, so 17, 18, -1, 40 gives 2; with zeropad set, ivec is
// not read.
int PLIV_RadialRecordedCount(const int *ivec, int n, int zeropad) {
  if (zeropad) return n;
  for (int k = 0; k < n; ++k)
    if (ivec[k] < 0) return k;
  return n;
}
