/*
 * Finds nodes that look as if they stopped short of the brain boundary and moves them outward
 * along their normals. PLIV_Suggest_Touchup samples the intensities on both sides of a node
 * through PLIV_Find_IminImax and writes one distance per node without touching the mesh.
 * PLIV_Reposition_Touchup calls it, smooths the distances of low nodes, moves the nodes and frees
 * the array. The two also share Opt->Stop: a node frozen while the proposals are made is already
 * skipped by the move that follows.
 */
#include "surface/skullstrip/brain_touchups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/skullstrip/normal_intensity_extremes.h"

// Kept here in place of brainorm_species_scale: that getter reads 0 until the
// brain-normalisation presets are initialised, which no program does, and
// every skull-strip distance would be divided by it.  Same values for 0, 1, 3.
float PLIV_SkullStripSpeciesScale(int species) {
  switch (species) {
    case 1:
    case 2: return 2.0f;
    case 3: return 8.0f;
    default: return 1.0f;
  }
}

// The limit caps only large shifts; a smaller or negative one passes unchanged. The length is
// divided out here, so normals need not be unit: normal (0, 0, 2) with shift 3 and limit 1 raises
// z by 1 * 2 / 2 = 1.
float PLIV_MoveNodeAlongNormal(PLIV_SurfaceObject *SO, int n, float shift, float limit) {
  const float *N = SO->NodeNormList + 3 * static_cast<long>(n);
  const float L = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  if (L == 0.0f) return 0.0f;
  const float d = std::min(shift, limit);
  float *p = SO->NodeList + 3 * static_cast<long>(n);
  for (int a = 0; a < 3; ++a) p[a] += d * N[a] / L;
  return d;
}

namespace {

// The node-debug listing of a troubled node: its outward samples, their
// gradients and, on a dark band, the band's thickness.
void print_node_profile(const char *FuncName, int n, const float *xyz, const std::vector<float> &over,
                        const std::vector<float> &grad, int ShishMax, float Thick) {
  std::fprintf(stderr, "%s: Value over node %d:\n", FuncName, n);
  for (int k = 0; k < ShishMax; ++k) std::fprintf(stderr, "%f ", over[k]);
  std::fprintf(stderr, "\n%s: Gradient over node %d:\n", FuncName, n);
  for (int k = 0; k + 1 < ShishMax; ++k) std::fprintf(stderr, "%f ", grad[k]);
  std::fprintf(stderr, "\n");
  if (Thick > 0)
    std::fprintf(stderr, "%s: Node %d (%f, %f, %f) is on a gradient of %f\n", FuncName, n, xyz[0], xyz[1], xyz[2],
                 Thick);
}

}  // namespace

float *PLIV_Suggest_Touchup(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, int *N_troub) {
  static const char FuncName[] = "PLIV_Suggest_Touchup";
  *N_troub = 0;
  if (SO == nullptr || Opt == nullptr || SO->NodeNormList == nullptr || Opt->Stop == nullptr || Opt->fvec == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  const int ShishMax = PLIV_ShishMax(Opt);
  if (Opt->debug > 2 && Opt->emask) {
    PLIV_report_head(MLK_Notice, FuncName, __FILE__, __LINE__);
    std::fprintf(stderr, "************************* Using emask!!!\nShishMax = %d\n", ShishMax);
  }
  // A zero entry means no move, and the loop below relies on it when it skips a node. At least one
  // entry is requested, so that null means a failed allocation even for a surface without nodes.
  auto *touchup =
      static_cast<float *>(std::calloc(static_cast<size_t>(SO->N_Node > 0 ? SO->N_Node : 1), sizeof(float)));
  if (touchup == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  const size_t room = static_cast<size_t>(ShishMax) + 1;
  std::vector<float> under(room), over(room);
  std::vector<float> grad(room);
  std::vector<int> uvox(room), ovox(room);
  const double s = PLIV_SkullStripSpeciesScale(Opt->species);
  float MinMax[2], MinMax_dist[2], MinMax_over[2], MinMax_over_dist[2], Means[3];
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *xyz = SO->NodeList + 3 * n, *dir = SO->NodeNormList + 3 * n;
    // A pass stores samples only up to where it ends, but the gradient scan below reads on to
    // ShishMax. Without the reset it would see samples of the previous node.
    std::fill(over.begin(), over.end(), 0.0f);
    PLIV_Find_IminImax(xyz, dir, Opt, MinMax, MinMax_dist, MinMax_over, MinMax_over_dist, Means, under.data(),
                       over.data(), uvox.data(), ovox.data(), ShishMax, Opt->depth_in);
    // The node is a candidate when the inner dark point is farther away than the outer one, when
    // it is over 1 mm deep and no darker than the outer one, or when the outside is darker and the
    // inner minimum is still bright. Bright means above the midpoint of t2 and the inner maximum:
    // 60 for t2 = 20 and a maximum of 100.
    const bool A =
        MinMax_dist[0] > MinMax_over_dist[0] || (MinMax_dist[0] > 1 && MinMax[0] >= MinMax_over[0]) ||
        (MinMax_over[0] < MinMax[0] && MinMax[0] > static_cast<float>(Opt->t2 + (MinMax[1] - Opt->t2) * 0.5));
    bool B = true;
    // Growth is refused when something clearly brighter than the inside comes before the outer
    // dark point, for example 130 at 2 mm against an inner maximum of 100, with the outer minimum
    // at 6 mm. With an edge mask this test is replaced by the search below the node.
    if (!Opt->emask && MinMax_over[1] > 1.2 * MinMax[1] && MinMax_over_dist[0] > MinMax_over_dist[1]) B = false;
    if (Opt->emask) {
      bool edge_below = false;
      // An edge voxel within 3.5 mm inward, divided by the species scale, rules out growth; for
      // scale 8 that is 0.4375 mm. The voxel list ends at -1 or, when full, at ShishMax.
      for (int k = 0; k < ShishMax && uvox[k] >= 0 && k * Opt->trav_step < 3.5 / s; ++k)
        if (Opt->emask[uvox[k]] != 0.0f) {
          edge_below = true;
          break;
        }
      if (edge_below) {
        if (n == Opt->node_debug)
          std::fprintf(stderr, "%s: Node %d will not be allowed to grow, too close to an edge!\n", FuncName, n);
        continue;
      }
    }
    // A zero distance means that no sample beyond the node lowered the outer minimum, which leaves
    // no distance to grow by.
    if (!(A && B && MinMax_over_dist[0] != 0) || MinMax_over[0] > 1.2 * Means[0]) continue;
    // Either mean is NaN when its first sample is not above the threshold. The comparison is then
    // false, so the node is not frozen and still gets a proposal.
    if (Means[2] > Means[1]) {
      Opt->Stop[n] = -1.0f;
      if (n == Opt->node_debug) std::fprintf(stderr, "%s: Freezing node %d, cond4 = %d \n", FuncName, n, 0);
      continue;
    }
    const bool dbg = n == Opt->node_debug;
    int downind = 0, upind = 0;
    float Thick = 0.0f;
    std::fill(grad.begin(), grad.end(), 0.0f);
    // Looks for a dark band: downind follows the last fall before the first strong rise, and that
    // rise closes the band. With tm = 90 and 1 mm steps, samples 100 60 20 25 70 fall at k = 1 and
    // 2 and rise by 45 at k = 4, so Thick = 2 mm.
    for (int k = 1; k < ShishMax; ++k) {
      // The -1 terminator counts as no change, otherwise the end of the samples would look like a
      // fall.
      const float g = over[k] >= 0 ? over[k] - over[k - 1] : 0.0f;
      grad[k - 1] = g;
      const bool drop = g < Opt->tm / -3.0 || (over[k] < 0.5 * Opt->tm && g < 0);
      if (drop && upind == 0) {
        downind = k;
        if (dbg)
          std::fprintf(stderr, "%s: Crossing down limit (%f) gradient at node %d (%f)\n", FuncName, Opt->tm / 3.0, n,
                       g);
      }
      if (downind != 0 && upind == 0 && g > Opt->tm / 3.0) {
        Thick = static_cast<float>(k - downind) * Opt->trav_step;
        upind = k;
        if (dbg)
          std::fprintf(stderr, "%s: Crossing up limit (%f) gradient at node %d (%f): Thick = %f mm\n", FuncName,
                       Opt->tm / 3.0, n, g, Thick);
      }
    }
    const float e = static_cast<float>(downind) * Opt->trav_step, m = MinMax_over_dist[0];
    const float zalt = xyz[2] - SO->Center[2];
    if (dbg) print_node_profile(FuncName, n, xyz, over, grad, ShishMax, Thick);
    float tu;
    const char *why = nullptr;
    // For a fall at e = 2 mm and an outer minimum at m = 6 mm, a low node or a thin band gives 2
    // and a thick band higher up gives 6. Without a band the result is 4 for a low node and 6 for
    // a high one.
    if (Thick > 0 && zalt < 10) {
      tu = std::min(e, std::min(m, 4.0f));
      why = "%s: Node is in lower areas, growth slowed to gradient edge (or hard limit) at %f mm\n";
    } else if (Thick > 0 && Thick < 3) {
      tu = std::min(e, m);
      why = "%s: Node is in upper area, gradient is thin, slow growth to %fmm\n";
    } else if (Thick > 0) {
      tu = m;
      why = "%s: Node is in upper area, gradient is thick, allow growth of %fmm\n";
    } else {
      tu = zalt < 10 ? std::min(m, 4.0f) : m;
    }
    if (dbg && why != nullptr) std::fprintf(stderr, why, FuncName, tu);
    touchup[n] = tu;
    ++*N_troub;
    // The first edge voxel outward caps the growth at the step after it: at k = 2 with 1 mm steps,
    // a proposal of 5 mm becomes 3 mm.
    if (Opt->emask && touchup[n] > 0) {
      for (int k = 0; k < ShishMax && ovox[k] >= 0; ++k)
        if (Opt->emask[ovox[k]] != 0.0f) {
          if (touchup[n] > (k + 1) * Opt->trav_step) {
            touchup[n] = (k + 1) * Opt->trav_step;
            if (Opt->debug > 2 || n == Opt->node_debug)
              std::fprintf(stderr, "%s: Node %d will not be allowed to grow beyond edge on top of it at %fmm!\n",
                           FuncName, n, touchup[n]);
          }
          break;
        }
    }
  }
  return touchup;
}

int PLIV_Reposition_Touchup(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit) {
  static const char FuncName[] = "PLIV_Reposition_Touchup";
  int N_troub = 0;
  float *touchup = PLIV_Suggest_Touchup(SO, Opt, &N_troub);
  if (touchup == nullptr) {
    PLIV_SL_Err("Failed in PLIV_Suggest_Touchup");
    return 0;
  }
  if (N_troub == 0) {
    if (Opt->debug > 2) PLIV_S_Note("Nothing to do, no trouble nodes.");
    std::free(touchup);
    return 1;
  }
  if (Opt->debug > 2) std::fprintf(stderr, "%s: ********************* %d troubled nodes found\n", FuncName, N_troub);
  for (int n = 0; n < SO->N_Node; ++n) {
    const bool dbg = n == Opt->node_debug;
    if (dbg)
      std::fprintf(stderr, "%s: Opt->Stop[in] = %f, Touchup for node %d is %f\n", FuncName, Opt->Stop[n], n,
                   touchup[n]);
    if (Opt->Stop[n] < 0) {
      if (dbg) std::fprintf(stderr, "%s:\nNode %d has been frozen before, no cigar.\n", FuncName, n);
      continue;
    }
    float shift = touchup[n];
    if (SO->NodeList[3 * n + 2] - SO->Center[2] < 10 && SO->FN != nullptr) {
      if (dbg) std::fprintf(stderr, "%s: Node %d is in lower zone, shift = %f. Neighbors: [ ", FuncName, n, shift);
      // The mean is taken over the untouched proposals, so the order of the nodes does not matter.
      // A proposal of 4 with neighbours 0 2 0 0 0 gives 6 / 6 = 1 mm, and a node without a
      // proposal can be carried along by its neighbours. If the neighbours add nothing, the node
      // stays.
      float S = shift;
      const int nn = SO->FN->N_Neighb[n];
      for (int q = 0; q < nn; ++q) {
        const float t = touchup[SO->FN->FirstNeighb[n][q]];
        if (dbg) std::fprintf(stderr, "   (%f)", t);
        S += t;
      }
      if (S == shift) {
        if (dbg) std::fprintf(stderr, "\nonly one node wants to move in this hood. No sir, Shft = 0\n");
        shift = 0.0f;
      } else {
        shift = S / static_cast<float>(nn + 1);
        if (dbg) std::fprintf(stderr, "]. Smoothed to = %f\n", shift);
      }
    }
    if (shift != 0.0f) {
      const float moved = PLIV_MoveNodeAlongNormal(SO, n, shift, limit);
      if (Opt->debug > 2)
        std::fprintf(stderr, "%s: Acting on node %d, boosting by %f, original request of %fmm\n", FuncName, n, moved,
                     shift);
    }
  }
  std::free(touchup);
  return 1;
}

float *PLIV_Suggest_Touchup_Grad(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, int *N_troub) {
  static const char FuncName[] = "PLIV_Suggest_Touchup_Grad";
  (void)SO;
  (void)Opt;
  (void)N_troub;
  PLIV_SL_Warn("Don't call me, good for nothing, mesh density too low to work well ...\n");
  return nullptr;
}
