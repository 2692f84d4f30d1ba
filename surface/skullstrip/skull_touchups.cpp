/*
 * Proposes, node by node, how far a skull surface should move to reach an edge of the edge mask;
 * the nodes themselves are left where they are. Both routines share the same path: set up ray
 * buffers, build a small neighbourhood around the node, sample a ray from each of its points along
 * one common direction, and merge the distances found into one value in mm. The outer version
 * looks away from the surface centre for the farthest edge. The inner one looks towards the outer
 * skull for the nearest edge and uses Opt->Stop as memory between calls.
 */
#include "surface/skullstrip/skull_touchups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/skullstrip/normal_intensity_extremes.h"

// Writes the node itself as point 0 and then one point per neighbour, placed at the fraction frac
// of the way towards it. hood must hold 3 * (neighbours + 1) floats. With frac 0.5, a node at x =
// 10 and a neighbour at x = 14 give x = 12.
int PLIV_GetNodeHood(const PLIV_SurfaceObject *SO, int n, float frac, float *hood) {
  static const char FuncName[] = "PLIV_GetNodeHood";
  if (SO == nullptr || SO->FN == nullptr) {
    PLIV_SL_Err("No SO or SO->FN!!!\n");
    return -1;
  }
  if (frac < 0 || frac > 1) {
    PLIV_SL_Err("frac must be between 0 and 1.0!!!\n");
    return -1;
  }
  const float *P = SO->NodeList + 3 * n;
  for (int a = 0; a < 3; ++a) hood[a] = P[a];
  for (int q = 0; q < SO->FN->N_Neighb[n]; ++q) {
    const float *Q = SO->NodeList + 3 * SO->FN->FirstNeighb[n][q];
    for (int a = 0; a < 3; ++a) hood[3 * (q + 1) + a] = P[a] + frac * (Q[a] - P[a]);
  }
  return 0;
}

namespace {

// Shared set-up of the two touch-ups; false after a message.
struct RayWork {
  // Number of sample slots per ray; it bounds the loops over the sample arrays.
  int ShishMax = 0;
  std::vector<float> under, over, hood;
  std::vector<int> uvox, ovox;
  float MinMax[2], MinMax_dist[2], MinMax_over[2], MinMax_over_dist[2], Means[3];
};

bool start(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit, RayWork &W, float **touchup,
           const char *FuncName) {
  if (Opt == nullptr || Opt->emask == nullptr) {
    PLIV_SL_Err("No emask!!!\n");
    return false;
  }
  if (SO == nullptr || SO->FN == nullptr || Opt->fvec == nullptr) {
    PLIV_SL_Err("No SO or SO->FN!!!\n");
    return false;
  }
  // Changes the caller's record and stays in force after the call. It has to be set before
  // PLIV_ShishMax receives the record. The extra millimetre lets rays reach slightly past the
  // limit.
  Opt->depth_out = limit + 1.0f;
  W.ShishMax = PLIV_ShishMax(Opt);
  const size_t room = static_cast<size_t>(W.ShishMax) + 1;
  W.under.assign(room, -1.0f);
  W.over.assign(room, -1.0f);
  W.uvox.assign(room, -1);
  W.ovox.assign(room, -1);
  // Sized for the node with the most neighbours plus the node itself, so one buffer serves the
  // whole surface.
  W.hood.assign(3 * (static_cast<size_t>(SO->FN->N_Neighb_max) + 1), 0.0f);
  *touchup = static_cast<float *>(std::calloc(static_cast<size_t>(SO->N_Node > 0 ? SO->N_Node : 1), sizeof(float)));
  // The result is allocated last and zeroed: a failure here leaves nothing to release, and a node
  // left untouched reads as "no move".
  if (*touchup == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return false;
  }
  return true;
}

void sample_ray(const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, RayWork &W, int j, const float *D) {
  // Clear the arrays so that slots past a short ray read as "no sample".
  std::fill(W.over.begin(), W.over.end(), -1.0f);
  std::fill(W.ovox.begin(), W.ovox.end(), -1);
  std::fill(W.under.begin(), W.under.end(), -1.0f);
  std::fill(W.uvox.begin(), W.uvox.end(), -1);
  PLIV_Find_IminImax(&W.hood[3 * static_cast<size_t>(j)], D, Opt, W.MinMax, W.MinMax_dist, W.MinMax_over,
                     W.MinMax_over_dist, W.Means, W.under.data(), W.over.data(), W.uvox.data(), W.ovox.data(),
                     W.ShishMax, Opt->depth_in);
}

// Edge candidate at sample m of a ray: marked and bright itself or next to
// a bright sample.
bool candidate(const PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, const std::vector<float> &s, const std::vector<int> &vox,
               int m, int n_s) {
  // The voxel test comes first because a slot without a sample holds -1, which must not index
  // emask.
  if (vox[m] < 0 || Opt->emask[vox[m]] == 0.0f) return false;
  return s[m] > Opt->t2 || (m > 0 && s[m - 1] > Opt->t2) || (m + 1 < n_s && s[m + 1] > Opt->t2);
}

// Takes the vector by value, so sorting leaves the caller's order alone. Just the first n entries
// count; for an even n the upper middle one is returned, such as index 3 of 6.
float median_of(std::vector<float> v, size_t n) {
  if (n == 0) return 0.0f;
  std::sort(v.begin(), v.begin() + static_cast<long>(n));
  return v[n / 2];
}

}  // namespace

// The returned array holds one outward distance per node and is the caller's to free. *N_touch is
// written on success only, and counts the nodes with a non-zero proposal.
float *PLIV_Suggest_Touchup_PushOuterSkull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit,
                                           int *N_touch, int centre_priority) {
  static const char FuncName[] = "PLIV_Suggest_Touchup_PushOuterSkull";
  RayWork W;
  float *touchup = nullptr;
  if (!start(SO, Opt, limit, W, &touchup, FuncName)) return nullptr;
  std::vector<float> vals(static_cast<size_t>(SO->FN->N_Neighb_max) + 1);
  int count = 0;
  for (int n = 0; n < SO->N_Node; ++n) {
    const int nn = SO->FN->N_Neighb[n];
    (void)PLIV_GetNodeHood(SO, n, 0.5f, W.hood.data());
    const float *P = SO->NodeList + 3 * n;
    float D[3] = {P[0] - SO->Center[0], P[1] - SO->Center[1], P[2] - SO->Center[2]};
    const float L = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    // A node exactly on the centre has no direction; it gets a zero vector instead of a division
    // by zero.
    for (float &d : D) d = L > 0 ? d / L : 0.0f;
    for (int j = 0; j <= nn; ++j) {
      sample_ray(Opt, W, j, D);
      // There is no early exit, so a later candidate replaces a nearer one and the farthest edge
      // wins. A candidate at m = 4 with a 1 mm step gives 5 mm.
      for (int m = 0; m < W.ShishMax && W.ovox[m] >= 0; ++m)
        if (candidate(Opt, W.over, W.ovox, m, W.ShishMax)) touchup[n] = static_cast<float>(m + 1) * Opt->trav_step;
      vals[j] = touchup[n];
    }
    // With centre_priority the node's own ray decides whenever it found an edge, and its
    // neighbours are ignored.
    if (centre_priority && vals[0] > 0.001)
      touchup[n] = vals[0];
    else
      touchup[n] = median_of(vals, static_cast<size_t>(nn));
    if (touchup[n] != 0.0f) ++count;
    if (n == Opt->node_debug) std::fprintf(stderr, "%s: Node %d touchup %f mm\n", FuncName, n, touchup[n]);
  }
  *N_touch = count;
  return touchup;
}

// Returns signed distances along the direction to the outer skull, positive towards it, in an
// array the caller frees. A node's first visit, with Stop negative, records a target distance;
// later visits choose the move that ends nearest to that target.
float *PLIV_Suggest_Touchup_PushInnerSkull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit,
                                           int *N_touch) {
  static const char FuncName[] = "PLIV_Suggest_Touchup_PushInnerSkull";
  // Tested only when the record and its edge mask exist, so that start() reports those two cases
  // with its own message.
  if (Opt != nullptr && Opt->emask != nullptr &&
      (Opt->skull_outer_xyz == nullptr || Opt->brain_hull_xyz == nullptr || Opt->Stop == nullptr)) {
    PLIV_SL_Err("Need skull_outer_xyz, brain_hull_xyz and Stop");
    return nullptr;
  }
  RayWork W;
  float *touchup = nullptr;
  if (!start(SO, Opt, limit, W, &touchup, FuncName)) return nullptr;
  const size_t room = static_cast<size_t>(SO->FN->N_Neighb_max) + 1;
  std::vector<float> up(room), low(room);
  bool target_set = false;
  int count = 0;
  const double step = Opt->trav_step;
  for (int n = 0; n < SO->N_Node; ++n) {
    const int nn = SO->FN->N_Neighb[n];
    (void)PLIV_GetNodeHood(SO, n, 0.5f, W.hood.data());
    // Both skull arrays are indexed by node, so they must have been taken from a surface with the
    // same node numbering as SO.
    const float *P = SO->NodeList + 3 * n, *S = Opt->skull_outer_xyz + 3 * n, *H = Opt->brain_hull_xyz + 3 * n;
    float D[3] = {S[0] - P[0], S[1] - P[1], S[2] - P[2]};
    const float L = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    for (float &d : D) d = L > 0 ? d / L : 0.0f;
    for (int j = 0; j <= nn; ++j) {
      sample_ray(Opt, W, j, D);
      const std::vector<float> &o = W.over, &i = W.under;
      float shift = 0.0f;
      // Ends at the first accepted edge, at the end of the samples or at the limit. A shift of 0
      // means "rejected or none" and lets the search go on.
      for (int m = 0; m < W.ShishMax && W.ovox[m] >= 0 && shift < 0.001 && (m + 1) * step < limit; ++m) {
        if (!candidate(Opt, o, W.ovox, m, W.ShishMax)) continue;
        float so = 0.0f;
        int nso = 0;
        // Mean of up to three samples beyond the candidate.
        for (int q = m + 1; q <= m + 3 && q < W.ShishMax && o[q] >= 0; ++q) so += o[q], ++nso;
        const float sover = nso ? so / nso : 0.0f;
        float su = 0.0f;
        int nsu = 0;
        // Mean of up to three samples before the candidate. Close to the surface there are too few
        // on this side, so the loop after it fills up from the samples under the node.
        for (int q = m - 1; q >= 0 && q >= m - 3 && nsu < 3; --q) su += o[q], ++nsu;
        for (int q = 2; q >= 0 && nsu < 3; --q) {
          if (q >= W.ShishMax || i[q] < 0) break;
          su += i[q], ++nsu;
        }
        const float sunder = nsu ? su / nsu : 0.0f;
        const bool dbg = n == Opt->node_debug;
        // An edge counts when the intensity does not fall on the way out. At m = 6 with a 0.5 mm
        // step, means of 80 before and 120 beyond give 3 mm; 150 before and 120 beyond are
        // rejected.
        shift = sunder <= sover ? static_cast<float>(m * step) : 0.0f;
        if (!(sunder <= sover) && dbg)
          std::fprintf(stderr, "%s: Node %d's edge at %f is no good, sover = %f sunder = %f\n", FuncName, n,
                       static_cast<float>(m * step), sover, sunder);
        // While a node has no target, edges within 1 mm are refused so that it does not settle at
        // its starting place. Once Stop is set, such small corrections are allowed.
        if (Opt->Stop[n] < 0 && shift > 0.001 && shift <= 1.0f) {
          if (dbg) std::fprintf(stderr, "%s: Node %d's edge at %f is too close\n", FuncName, n, shift);
          shift = 0.0f;
        }
      }
      up[j] = shift;
      shift = 0.0f;
      // The search in the opposite direction takes the first candidate from sample 1 on, without
      // comparing intensities on its two sides.
      if (W.uvox[0] >= 0 && step < limit)
        for (int m = 1; m < W.ShishMax && W.uvox[m] >= 0 && shift < 0.001 && (m + 1) * step < limit; ++m)
          if (candidate(Opt, i, W.uvox, m, W.ShishMax)) shift = static_cast<float>(m * step);
      low[j] = shift;
    }
    const size_t N = static_cast<size_t>(nn);
    std::sort(up.begin(), up.begin() + static_cast<long>(N));
    float u = N ? up[N - 1] : 0.0f;
    // Upward, the smallest real shift is taken instead of the median: sorted values 0, 0, 2.5, 3
    // give 2.5. If all are zero, u stays 0.
    for (size_t q = 0; q < N; ++q)
      if (up[q] >= 0.001f) {
        u = up[q];
        break;
      }
    const float lo = median_of(low, N);
    if (Opt->Stop[n] >= 0) {
      float dA = 0, dB = 0;
      for (int a = 0; a < 3; ++a) {
        // A is the offset from the brain hull after moving up by u, B the offset after moving down
        // by lo.
        const float A = P[a] + u * D[a] - H[a], B = P[a] - lo * D[a] - H[a];
        dA += A * A, dB += B * B;
      }
      dA = std::sqrt(dA), dB = std::sqrt(dB);
      if (n == Opt->node_debug) {
        std::fprintf(stderr, "%s: Shift up takes us to %f mm from hull at %f %f %f\n", FuncName, dA, H[0], H[1], H[2]);
        std::fprintf(stderr, "%s: Shift down takes us to %f mm from hull\n", FuncName, dB);
      }
      // The move that ends closer to the target wins, and a tie goes down. With Stop = 5, dA = 6.5
      // and dB = 4.5 the errors are 1.5 and 0.5, so the node moves by -lo.
      touchup[n] = std::fabs(Opt->Stop[n] - dB) <= std::fabs(Opt->Stop[n] - dA) ? -lo : u;
    } else {
      touchup[n] = u;
      // u is never negative, so from now on this node takes the branch above until Stop is cleared
      // again.
      Opt->Stop[n] = u;
      target_set = true;
      if (n == Opt->node_debug) {
        const float d[3] = {S[0] - H[0], S[1] - H[1], S[2] - H[2]};
        std::fprintf(stderr, "%s: Brain Hull to outerskull distance at node %d is %fmm\n", FuncName, n,
                     std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
      }
    }
    if (touchup[n] != 0.0f) ++count;
    if (n == Opt->node_debug)
      std::fprintf(stderr, "%s: Median touchup value for node %d is %fmm, Opt->Stop = %f\n", FuncName, n, touchup[n],
                   Opt->Stop[n]);
  }
  // New targets are smoothed once over the neighbours, which removes isolated outliers; the
  // distances already proposed are not changed. Results go to a separate array so that each median
  // reads unsmoothed values. Neighbours at 0, 3, 4, 4, 5 and 9 give 4.
  if (target_set) {
    std::vector<float> next(static_cast<size_t>(SO->N_Node));
    std::vector<float> nb(room);
    for (int n = 0; n < SO->N_Node; ++n) {
      const int nn = SO->FN->N_Neighb[n];
      for (int q = 0; q < nn; ++q) nb[q] = Opt->Stop[SO->FN->FirstNeighb[n][q]];
      // A node without neighbours keeps its own target, since a median of nothing would reset it
      // to 0.
      next[n] = nn ? median_of(nb, static_cast<size_t>(nn)) : Opt->Stop[n];
      if (n == Opt->node_debug)
        std::fprintf(stderr, "%s: Median interpolated Stop for node %d is %fmm\n", FuncName, n, next[n]);
    }
    std::copy(next.begin(), next.end(), Opt->Stop);
  }
  *N_touch = count;
  return touchup;
}
