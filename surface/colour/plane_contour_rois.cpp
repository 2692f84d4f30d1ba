/*
 * Adapts a contour request to the general column-to-ROI builder: it supplies points 0..n-1 when no
 * node list is given and passes along the registered objects.
 */
#include "surface/colour/plane_contour_rois.h"

#include <vector>

#include "surface/colour/roi_table_columns.h"
#include "surface/objects/object_registry.h"

PLIV_DrawnROI **PLIV_ColumnsToContourROIs(int n, const int *nodes, const int *values, PLIV_COLOR_MAP *cm, int direct,
                                          const char *label, const char *parent_id, int *N_out) {
  // Lives at function scope because nodes may point into it until the builder call has returned.
  std::vector<int> all;
  if (nodes == nullptr && n > 0) {
    all.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
    nodes = all.data();
  }
  int *np = nullptr;
  PLIV_DO *dov = PLIV_object_registry().common(&np);
  int N_dov = np ? *np : 0;
  int N = 0;
  PLIV_DrawnROI **rois =
      PLIV_MultiColumnsToDrawnROI(n, nodes, 2, values, values ? 2 : -1, nullptr, -1, nullptr, -1, nullptr, -1, cm, 1,
                                  label, parent_id, &N, true, direct, dov, N_dov);
  if (N_out) *N_out = rois ? N : 0;
  return rois;
}
