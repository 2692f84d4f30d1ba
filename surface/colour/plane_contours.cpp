/*
 * Rebuilds the contours of a colour plane from one integer per data point. The integers are
 * colour-map rows handed in by a colouring, label keys, or the intensity column of the dataset;
 * the box variant passes a bare list of points instead. Both entry points test their input first,
 * then drop the old contours, then ask the drawn-ROI hook for new ones, so a refusal leaves the
 * plane as it was.
 */
#include "surface/colour/plane_contours.h"

#include <cstdlib>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

// Overwrites Contours without freeing it, so callers run PLIV_KillOverlayContours first. With n of
// 0 or less, or a null result from the hook, the plane ends with no contours and a count of 0.
void build(PLIV_OVERLAYS *cp, int n, const int *nodes, const int *values, int direct) {
  cp->Contours = nullptr;
  cp->N_Contours = 0;
  if (n <= 0) return;
  PLIV_COLOR_MAP *cm = cp->cmapname ? PLIV_FindNamedColMap(cp->cmapname) : nullptr;
  int N = 0;
  cp->Contours = PLIV_colour_upcalls().columns_to_drawn_rois(n, nodes, values, cm, direct, cp->Label,
                                                      PLIV_sdset_idmdom(cp->dset_link), &N);
  cp->N_Contours = cp->Contours ? N : 0;
}

// Column icol of the dataset as ints (rows 0..vec_len-1), empty when absent.
std::vector<int> int_column(PLIV_DSET *dset, int icol) {
  std::vector<int> v;
  if (dset->dnel == nullptr || icol < 0 || icol >= dset->dnel->vec_num) return v;
  float *d = PLIV_DsetCol2Float(dset, icol, 0);
  if (d == nullptr) return v;
  v.resize(static_cast<size_t>(dset->dnel->vec_len));
  // The cast drops the fraction: 2.9 becomes 2 and -0.5 becomes 0.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(d[i]);
  std::free(d);
  return v;
}

}  // namespace

bool PLIV_ContourateDsetOverlay(PLIV_OVERLAYS *cp, PLIV_COLOR_SCALED_VECT *SV) {
  static const char FuncName[] = {"PLIV_ContourateDsetOverlay"};
  ENTRY(FuncName);
  if (cp == nullptr || cp->dset_link == nullptr) RETURN(false);
  PLIV_DSET *dset = cp->dset_link;
  if (SV != nullptr) {
    // Tested before the old contours are dropped, so that returning false leaves them in place.
    if (SV->VCont == nullptr || SV->N_VCont == 0) RETURN(false);
    PLIV_KillOverlayContours(cp);
    int n = cp->N_NodeDef;
    if (SV->N_VCont != cp->N_NodeDef) {
      PLIV_S_Warn("I expected N_VCont and N_NodeDef to match!\nBad things might happen.");
      // Only entries that both hold: VCont is zero past N_VCont, and those
      // zeros would outline uncoloured nodes as map row 0.
      if (SV->N_VCont < n) n = SV->N_VCont;
    }
    build(cp, n, cp->NodeDef, SV->VCont, 1);
    RETURN(true);
  }
  const int find = cp->OptScl ? cp->OptScl->find : 0;
  if (PLIV_is_Label_dset(dset, nullptr) || PLIV_is_Label_dset_col(dset, find)) {
    if (cp->Contours != nullptr) {
      const char *label = NI_get_attribute(dset->ngr, "label");
      PLIV_S_Note("Wiping out existing contours for label dset %s\n", label ? label : "(null)");
    }
    PLIV_KillOverlayContours(cp);
    const std::vector<int> keys = int_column(dset, find);
    const int *nodes = PLIV_GetNodeDef(dset);
    // The 0 marks the values as label keys to be looked up in the map, where the other calls pass
    // 1 for values used directly as rows.
    if (!keys.empty()) build(cp, static_cast<int>(keys.size()), nodes, keys.data(), 0);
    RETURN(true);
  }
  PLIV_KillOverlayContours(cp);
  const std::vector<int> vals = int_column(dset, find);
  if (cp->NodeDef != nullptr && !vals.empty()) {
    // Point i takes node NodeDef[i] and value vals[i], so the shorter of the two bounds the loop:
    // 100 nodes and 80 values outline 80 points.
    const int n = cp->N_NodeDef < static_cast<int>(vals.size()) ? cp->N_NodeDef : static_cast<int>(vals.size());
    build(cp, n, cp->NodeDef, vals.data(), 1);
  }
  RETURN(true);
}

bool PLIV_ContourateDsetOverlay_Box(int n, const int *rows, PLIV_OVERLAYS *cp) {
  ENTRY("PLIV_ContourateDsetOverlay_Box");
  if (cp == nullptr || cp->dset_link == nullptr || !cp->BoxOutlineRecompute) RETURN(false);
  PLIV_KillOverlayContours(cp);
  if (n > 0 && rows != nullptr) {
    int N = 0;
    cp->Contours = PLIV_colour_upcalls().columns_to_drawn_rois(n, rows, nullptr, nullptr, 1, cp->Label,
                                                        PLIV_sdset_idmdom(cp->dset_link), &N);
    cp->N_Contours = cp->Contours ? N : 0;
    // Null values make a single ROI of all the points, so clearing the first one's fill colour
    // covers the whole outline.
    if (cp->N_Contours > 0 && cp->Contours[0] != nullptr)
      for (float &c : cp->Contours[0]->FillColor) c = 0.0f;
  }
  RETURN(true);
}
