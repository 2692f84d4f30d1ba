#include "viewer/colour/colour_plane_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "runtime/trace.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/objects/surface_bound_objects.h"

PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleColorPlaneList(void *ado) {
  static const char FuncName[] = {"PLIV_AssembleColorPlaneList"};
  ENTRY("PLIV_AssembleColorPlaneList");
  DList *list = PLIV_OverlaysToOrderedList(ado, 0);
  PLIV_ASSEMBLE_LIST_STRUCT *out = PLIV_CreateAssembleListStruct();
  if (out == nullptr) {
    PLR_Err("Failed to allocate for the plane list");
    dlist_destroy(list);
    std::free(list);
    RETURN(nullptr);
  }
  const int n = list->size;
  out->N_Entries = 0;
  if (n > 0) {
    out->Entries = static_cast<char **>(std::calloc(n, sizeof(char *)));
    out->Objects = static_cast<void **>(std::calloc(n, sizeof(void *)));
  }
  bool ok = n == 0 || (out->Entries != nullptr && out->Objects != nullptr);
  // Departs from listing every plane by its label: planes of one label
  // (datasets of one file name from two folders) are listed by their names,
  // which tell them apart; listed alike, nobody could tell which was which.
  std::map<std::string, int> uses;
  for (DListElmt *el = list->head; el != nullptr; el = el->next) {
    const PLIV_OVERLAYS *plane = static_cast<PLIV_OVERLAY_LIST_DATUM *>(el->data)->Overlay;
    ++uses[plane->Label != nullptr ? plane->Label : "NULL"];
  }
  for (DListElmt *el = list->head; ok && el != nullptr; el = el->next) {
    auto *datum = static_cast<PLIV_OVERLAY_LIST_DATUM *>(el->data);
    PLIV_OVERLAYS *plane = datum->Overlay;
    const char *label = plane->Label != nullptr ? plane->Label : "NULL";
    if (uses[label] > 1 && plane->Name != nullptr) label = plane->Name;
    const size_t len = std::strlen(label) + 10;
    char *text = static_cast<char *>(std::malloc(len));
    if (text == nullptr) {
      ok = false;
      break;
    }
    std::snprintf(text, len, "%s:%s", plane->isBackGrnd ? "bk" : "fg", label);
    out->Entries[out->N_Entries] = text;
    out->Objects[out->N_Entries] = plane;
    ++out->N_Entries;
  }
  dlist_destroy(list);
  std::free(list);
  if (!ok) {
    PLR_Err("Failed to allocate for the plane list");
    RETURN(PLIV_FreeAssembleListStruct(out));
  }
  RETURN(out);
}

PLIV_DrawnROI *PLIV_is_NamedColPlane_ForROI(const char *Name) {
  ENTRY("PLIV_is_NamedColPlane_ForROI");
  if (Name == nullptr) RETURN(nullptr);
  for (int i = 0; PLIVg_DOv != nullptr && i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != ROIdO_type || PLIVg_DOv[i].OP == nullptr) continue;
    auto *roi = static_cast<PLIV_DrawnROI *>(PLIVg_DOv[i].OP);
    if (roi->ColPlaneName != nullptr && std::strcmp(roi->ColPlaneName, Name) == 0) RETURN(roi);
  }
  RETURN(nullptr);
}

bool PLIV_FlushPlaneNotInUse(const char *Name, void *ado, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_FlushPlaneNotInUse"};
  ENTRY("PLIV_FlushPlaneNotInUse");
  if (Name == nullptr) RETURN(true);
  for (int i = 0; dov != nullptr && i < N_dov; ++i) {
    if (dov[i].ObjectType != ROIdO_type || dov[i].OP == nullptr) continue;
    const auto *roi = static_cast<const PLIV_DrawnROI *>(dov[i].OP);
    if (roi->ColPlaneName == nullptr || std::strcmp(roi->ColPlaneName, Name) != 0) continue;
    if (PLIV_isdROIrelated(roi, ado)) RETURN(true);  // still in use
  }
  int index = -1;
  PLIV_OVERLAYS *plane = PLIV_Fetch_OverlayPointer(ado, Name, &index);
  if (plane == nullptr) {
    PLIV_SLP_Warn("No Overlay Plane Found!");
    RETURN(true);
  }
  plane->N_NodeDef = 0;
  RETURN(true);
}
