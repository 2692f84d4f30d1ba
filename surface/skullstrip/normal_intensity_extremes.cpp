/*
 * Measures intensities along a line through a surface point, first inward and then, if asked for,
 * outward. One routine, sample_pass, does the walking, and the three public functions differ in
 * the PassSpec they hand it: the starting extremes, the rule at the edge of the grid and how
 * samples are stored. The outward pass reuses the inward specification after small changes, so the
 * order of the two matters. Means is filled from both passes: value at the point, inward run mean,
 * outward run mean.
 */
#include "surface/skullstrip/normal_intensity_extremes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "dataset/coordinates.h"
#include "dataset/extract.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/incidence.h"
#include "surface/objects/node_incidence.h"

namespace {

// A distance of 0 means either that the starting extreme was not beaten or that the sample at the
// point itself set it.
struct PassResult {
  float mn, mx, mn_dist, mx_dist, run_mean, first;
};

// How a pass treats a sample outside the grid.
enum EdgeRule {
  kUseThenStop,  // used at its clamped voxel, then the pass ends
  kStopBefore,   // the pass ends before it
  kNeverStop     // every sample is taken at its clamped voxel
};

// The voxel index is computed from the grid of ds and applied to vals, so both must describe the
// same volume.
struct PassSpec {
  THD_3DIM_DATASET *ds;
  const float *vals;
  float tau, thr;  // spacing and run-mean threshold
  float mn0, mx0;  // starting minimum and maximum
  int hmax;        // last sample that may replace the maximum (-1: any)
  EdgeRule edge;
  int cap;           // samples stored below this index
  bool always_term;  // terminator written whatever the capacity
};

// One pass of samples along s * dir up to the given depth.
// `before`, when given, runs before each sample; false ends the pass at
// once with *refused set.
PassResult sample_pass(const float *xyz, const float *dir, const PassSpec &ps, float s, float depth, float *samples,
                       int *voxels, const std::function<bool()> &before = {}, bool *refused = nullptr) {
  const int nx = DSET_NX(ps.ds), ny = DSET_NY(ps.ds);
  // Rounding up lets the last sample pass the depth: a depth of 20 with a spacing of 3 gives N =
  // 7, hence 8 samples with the last at 21.
  const int N = static_cast<int>(std::ceil(depth / static_cast<double>(ps.tau)));
  PassResult r{ps.mn0, ps.mx0, 0.0f, 0.0f, 0.0f, 0.0f};
  float sum = 0.0f;
  int nrun = 0;
  bool run_open = true;
  int k = 0;
  while (k <= N) {
    // A refused pass returns without a terminator or a run mean, so its result has to be
    // discarded.
    if (before && !before()) {
      if (refused) *refused = true;
      return r;
    }
    // The direction is not normalised here; the spacing holds in millimetres only for a unit
    // vector.
    const float off = (s * static_cast<float>(k)) * ps.tau;
    const float o[3] = {off * dir[0], off * dir[1], off * dir[2]};
    THD_fvec3 p{{xyz[0] + o[0], xyz[1] + o[1], xyz[2] + o[2]}};
    int out = 0;
    const THD_fvec3 mm = THD_dicomm_to_3dmm(ps.ds, p);
    // The plain conversion does not report leaving the grid, so out stays 0 and neither stop below
    // can happen.
    const THD_ivec3 ix = ps.edge == kNeverStop ? THD_3dmm_to_3dind(ps.ds, mm) : THD_3dmm_to_3dind_warn(ps.ds, mm, &out);
    // Leaving before anything is stored keeps k at the unused index, and the terminator lands
    // right after the last real sample.
    if (out && ps.edge == kStopBefore) break;
    const int vox = ix.ijk[0] + nx * (ix.ijk[1] + ny * ix.ijk[2]);
    const float val = ps.vals[vox];
    if (k == 0) r.first = val;
    if (k < ps.cap) {
      if (samples) samples[k] = val;
      if (voxels) voxels[k] = vox;
    }
    // Only the leading bright run counts; the first sample not above the threshold closes it for
    // good. With a threshold of 50, samples 80 90 40 95 give a mean of 85.
    if (run_open) {
      if (val > ps.thr) {
        sum += val;
        ++nrun;
      } else {
        run_open = false;
      }
    }
    const float dist = std::sqrt((o[0] * o[0] + 0.0f) + o[1] * o[1] + o[2] * o[2]);
    // Strict comparisons keep the nearest of several equal extremes, and a NaN sample replaces
    // neither.
    if (val < r.mn) {
      r.mn = val;
      r.mn_dist = dist;
    }
    if ((ps.hmax < 0 || k <= ps.hmax) && val > r.mx) {
      r.mx = val;
      r.mx_dist = dist;
    }
    if (out) break;  // used at its clamped voxel; K stays at this sample
    ++k;
  }
  // After a stop at a clamped voxel k still points at that sample, so the terminator takes its
  // slot, though the extremes and the run include it. A full array gets no terminator under a
  // capacity, and readers must stop at the capacity too.
  if (k < ps.cap || ps.always_term) {
    if (samples) samples[k] = -1.0f;
    if (voxels) voxels[k] = -1;
  }
  // NaN makes later comparisons with the mean false, so callers need no separate flag for an empty
  // run.
  r.run_mean = nrun ? sum / static_cast<float>(nrun) : std::numeric_limits<float>::quiet_NaN();
  return r;
}

}  // namespace

int PLIV_ShishMax(const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt) {
  // Written as a negated test so that a NaN step also gives 0. A larger depth of 20 with step 1
  // gives 24 entries, enough for 21 samples and the terminator.
  if (!(Opt->trav_step > 0)) return 0;
  const float q = std::max(Opt->depth_in, Opt->depth_out) / Opt->trav_step;
  return static_cast<int>(1.2 * static_cast<double>(q));
}

int PLIV_Find_IminImax(const float *xyz, const float *dir, const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float *MinMax,
                       float *MinMax_dist, float *MinMax_over, float *MinMax_over_dist, float *Means,
                       float *UnderSamples, float *OverSamples, int *UnderVoxels, int *OverVoxels, int ShishMax,
                       float in_depth) {
  // Both arrays start out reading as empty, which matters for the outward one when that pass is
  // not run.
  if (ShishMax > 0) {
    if (UnderSamples) UnderSamples[0] = -1.0f;
    if (OverSamples) OverSamples[0] = -1.0f;
  }
  Means[0] = Means[1] = Means[2] = 0.0f;
  // Last sample that may raise the inward maximum: for a depth of 10 and step 1 it is sample 5.
  // Deeper samples can still lower the minimum.
  const int H = static_cast<int>(std::ceil(static_cast<double>(in_depth * 0.5f) / Opt->trav_step));
  PassSpec ps{Opt->anat_vol, Opt->fvec, Opt->trav_step, Opt->t, Opt->tm, Opt->t, H, kUseThenStop, ShishMax, false};
  const PassResult in = sample_pass(xyz, dir, ps, -1.0f, in_depth, UnderSamples, UnderVoxels);
  Means[1] = in.run_mean;
  // The limits change the values but not the distances: with t2 = 20 a minimum of 12 is reported
  // as 20, at the place where 12 was found.
  MinMax[0] = (Opt->t2 > in.mn || std::isnan(in.mn)) ? Opt->t2 : in.mn;
  MinMax[1] = (Opt->tm <= in.mx) ? Opt->tm : in.mx;
  MinMax_dist[0] = in.mn_dist;
  MinMax_dist[1] = in.mx_dist;
  if (MinMax_over) {
    // Outward, the maximum may come from the full depth. The starting values stay, so the outer
    // minimum cannot exceed tm and the outer maximum cannot fall below t.
    ps.hmax = -1;
    const PassResult ov = sample_pass(xyz, dir, ps, 1.0f, Opt->depth_out, OverSamples, OverVoxels);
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

int PLIV_Find_IminImax_2(const float *xyz, const float *dir, THD_3DIM_DATASET *dset, float **fvecp, float delta,
                         float dist_in, float dist_out, float thr, float *MinMax, float *MinMax_dist,
                         float *MinMax_over, float *MinMax_over_dist, float *Means, float *UnderSamples,
                         float *OverSamples, int *UnderVoxels, int *OverVoxels) {
  static const char FuncName[] = "PLIV_Find_IminImax_2";
  if (fvecp == nullptr || dset == nullptr) return 0;
  // A filled slot is reused, so calls for many points on one dataset extract the values once. The
  // array must belong to this dataset.
  if (*fvecp == nullptr) {
    *fvecp = THD_extract_to_float(0, dset);
    if (*fvecp == nullptr) {
      PLIV_S_Err("Failed to extract brick");
      return 0;
    }
  }
  if (UnderSamples) UnderSamples[0] = -1.0f;
  if (OverSamples) OverSamples[0] = -1.0f;
  Means[0] = Means[1] = Means[2] = 0.0f;
  const int big = std::numeric_limits<int>::max();
  // The capacity is unlimited here, so the arrays must have room for the complete pass. If the
  // point itself lies outside the grid, the extremes keep their starting values at distance 0 and
  // the run mean is NaN.
  PassSpec ps{dset, *fvecp, delta, thr, 1000000.0f, 0.0f, -1, kStopBefore, big, true};
  const PassResult in = sample_pass(xyz, dir, ps, -1.0f, dist_in, UnderSamples, UnderVoxels);
  Means[1] = in.run_mean;
  MinMax[0] = in.mn, MinMax[1] = in.mx;
  MinMax_dist[0] = in.mn_dist, MinMax_dist[1] = in.mx_dist;
  if (MinMax_over) {
    ps.mn0 = 10000000.0f;
    const PassResult ov = sample_pass(xyz, dir, ps, 1.0f, dist_out, OverSamples, OverVoxels);
    Means[0] = ov.first;
    Means[2] = ov.run_mean;
    MinMax_over[0] = ov.mn, MinMax_over[1] = ov.mx;
    if (MinMax_over_dist) MinMax_over_dist[0] = ov.mn_dist, MinMax_over_dist[1] = ov.mx_dist;
  }
  return 1;
}

int PLIV_Find_IminImax_Avg(PLIV_SurfaceObject *SO, const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, int ni, float *MinMax,
                           float *MinMax_dist, float *MinMax_over, float *MinMax_over_dist, float *Means,
                           float *UnderSamples, float *OverSamples, int *UnderVoxels, int *OverVoxels, int ShishMax) {
  static const char FuncName[] = "PLIV_Find_IminImax_Avg";
  if (SO == nullptr || Opt == nullptr || SO->NodeNormList == nullptr || ni < 0 || ni >= SO->N_Node) {
    PLIV_SL_Err("NULL input or node out of range");
    return 0;
  }
  // Before each inward sample the node's incident triangles must be found
  // (a broken mesh fails there); they are used for nothing else.
  auto incident_found = [&]() {
    int incident[500], n_inc = 500;
    if (!PLIV_Get_NodeIncident(ni, SO, incident, &n_inc)) {
      PLIV_SL_Err("Failed to find incident triangles.\nDecidement, ca va tres mal.\n");
      return false;
    }
    // A count that reaches the buffer's 500 entries is refused.
    if (n_inc >= 500) {
      PLIV_SL_Err("Way too many incident triangles. Memory corruption likely.");
      return false;
    }
    return true;
  };
  const float *xyz = SO->NodeList + 3 * ni, *dir = SO->NodeNormList + 3 * ni;
  if (ShishMax > 0) {
    if (UnderSamples) UnderSamples[0] = -1.0f;
    if (OverSamples) OverSamples[0] = -1.0f;
  }
  Means[0] = Means[1] = Means[2] = 0.0f;
  const int H = static_cast<int>(std::ceil(static_cast<double>(Opt->depth_in * 0.5f) / Opt->trav_step));
  // Samples past the edge repeat border voxels, so a pass that is not refused has its full N + 1
  // samples.
  PassSpec ps{Opt->anat_vol, Opt->fvec, Opt->trav_step, Opt->t, Opt->tm, Opt->t, H, kNeverStop, ShishMax, false};
  bool refused = false;
  const PassResult in =
      sample_pass(xyz, dir, ps, -1.0f, Opt->depth_in, UnderSamples, UnderVoxels, incident_found, &refused);
  // At this point the extremes are not yet written and the inward arrays may be partly filled
  // without a terminator, so the caller must not read them after a 0.
  if (refused) return 0;
  Means[1] = in.run_mean;
  MinMax[0] = (Opt->t2 > in.mn || std::isnan(in.mn)) ? Opt->t2 : in.mn;
  MinMax[1] = (Opt->tm <= in.mx) ? Opt->tm : in.mx;
  MinMax_dist[0] = in.mn_dist, MinMax_dist[1] = in.mx_dist;
  if (MinMax_over) {
    ps.hmax = -1;
    const PassResult ov = sample_pass(xyz, dir, ps, 1.0f, Opt->depth_out, OverSamples, OverVoxels);
    Means[0] = ov.first;
    Means[2] = ov.run_mean;
    MinMax_over[0] = ov.mn, MinMax_over[1] = ov.mx;
    if (MinMax_over_dist) MinMax_over_dist[0] = ov.mn_dist, MinMax_over_dist[1] = ov.mx_dist;
  }
  return 1;
}
