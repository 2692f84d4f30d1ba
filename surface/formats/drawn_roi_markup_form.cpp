#include "surface/formats/drawn_roi_markup_form.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "markup/ni_rowtype.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/log/report.h"
#include "surface/objects/roi_fill.h"
#include "surface/upcalls.h"

namespace {

char *copy_text(const char *s) { return s ? strdup(s) : nullptr; }

void replace_text(char **dst, const char *s) {
  free(*dst);
  *dst = copy_text(s);
}

}  // namespace

int PLIV_ZARL_ROI_DatumCode(void) {
  int code = NI_rowtype_name_to_code("PLIV_ZARL_ROI_DATUM");
  if (code < 0) code = NI_rowtype_define("PLIV_ZARL_ROI_DATUM", "int,int,int,int[#3]");
  return code;
}

const char *PLIV_ROI_SideName(int side) {
  switch (side) {
    case -1: return "side_error";
    case 0: return "no_side";
    case 1: return "LR";
    case 2: return "L";
    case 3: return "R";
    default: return "side_error";
  }
}

int PLIV_ROI_SideCode(const char *name) {
  if (name == nullptr) return 0;
  static const char *const names[] = {"side_error", "no_side", "LR", "L", "R"};
  for (int i = 0; i < 5; ++i)
    if (strcmp(name, names[i]) == 0) return i - 1;
  return 0;
}

PLIV_ZARL_DRAWN_ROI *PLIV_DrawnROI_to_ZARLDrawnROI(const PLIV_DrawnROI *roi) {
  if (roi == nullptr) return nullptr;
  auto *z = static_cast<PLIV_ZARL_DRAWN_ROI *>(calloc(1, sizeof(PLIV_ZARL_DRAWN_ROI)));
  if (z == nullptr) return nullptr;
  z->Type = roi->Type;
  z->idcode_str = copy_text(roi->idcode_str);
  z->Parent_idcode_str = copy_text(roi->Parent_idcode_str);
  z->Parent_side = roi->Parent_side;
  z->Label = copy_text(roi->Label);
  z->ColPlaneName = copy_text(roi->ColPlaneName);
  memcpy(z->FillColor, roi->FillColor, sizeof z->FillColor);
  memcpy(z->EdgeColor, roi->EdgeColor, sizeof z->EdgeColor);
  z->EdgeThickness = roi->EdgeThickness;
  z->iLabel = roi->iLabel;
  const int n = roi->ROIstrokelist ? roi->ROIstrokelist->size : 0;
  if (n > 0) {
    z->ROI_datum = static_cast<PLIV_ZARL_ROI_DATUM *>(calloc(n, sizeof(PLIV_ZARL_ROI_DATUM)));
    if (z->ROI_datum == nullptr) {
      PLIV_Free_ZARLDrawnROI(z);
      return nullptr;
    }
  }
  z->N_ROI_datum = n;
  int i = 0;
  for (DListElmt *el = roi->ROIstrokelist ? roi->ROIstrokelist->head : nullptr; el && i < n; el = el->next, ++i) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
    PLIV_ZARL_ROI_DATUM &r = z->ROI_datum[i];
    r.action = d->action;
    r.Type = d->Type;
    r.N_n = (d->nPath != nullptr && d->N_n > 0) ? d->N_n : 0;
    if (r.N_n > 0) {
      r.nPath = static_cast<int *>(malloc(sizeof(int) * r.N_n));
      if (r.nPath == nullptr) {
        PLIV_Free_ZARLDrawnROI(z);
        return nullptr;
      }
      memcpy(r.nPath, d->nPath, sizeof(int) * r.N_n);
    }
  }
  return z;
}

PLIV_DrawnROI *PLIV_ZARLDrawnROI_to_DrawnROI(PLIV_ZARL_DRAWN_ROI *z, bool ForDisplay, PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_ZARLDrawnROI_to_DrawnROI"};
  if (z == nullptr || z->Parent_idcode_str == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(z->Parent_idcode_str, 1, z->Type, z->Label, z->iLabel);
  if (roi == nullptr) return nullptr;
  if (z->idcode_str) replace_text(&roi->idcode_str, z->idcode_str);
  if (z->ColPlaneName) replace_text(&roi->ColPlaneName, z->ColPlaneName);
  roi->Parent_side = z->Parent_side;
  memcpy(roi->FillColor, z->FillColor, sizeof roi->FillColor);
  memcpy(roi->EdgeColor, z->EdgeColor, sizeof roi->EdgeColor);
  roi->EdgeThickness = z->EdgeThickness;
  for (int i = 0; i < z->N_ROI_datum; ++i) {
    PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
    if (d == nullptr) {
      PLIV_SL_Crit("Failed to allocate");
      PLIV_freeDrawnROI(roi);
      return nullptr;
    }
    PLIV_ZARL_ROI_DATUM &r = z->ROI_datum[i];
    d->action = r.action;
    d->Type = r.Type;
    d->N_n = r.nPath ? r.N_n : 0;
    d->nPath = r.nPath;
    r.nPath = nullptr;
    r.N_n = 0;
    dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
  }
  if (ForDisplay) {
    const PLIV_SurfaceObject *SO = (PLIV_loading_upcalls().registry.find_surface && dov)
                                       ? PLIV_loading_upcalls().registry.find_surface(dov, N_dov, roi->Parent_idcode_str)
                                       : nullptr;
    if (SO == nullptr) {
      PLIV_SLP_Err("No surface found");
      PLIV_freeDrawnROI(roi);
      return nullptr;
    }
    std::vector<int> all;
    for (DListElmt *el = roi->ROIstrokelist->head; el; el = el->next) {
      const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
      for (int k = 0; k < d->N_n; ++k) {
        if (d->nPath[k] < 0 || d->nPath[k] >= SO->N_Node) {
          PLIV_SLP_Err("Nodes in ROI negative, or >= SO->N_Node");
          PLIV_freeDrawnROI(roi);
          return nullptr;
        }
        all.push_back(d->nPath[k]);
      }
    }
    if (!all.empty()) roi->CE = PLIV_DrawnROI_Contour(SO, all.data(), static_cast<int>(all.size()), &roi->N_CE);
  }
  return roi;
}

void PLIV_Free_ZARLDrawnROI(PLIV_ZARL_DRAWN_ROI *z) {
  if (z == nullptr) return;
  free(z->idcode_str);
  free(z->Parent_idcode_str);
  free(z->Label);
  free(z->ColPlaneName);
  if (z->ROI_datum)
    for (int i = 0; i < z->N_ROI_datum; ++i) free(z->ROI_datum[i].nPath);
  free(z->ROI_datum);
  free(z);
}
