// Statistics of the threshold column.
#include "viewer/colour_panel/threshold_pvalues.h"

#include <cmath>

#include "dataset/statistics.h"
#include "numeric/stat_convert.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/volume_dataset_headers.h"
#include "surface/log/report.h"
#include "viewer/objects/object_accessors.h"

namespace {

// The statistic attributes of column tind; false when they cannot be read
// (a negative index names no threshold column here).
bool column_stat(PLIV_DSET *dset, int tind, int *code, float par[3]) {
  if (dset == nullptr || tind < 0) return false;
  return PLIV_GetDsetColStatAttr(dset, tind, code, par) != 0;
}

}  // namespace

bool PLIV_PvalToThreshold(PLIV_DSET *dset, int tind, double p, double *thr, int *code_out) {
  int code = 0;
  float par[3] = {-1, -1, -1};
  // Both outputs are preset, so each early return leaves a threshold of 0. The code then tells the
  // failures apart: -1 means that the attributes could not be read, 0 that the column has no
  // statistic.
  if (thr) *thr = 0;
  if (code_out) *code_out = -1;
  if (!column_stat(dset, tind, &code, par)) return false;
  if (code_out) *code_out = code;
  if (code == 0) return false;
  const double t = THD_pval_to_stat(static_cast<float>(p), code, par);
  if (thr) *thr = t;
  // A NaN has already been stored in thr by now, so callers must go by the return value.
  return !std::isnan(t);
}

void PLIV_ThresholdStats(PLIV_DSET *dset, int tind, float T, float stats[2]) {
  int code = 0;
  float par[3] = {-1, -1, -1};
  if (!column_stat(dset, tind, &code, par)) return;
  if (code == 0) {
    stats[0] = stats[1] = -1.0f;
    return;
  }
  stats[0] = THD_stat_to_pval(T, code, par);
  if (stats[0] >= 0) {
    const float z = PLIV_fdrcurve_zval(dset, tind, T);
    // The q-value is the two-sided normal tail of z: z = 1.96 gives about 0.05. For z of 0 or less
    // stats[1] keeps its content.
    if (z > 0) stats[1] = static_cast<float>(2.0 * normal_upper_p(z));
  }
}

bool PLIV_PlanePvalToThreshold(void *ado, double p, double *thr, const char *FuncName) {
  if (thr) *thr = 0;
  PLIV_OVERLAYS *plane = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (plane == nullptr || plane->dset_link == nullptr || plane->OptScl == nullptr) {
    PLIV_SL_Err("NULL SurfCont or other things");
    return false;
  }
  int code = -1;
  const bool ok = PLIV_PvalToThreshold(plane->dset_link, plane->OptScl->tind, p, thr, &code);
  // This test comes before the one on ok, which is false here too: only a column without a
  // statistic resets the stored statistics, while other failures leave them alone.
  if (code == 0) {
    plane->OptScl->ThreshStats[0] = plane->OptScl->ThreshStats[1] = -1.0f;
    return false;
  }
  if (!ok) return false;
  plane->OptScl->ThreshStats[0] = static_cast<float>(p);
  return true;
}
