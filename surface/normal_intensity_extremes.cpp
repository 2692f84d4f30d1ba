/*
 * Samples a volume along a line through a surface point, inward against dir and optionally outward
 * along it, and reports the intensity extremes, their distances and the means. Both directions
 * share one stepping routine that differs only in sign, depth and the limit on where a maximum may
 * be found. The caller sizes the sample arrays with the companion function and passes that size
 * back in, and writes beyond it are dropped.
 */
#include "surface/normal_intensity_extremes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dataset/coordinates.h"

namespace {

// Raw outcome of one pass: mn and mx start at the thresholds tm and t, so they keep those values,
// with distance 0, when no sample goes beyond them.
struct PassResult {
  float mn, mx, mn_dist, mx_dist, run_mean, first;
};

// One pass of samples along s * dir.  `hmax`: the last sample index that may
// replace the maximum (-1: any).
PassResult sample_pass(const float *xyz, const float *dir, const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float s,
                       float depth, int hmax, float *samples, int *voxels, int ShishMax) {
  THD_3DIM_DATASET *ds = Opt->anat_vol;
  const int nx = DSET_NX(ds), ny = DSET_NY(ds);
  const double tau = Opt->trav_step;
  // The loop includes k = N, so depth 4 with step 1 reads five samples, at 0 to 4.
  const int N = static_cast<int>(std::ceil(depth / tau));
  PassResult r{Opt->tm, Opt->t, 0.0f, 0.0f, 0.0f, 0.0f};
  float sum = 0.0f;
  int nrun = 0;
  bool run_open = true;
  int k = 0;
  while (k <= N) {
    const float off = (s * static_cast<float>(k)) * Opt->trav_step;
    const float o[3] = {off * dir[0], off * dir[1], off * dir[2]};
    THD_fvec3 p{{xyz[0] + o[0], xyz[1] + o[1], xyz[2] + o[2]}};
    int out = 0;
    const THD_ivec3 ix = THD_3dmm_to_3dind_warn(ds, THD_dicomm_to_3dmm(ds, p), &out);
    const int vox = ix.ijk[0] + nx * (ix.ijk[1] + ny * ix.ijk[2]);
    const float val = Opt->fvec[vox];
    if (k == 0) r.first = val;
    if (k < ShishMax) {
      if (samples) samples[k] = val;
      if (voxels) voxels[k] = vox;
    }
    // Only the unbroken run of samples above t from the start enters the mean: with t = 10, values
    // 30, 20, 5, 40 give 25, and the 40 is ignored.
    if (run_open) {
      if (val > Opt->t) {
        sum += val;
        ++nrun;
      } else {
        run_open = false;
      }
    }
    const float dist = std::sqrt((o[0] * o[0] + 0.0f) + o[1] * o[1] + o[2] * o[2]);
    if (val < r.mn) {
      r.mn = val;
      r.mn_dist = dist;
    }
    if ((hmax < 0 || k <= hmax) && val > r.mx) {
      r.mx = val;
      r.mx_dist = dist;
    }
    if (out) break;  // used at its clamped voxel; K stays at this sample
    ++k;
  }
  // -1 marks the end of the stored samples. After a stop at the volume's edge, k still names the
  // clamped sample, so the mark takes its slot although its value has counted.
  if (k < ShishMax) {
    if (samples) samples[k] = -1.0f;
    if (voxels) voxels[k] = -1;
  }
  // A first sample at or below t leaves no run, and the mean is then NaN rather than 0.
  r.run_mean = nrun ? sum / static_cast<float>(nrun) : std::numeric_limits<float>::quiet_NaN();
  return r;
}

}  // namespace

int PLIV_ShishMax(const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt) {
  if (!(Opt->trav_step > 0)) return 0;
  const float q = std::max(Opt->depth_in, Opt->depth_out) / Opt->trav_step;
  return static_cast<int>(1.2 * static_cast<double>(q));
}

int PLIV_Find_IminImax(const float *xyz, const float *dir, const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt,
                       float *MinMax, float *MinMax_dist, float *MinMax_over, float *MinMax_over_dist, float *Means,
                       float *UnderSamples, float *OverSamples, int *UnderVoxels, int *OverVoxels, int ShishMax,
                       float in_depth) {
  if (ShishMax > 0) {
    if (UnderSamples) UnderSamples[0] = -1.0f;
    if (OverSamples) OverSamples[0] = -1.0f;
  }
  Means[0] = Means[1] = Means[2] = 0.0f;
  // Inward, the maximum may come only from the first half of the depth, while the minimum uses all
  // of it: depth 20 with step 1 gives H = 10 of samples 0 to 20.
  const int H = static_cast<int>(std::ceil(static_cast<double>(in_depth * 0.5f) / Opt->trav_step));
  const PassResult in = sample_pass(xyz, dir, Opt, -1.0f, in_depth, H, UnderSamples, UnderVoxels, ShishMax);
  Means[1] = in.run_mean;
  // The minimum is raised to at least t2 and the maximum lowered to at most tm. The distances
  // below stay those of the raw extremes.
  MinMax[0] = (Opt->t2 > in.mn || std::isnan(in.mn)) ? Opt->t2 : in.mn;
  MinMax[1] = (Opt->tm <= in.mx) ? Opt->tm : in.mx;
  MinMax_dist[0] = in.mn_dist;
  MinMax_dist[1] = in.mx_dist;
  if (MinMax_over) {
    const PassResult ov = sample_pass(xyz, dir, Opt, 1.0f, Opt->depth_out, -1, OverSamples, OverVoxels, ShishMax);
    Means[0] = ov.first;
    Means[2] = ov.run_mean;
    MinMax_over[0] = ov.mn;
    MinMax_over[1] = ov.mx;
    if (MinMax_over_dist) {
      MinMax_over_dist[0] = ov.mn_dist;
      MinMax_over_dist[1] = ov.mx_dist;
    }
  }
  return 1;
}
