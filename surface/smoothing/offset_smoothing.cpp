/*
 * Averages node values over neighbourhoods limited by a distance, for a given number of passes.
 * The neighbour table is built once, flattened into two arrays and released before the first pass,
 * and the passes then alternate between a private buffer and the output array.
 * PLIV_Offset_Smooth_dset shares none of this and only warns.
 */
#include "surface/smoothing/offset_smoothing.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/log/plain_report.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/objects/neighbour_offsets.h"
#include "surface/smoothing/smoothing_inputs.h"
#include "surface/smoothing/smoothing_link.h"

float *PLIV_Offset_GeomSmooth(PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn, int d_order,
                              float *fout_final_user, float OffsetLim, PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = {"PLIV_Offset_GeomSmooth"};
  if (!PLIV_smoothing_inputs_ok(FuncName, SO, N_iter, vpn, fin_orig, fout_final_user)) return nullptr;
  // Stops before anything is allocated or the neighbour table is built.
  if (N_iter <= 0) return nullptr;
  const size_t N = static_cast<size_t>(SO->N_Node), nv = N * vpn;
  float *fout = fout_final_user;
  // Failure exits below free fout only if it was allocated here, which the comparison with
  // fout_final_user tells.
  if (fout == nullptr && (fout = static_cast<float *>(std::calloc(nv + 1, sizeof(float)))) == nullptr) {
    PLIV_SL_Crit("Failed to allocate for fout_final\n");
    return nullptr;
  }
  std::vector<float> fbuf;
  try {
    fbuf.assign(nv + 1, 0.0f);
  } catch (const std::bad_alloc &) {
    PLIV_SL_Crit("Failed to allocate for fbuf\n");
    if (fout != fout_final_user) std::free(fout);
    return nullptr;
  }
  PLIV_smooth_send(SO, cs, fin_orig, PLIV_NODE_XYZ, false, FuncName);
  PLIV_NEIGHB_OFFSET *OffS = PLIV_FormNeighbOffset(SO, nullptr, nullptr, OffsetLim, -1.0f);
  if (OffS == nullptr) {
    if (fout != fout_final_user) std::free(fout);
    return nullptr;
  }
  // The order is checked after the table exists, so this exit has to release the table as well as
  // the output array.
  if (d_order != PLIV_ROW_MAJOR) {
    if (d_order == PLIV_COLUMN_MAJOR)
      PLIV_SL_Err("Column Major not implemented");
    else
      PLIV_SL_Err("Bad Major, very bad.\n");
    PLIV_free_NeighbOffset(SO, OffS);
    if (fout != fout_final_user) std::free(fout);
    return nullptr;
  }
  // The table in flat arrays for the passes.
  std::vector<int> start(N + 1, 0), nb;
  // Running sums give node n the range start[n] to start[n + 1]. Counts of 2, 0 and 3 give 0, 2,
  // 2, 5, so the second node has an empty range.
  for (size_t n = 0; n < N; ++n) start[n + 1] = start[n] + OffS[n].N_Neighb;
  nb.reserve(static_cast<size_t>(start[N]));
  for (size_t n = 0; n < N; ++n) nb.insert(nb.end(), OffS[n].Neighb, OffS[n].Neighb + OffS[n].N_Neighb);
  // From here on the passes use only start and nb.
  OffS = PLIV_free_NeighbOffset(SO, OffS);

  const float *in = fin_orig;
  for (int p = 0; p < N_iter; ++p) {
    // Even passes write fbuf and odd ones fout, so an even N_iter ends in fout. Reading from in
    // and writing elsewhere keeps the averages independent of node order.
    float *out = p % 2 == 0 ? fbuf.data() : fout;
    struct timeval tt;
    PLIV_etime(&tt, 0);
    for (size_t n = 0; n < N; ++n) {
      const int *m = nb.data() + start[n];
      const int cnt = start[n + 1] - start[n];
      for (int j = 0; j < vpn; ++j) {
        // The sum starts with the node's own value, hence the cnt + 1 below. A value of 5 with
        // neighbours 1 and 6 becomes 12 / 3 = 4; a node without neighbours keeps its value.
        float s = in[n * vpn + j];
        for (int q = 0; q < cnt; ++q) s += in[static_cast<size_t>(m[q]) * vpn + j];
        out[n * vpn + j] = s / static_cast<float>(cnt + 1);
      }
    }
    // The time is taken before the send, so it covers the averaging alone.
    std::fprintf(stderr, "%s: Smoothing at dist %f took %f seconds for %d nodes.\n", FuncName, OffsetLim,
                 PLIV_etime(&tt, 1), SO->N_Node);
    PLIV_smooth_send(SO, cs, out, PLIV_NODE_XYZ, false, FuncName);
    in = out;
  }
  return fout;
}

// Returns null without reading dset, so callers have to treat the result as a failure.
float *PLIV_Offset_Smooth_dset(PLIV_SurfaceObject *SO, float FWHM, float OffsetLim, int N_iter, void *dset) {
  static const char FuncName[] = {"PLIV_Offset_Smooth_dset"};
  (void)SO;
  (void)FWHM;
  (void)OffsetLim;
  (void)N_iter;
  (void)dset;
  PLR_Warn("Niter is not treated properly");
  PLR_Warn("No useful weighting in place");
  PLR_Warn("Useless and obsolete. DO NOT USE");
  return nullptr;
}
