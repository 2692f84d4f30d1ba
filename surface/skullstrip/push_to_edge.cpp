/*
 * Works in two passes over the nodes of a surface. The first samples along each node's normal,
 * inward and outward, and records a distance in mm when the mask shows no edge close below and an
 * acceptable run of outer samples leads to a marked one. The second pass reads those distances,
 * optionally averages them over direct neighbours, and shifts the nodes. All proposals are
 * therefore made before the first node moves.
 */
#include "surface/skullstrip/push_to_edge.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/skullstrip/brain_touchups.h"
#include "surface/skullstrip/normal_intensity_extremes.h"

float *PLIV_Suggest_Touchup_PushEdge(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, int *N_troub) {
  static const char FuncName[] = "PLIV_Suggest_Touchup_PushEdge";
  if (Opt == nullptr || Opt->emask == nullptr) {
    PLIV_SL_Err("No emask!!!\n");
    return nullptr;
  }
  if (SO == nullptr || SO->NodeNormList == nullptr || Opt->fvec == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  // At least one element is requested, since calloc may return null for size zero and a surface
  // without nodes would then look like a failed allocation. The zero fill means "no proposal".
  auto *touchup =
      static_cast<float *>(std::calloc(static_cast<size_t>(SO->N_Node > 0 ? SO->N_Node : 1), sizeof(float)));
  if (touchup == nullptr) {
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  const int ShishMax = PLIV_ShishMax(Opt);
  const size_t room = static_cast<size_t>(ShishMax) + 1;
  std::vector<float> under(room, -1.0f), over(room, -1.0f);
  std::vector<int> uvox(room, -1), ovox(room, -1);
  const double s = PLIV_SkullStripSpeciesScale(Opt->species);  // not brainorm_species_scale: 0 until initialised
  float MinMax[2], MinMax_dist[2], MinMax_over[2], MinMax_over_dist[2], Means[3];
  int count = 0;
  for (int n = 0; n < SO->N_Node; ++n) {
    PLIV_Find_IminImax(SO->NodeList + 3 * n, SO->NodeNormList + 3 * n, Opt, MinMax, MinMax_dist, MinMax_over,
                       MinMax_over_dist, Means, under.data(), over.data(), uvox.data(), ovox.data(), ShishMax,
                       Opt->depth_in);
    float eb = -1.0f;
    for (int k = 0; k < ShishMax && uvox[k] >= 0 && eb < 0; ++k) {
      if (n == Opt->node_debug)
        std::fprintf(stderr, "%s: Node %d \nUnder:Opt->emask[%d]=%f\nOver:Opt->emask[%d]=%f\n", FuncName, n, uvox[k],
                     Opt->emask[uvox[k]], ovox[k], ovox[k] >= 0 ? Opt->emask[ovox[k]] : 0.0f);
      if (Opt->emask[uvox[k]] != 0.0f) eb = static_cast<float>(k) * Opt->trav_step;
    }
    if (n == Opt->node_debug)
      std::fprintf(stderr, "%s: Node %d has an edge below it at %fmm (-1.0 means no edge in sight)!\n", FuncName, n,
                   eb);
    // An edge found from 0 to 1/s mm below leaves the node alone; -1 (none found) goes on to the
    // outward search.
    if (eb >= 0 && eb <= 1.0 / s) continue;
    // The sample tests below read samples 0, 1 and 3 on each side: a shorter
    // shish leaves the node alone.
    if (ShishMax < 4 || ovox[0] < 0) continue;
    // The factor is 1.1 / 3, so U is 1.1 times the mean of three inner samples: 100, 110 and 90
    // give 110.
    const double U = 0.36666667 * static_cast<double>(under[0] + under[1] + under[3]);
    if (!((over[0] > Opt->t2 || over[1] > Opt->t2) && over[0] < 0.9 * Opt->t98 && over[0] <= U)) continue;
    for (int k = 2; k < ShishMax && ovox[k - 1] >= 0; ++k) {
      // Sample k - 1 is under test: one dark sample does not end the walk, three in a row do.
      // Brightness is checked before the mask, so a mark on a sample that is too bright is not
      // accepted.
      if ((over[k - 1] <= Opt->t2 && over[k - 2] <= Opt->t2 && over[k] <= Opt->t2) || over[k - 1] >= 0.9 * Opt->t98 ||
          over[k - 1] > U)
        break;
      if (Opt->emask[ovox[k - 1]] != 0.0f) {
        touchup[n] = static_cast<float>(k) * Opt->trav_step;
        break;
      }
    }
    if (touchup[n] != 0.0f) {
      ++count;
      if (n == Opt->node_debug)
        std::fprintf(stderr, "%s: Node %d will be pushed to edge by a proposed %fmm!\n", FuncName, n, touchup[n]);
    }
  }
  *N_troub = count;
  return touchup;
}

int PLIV_PushToEdge(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit, PLIV_COMM_STRUCT *,
                    int aggressive) {
  static const char FuncName[] = "PLIV_PushToEdge";
  int count = 0;
  float *touchup = PLIV_Suggest_Touchup_PushEdge(SO, Opt, &count);
  // Opt can still be null here; past this return SO and Opt are both non-null, because the
  // proposal step returns null otherwise.
  if (touchup == nullptr || count == 0) {
    if (Opt != nullptr && Opt->debug > 2) PLIV_S_Note("Nothing to do, no trouble nodes.");
    std::free(touchup);
    return 0;
  }
  if (Opt->debug > 2) std::fprintf(stderr, "%s: ********************* %d troubled nodes found\n", FuncName, count);
  for (int n = 0; n < SO->N_Node; ++n) {
    const bool dbg = n == Opt->node_debug;
    if (Opt->debug > 2 || dbg)
      std::fprintf(stderr, "%s: Opt->Stop[in] = %f, Touchup for node %d is %f\n", FuncName,
                   Opt->Stop ? Opt->Stop[n] : 0.0f, n, touchup[n]);
    float shift = touchup[n];
    if (!aggressive && SO->FN != nullptr) {
      if (dbg) std::fprintf(stderr, "%s: Node %d is in lower zone, shift = %f. Neighbors: [ ", FuncName, n, shift);
      const int nn = SO->FN->N_Neighb[n];
      float S = shift;
      for (int q = 0; q < nn; ++q) {
        const float t = touchup[SO->FN->FirstNeighb[n][q]];
        if (dbg) std::fprintf(stderr, "   (%f)", t);
        S += t;
      }
      // S includes the node's own shift, hence the divisor nn + 1. With six neighbours and a shift
      // of 2 mm, S must reach 15.6; S = 21 gives 3 mm. A node without a proposal has a bound of 0
      // and takes the neighbourhood mean.
      if (S >= nn * 1.3 * shift) {
        shift = S / static_cast<float>(nn + 1);
        if (dbg) std::fprintf(stderr, "]. Smoothed to = %f\n", shift);
      } else {
        shift = 0.0f;
        if (dbg) std::fprintf(stderr, "\nonly few nodes wants to move in this hood. No sir, Shft = 0\n");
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
  return count;
}
