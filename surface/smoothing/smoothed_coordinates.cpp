/*
 * Swaps in the new coordinate list first, because the normals, areas and bounds computed after it
 * are read from SO.
 */
#include "surface/smoothing/smoothed_coordinates.h"

#include <algorithm>
#include <cstdlib>

#include "surface/log/plain_report.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_normals.h"

void PLIV_SO_install_smoothed_coords(PLIV_SurfaceObject *SO, float *coords, const char *routine) {
  const char *FuncName = routine;
  if (SO == nullptr || coords == nullptr) return;
  // The old list is freed before the new one is installed, so coords must be a separate allocation
  // and not the current NodeList.
  std::free(SO->NodeList);
  SO->NodeList = coords;
  SO->glar_NodeList = coords;  // the view would otherwise point at freed memory
  PLIV_SO_recompute_normals(SO);
  std::free(SO->PolyArea);
  // Cleared so that no pointer to the freed areas remains if the recomputation fails.
  SO->PolyArea = nullptr;
  if (!PLIV_Mensoral_eng(SO, "PolyArea", nullptr, 0, PLIV_Mensoral_dset_list()))
    PLR_Err("Failed to recompute poly areas");
  const int dim = std::min(SO->NodeDim, 3);
  for (int k = 0; k < dim && SO->N_Node > 0; ++k) {
    // Node 0 seeds both bounds; a surface without nodes skips the loop and keeps its former bounds
    // and centre.
    float mx = SO->NodeList[k], mn = SO->NodeList[k], s = 0.0f;
    for (int n = 0; n < SO->N_Node; ++n) {
      const float v = SO->NodeList[static_cast<size_t>(n) * SO->NodeDim + k];
      mx = std::max(mx, v);
      mn = std::min(mn, v);
      s += v;
    }
    SO->MaxDims[k] = mx;
    SO->MinDims[k] = mn;
    SO->Center[k] = s / static_cast<float>(SO->N_Node);
  }
  SO->aMinDims = std::min({SO->MinDims[0], SO->MinDims[1], SO->MinDims[2]});
  SO->aMaxDims = std::max({SO->MaxDims[0], SO->MaxDims[1], SO->MaxDims[2]});
}
