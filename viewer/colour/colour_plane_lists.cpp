/*
 * Names, lists and empties the colour planes of an object. The list builder takes the planes in
 * stacking order and labels each through PLIV_PlaneShownLabel; its Entries and Objects arrays run
 * in parallel. The ROI functions match planes to drawn ROIs by exact name, one searching the
 * global object list and the other the list it is given.
 */
#include "viewer/colour/colour_plane_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/trace.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/surface_bound_objects.h"

namespace {

const char *label_of(const PLIV_OVERLAYS *plane) { return plane->Label != nullptr ? plane->Label : "NULL"; }

// The last k parts of path (split at '/'), the whole path when it has no more.
std::string path_end(const std::string &path, int k) {
  // The position moves left one slash per round. For "a/b/c", k = 1 stops at position 3 and gives
  // "c", k = 2 stops at position 1 and gives "b/c", and k = 3 finds no further slash and gives the
  // whole path.
  size_t at = path.size();
  for (int i = 0; i < k; ++i) {
    // A slash at position 0 must end the search: at - 1 would wrap to the largest size_t and rfind
    // would start again from the end.
    const size_t slash = at == 0 ? std::string::npos : path.rfind('/', at - 1);
    if (slash == std::string::npos) return path;
    at = slash;
  }
  return path.substr(at + 1);
}

}  // namespace

std::string PLIV_PlaneShownLabel(void *ado, const PLIV_OVERLAYS *plane) {
  if (plane == nullptr) return "NULL";
  const std::string label = label_of(plane);
  std::vector<const PLIV_OVERLAYS *> alike;
  int N = 0;
  PLIV_OVERLAYS **planes = ado != nullptr ? PLIV_ADO_Overlays(ado, &N) : nullptr;
  // Labels are compared as text after label_of, so two planes without a Label also count as alike.
  for (int i = 0; planes != nullptr && i < N; ++i)
    if (planes[i] != nullptr && planes[i] != plane && label == label_of(planes[i])) alike.push_back(planes[i]);
  if (alike.empty() || plane->Name == nullptr) return label;
  // Departs from listing every plane by its label: planes of one label
  // (datasets of one file name from two folders) are named by as much of
  // their paths' ends as tells them apart; named alike, nobody could tell
  // which was which, and a whole path shows only its common start in the
  // list's width.
  const std::string name = plane->Name;
  // Take "/d/run1/x.dset" beside "/d/run2/x.dset": k = 1 gives "x.dset" for both, so k = 2 is
  // tried and "run1/x.dset" is returned. The loop must end, because once k exceeds the number of
  // slashes path_end returns name itself.
  for (int k = 1;; ++k) {
    const std::string end = path_end(name, k);
    bool shared = false;
    for (const PLIV_OVERLAYS *o : alike) shared = shared || (o->Name != nullptr && path_end(o->Name, k) == end);
    if (!shared || end == name) return end;
  }
}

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
  for (DListElmt *el = list->head; ok && el != nullptr; el = el->next) {
    auto *datum = static_cast<PLIV_OVERLAY_LIST_DATUM *>(el->data);
    PLIV_OVERLAYS *plane = datum->Overlay;
    const std::string shown = PLIV_PlaneShownLabel(ado, plane);
    const char *label = shown.c_str();
    // The ten extra bytes cover the three-character prefix and the terminating zero.
    const size_t len = std::strlen(label) + 10;
    char *text = static_cast<char *>(std::malloc(len));
    if (text == nullptr) {
      ok = false;
      break;
    }
    std::snprintf(text, len, "%s:%s", plane->isBackGrnd ? "bk" : "fg", label);
    out->Entries[out->N_Entries] = text;
    out->Objects[out->N_Entries] = plane;
    // Counted only after both slots are filled, so a list abandoned halfway never counts an
    // unfilled entry.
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
    // The type must be tested before the cast, since OP points to a different record for each kind
    // of object.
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
    // An ROI with this plane name on an unrelated object does not keep the plane; the scan goes on
    // past it.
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
