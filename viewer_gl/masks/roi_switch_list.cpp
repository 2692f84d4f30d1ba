#include "viewer_gl/masks/roi_switch_list.h"

#include <Xm/List.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "surface/datasets/object_type_names.h"
#include "surface/log/report.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer_gl/controllers/list_window.h"
#include "viewer_gl/masks/draw_roi_window.h"
// Motif after the viewer records.
#include <Xm/List.h>

namespace {

PLIV_ScrolledList *&list_slot() {
  static PLIV_ScrolledList *none = nullptr;
  if (PLIVg_CF == nullptr || PLIVg_CF->X == nullptr || PLIVg_CF->X->DrawROI == nullptr) return none;
  return reinterpret_cast<PLIV_ScrolledList *&>(PLIVg_CF->X->DrawROI->SwitchList);
}

PLIV_ScrolledList *switch_list(Widget place) {
  PLIV_ScrolledList *&SL = list_slot();
  if (SL == nullptr)
    SL = PLIV_AllocateScrolledList("Switch ROI", 0, false, true, place, 4, 125, PLIV_cb_SelectSwitchROI, nullptr,
                                   PLIV_cb_SelectSwitchROI, nullptr, PLIV_cb_CloseSwitchROI, nullptr);
  return SL;
}

// The identifiers of the ROIs the chooser's entries stand for, in the
// entries' order.  An entry may outlive its ROI (deleted elsewhere), and a
// later ROI may take the freed record's address: the identifier, not the
// address, tells whether the ROI is still loaded.
std::vector<std::string> &entry_ids() {
  static std::vector<std::string> ids;
  return ids;
}

// The drawn ROI of the object vector with the entry's identifier; null when
// it is no longer loaded.
PLIV_DrawnROI *still_loaded(int entry) {
  const std::vector<std::string> &ids = entry_ids();
  if (entry < 0 || static_cast<size_t>(entry) >= ids.size() || ids[entry].empty()) return nullptr;
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != ROIdO_type || PLIVg_DOv[i].OP == nullptr) continue;
    auto *roi = static_cast<PLIV_DrawnROI *>(PLIVg_DOv[i].OP);
    if (roi->idcode_str != nullptr && ids[entry] == roi->idcode_str) return roi;
  }
  return nullptr;
}

void note_entry_ids(const PLIV_ASSEMBLE_LIST_STRUCT *entries) {
  std::vector<std::string> &ids = entry_ids();
  ids.clear();
  for (int i = 0; entries != nullptr && i < entries->N_Entries; ++i) {
    const auto *roi = static_cast<const PLIV_DrawnROI *>(entries->Objects[i]);
    ids.emplace_back(roi != nullptr && roi->idcode_str != nullptr ? roi->idcode_str : "");
  }
}

// Fills and shows SL; false (nothing shown) without drawn ROIs.
bool fill_and_show(PLIV_ScrolledList *SL) {
  static const char FuncName[] = {"PLIV_cb_DrawROI_SwitchROI"};
  SL->Entries = PLIV_FreeAssembleListStruct(SL->Entries);
  SL->Entries = PLIV_AssembleAllROIList(PLIVg_DOv, PLIVg_N_DOv, 1);
  note_entry_ids(SL->Entries);
  if (SL->Entries == nullptr) {
    PLIV_SLP_Err("Error assembling list.");
    return false;
  }
  if (SL->Entries->N_Entries < 0) {
    PLIV_SL_Err("Failed in PLIV_AssembleAllROIList");
    return false;
  }
  if (SL->Entries->N_Entries == 0) {
    PLIV_SLP_Note("No ROIs to choose from.");
    return false;
  }
  PLIV_CreateScrolledList(SL, nullptr);
  return true;
}

}  // namespace

void PLIV_cb_DrawROI_SwitchROI(Widget place, XtPointer, XtPointer) {
  if (PLIV_ScrolledList *SL = switch_list(place ? place : PLIV_DrawROIWindowShell())) fill_and_show(SL);
}

void PLIV_DrawROI_RefreshSwitchList(void) {
  if (PLIV_DrawROI_SwitchListShown()) fill_and_show(list_slot());
}

void PLIV_cb_SelectSwitchROI(Widget, XtPointer, XtPointer call) {
  PLIV_ScrolledList *SL = list_slot();
  if (SL == nullptr) {
    std::fprintf(stderr, "NULL LW!\n");
    return;
  }
  const auto *cbs = static_cast<const XmListCallbackStruct *>(call);
  bool close = false;
  int at = PLIV_GetListIchoice(cbs, SL, &close);
  // Equal texts (two ROIs of one label on one surface) stand in the list
  // in the order of the entries: the position tells them apart.
  if (cbs != nullptr && at >= 0 && cbs->item_position >= 1 && cbs->item_position <= SL->Entries->N_Entries &&
      std::strcmp(SL->Entries->Entries[cbs->item_position - 1], SL->Entries->Entries[at]) == 0)
    at = cbs->item_position - 1;
  if (at >= 0 && at < SL->Entries->N_Entries) {
    if (PLIV_DrawnROI *roi = still_loaded(at)) {
      PLIV_InitializeDrawROIWindow(roi);
    } else {
      static const char FuncName[] = {"PLIV_cb_SelectSwitchROI"};
      PLIV_SLP_Err("That ROI is no longer loaded; press Switch ROI again.");
      PLIV_HideScrolledList(SL);
      return;
    }
  }
  if (close) PLIV_HideScrolledList(SL);
}

void PLIV_cb_CloseSwitchROI(Widget, XtPointer, XtPointer) { PLIV_DrawROI_CloseSwitchList(); }

void PLIV_DrawROI_CloseSwitchList(void) {
  if (PLIV_ScrolledList *SL = list_slot(); SL != nullptr && !SL->Hidden) PLIV_HideScrolledList(SL);
}

bool PLIV_DrawROI_SwitchListHolds(const void *roi) {
  const PLIV_ScrolledList *SL = list_slot();
  for (int i = 0; SL != nullptr && SL->Entries != nullptr && i < SL->Entries->N_Entries; ++i)
    if (SL->Entries->Objects[i] == roi) return true;
  return false;
}

bool PLIV_DrawROI_SwitchListShown(void) {
  const PLIV_ScrolledList *SL = list_slot();
  return SL != nullptr && SL->ListShell != nullptr && !SL->Hidden;
}

Widget PLIV_DrawROI_SwitchListWidget(void) {
  const PLIV_ScrolledList *SL = list_slot();
  return SL ? static_cast<Widget>(SL->ListWidget) : nullptr;
}

void PLIV_DrawROI_DestroySwitchList(void) {
  PLIV_ScrolledList *&SL = list_slot();
  if (SL == nullptr) return;
  if (SL->ListShell != nullptr) XtDestroyWidget(static_cast<Widget>(SL->ListShell));
  SL = PLIV_FreeScrolledList(SL);
  entry_ids().clear();
}
