// Statistics of the threshold column.
#include "viewer/colour_panel/threshold_pvalues.h"

#include <cmath>

#include "dataset/statistics.h"
#include "numeric/stat_convert.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/volume_dataset_headers.h"
#include "surface/log/report.h"
#include "viewer/objects/object_accessors.h"

bool PLIV_ThrColumnStat(PLIV_DSET *dset, int tind, int *code, float par[3]) {
  if (dset == nullptr || dset->dnel == nullptr || tind < 0 || tind >= dset->dnel->vec_num) return false;
  int c = 0;
  float p[3] = {-1, -1, -1};
  if (!PLIV_GetDsetColStatAttr(dset, tind, &c, p)) return false;
  if (c < 2 || c > 10) return false;
  if (code) *code = c;
  if (par) par[0] = p[0], par[1] = p[1], par[2] = p[2];
  return true;
}

bool PLIV_PvalToThreshold(PLIV_DSET *dset, int tind, double p, double *thr, const char **why) {
  const char *dummy = nullptr;
  if (why == nullptr) why = &dummy;
  int code = 0;
  float par[3];
  if (!PLIV_ThrColumnStat(dset, tind, &code, par)) {
    *why = "the threshold column carries no known statistic";
    return false;
  }
  if (!(p > 0 && p <= 1)) {
    *why = "a p-value must lie in ]0, 1]";
    return false;
  }
  const double t = THD_pval_to_stat(static_cast<float>(p), code, par);
  if (!std::isfinite(t)) {
    *why = "the statistic's parameters give no threshold for this p-value";
    return false;
  }
  if (thr) *thr = t;
  return true;
}

void PLIV_ThresholdStats(PLIV_DSET *dset, int tind, float T, float stats[2]) {
  stats[0] = stats[1] = -1.0f;
  int code = 0;
  float par[3];
  if (!PLIV_ThrColumnStat(dset, tind, &code, par)) return;
  stats[0] = THD_stat_to_pval(T, code, par);
  if (stats[0] >= 0) {
    const float z = PLIV_fdrcurve_zval(dset, tind, T);
    if (z > 0) stats[1] = static_cast<float>(2.0 * normal_upper_p(z));
  }
}

bool PLIV_PlanePvalToThreshold(void *ado, double p, double *thr, const char *FuncName) {
  PLIV_OVERLAYS *plane = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (plane == nullptr || plane->dset_link == nullptr || plane->OptScl == nullptr) {
    PLIV_SL_Err("NULL SurfCont or other things");
    return false;
  }
  const char *why = nullptr;
  if (!PLIV_PvalToThreshold(plane->dset_link, plane->OptScl->tind, p, thr, &why)) {
    const char *name = plane->dset_link->ngr ? NI_get_attribute(plane->dset_link->ngr, "filename") : nullptr;
    PLIV_SLP_Err("No threshold for p = %g on column %d of %s: %s; the threshold is kept", p, plane->OptScl->tind,
                 name ? name : (plane->Name ? plane->Name : "the dataset"), why);
    return false;
  }
  plane->OptScl->ThreshStats[0] = static_cast<float>(p);
  return true;
}
