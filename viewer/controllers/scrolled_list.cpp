/*
 * Makes, frees and re-targets the record that describes a selection list, without touching any
 * widget. Allocation copies the label but stores the callback data pointers as given, so that data
 * must outlive the record or be replaced through PLIV_UpdateScrolledListData.
 */
#include "viewer/controllers/scrolled_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/log/message_log.h"
#include "surface/log/report.h"

PLIV_ScrolledList *PLIV_AllocateScrolledList(const char *label, int policy, bool no_duplicates, bool sorted,
                                             PLIV_TableWidget place_ref, int place_mode, int width,
                                             PLIV_ListCallback on_default, void *on_default_data,
                                             PLIV_ListCallback on_select, void *on_select_data,
                                             PLIV_ListCallback on_close, void *on_close_data) {
  static const char FuncName[] = {"PLIV_AllocateScrolledList"};
  if (label == nullptr) {
    PLIV_SLP_Err("Null Label");
    return nullptr;
  }
  // Zeroed memory leaves ListShell and Entries null, which is how code such as PLIV_DsetList_shown
  // knows that no window has been made yet.
  auto *SL = static_cast<PLIV_ScrolledList *>(std::calloc(1, sizeof(PLIV_ScrolledList)));
  char *copy = strdup(label);
  // Both allocations are checked together; free accepts null, so whichever one succeeded is
  // released.
  if (SL == nullptr || copy == nullptr) {
    std::free(SL);
    std::free(copy);
    PLIV_SL_Crit("Failed to allocate");
    return nullptr;
  }
  SL->Label = copy;
  SL->PlaceRef = place_ref;
  SL->PlaceMode = place_mode;
  SL->Policy = policy;
  SL->Sorted = sorted;
  SL->NoDuplicates = no_duplicates;
  SL->OnDefault = on_default;
  SL->OnDefaultData = on_default_data;
  SL->OnSelect = on_select;
  SL->OnSelectData = on_select_data;
  SL->OnClose = on_close;
  SL->OnCloseData = on_close_data;
  SL->Hidden = 1;
  SL->LastPosition = -1;
  SL->WidthPixels = width > 0 ? width : 125;
  return SL;
}

// Returning null lets a caller clear its pointer in the same statement, SL =
// PLIV_FreeScrolledList(SL). The callback data is not released, as the record does not own it.
PLIV_ScrolledList *PLIV_FreeScrolledList(PLIV_ScrolledList *SL) {
  if (SL == nullptr) return nullptr;
  std::free(SL->Label);
  PLIV_FreeAssembleListStruct(SL->Entries);
  std::free(SL);
  return nullptr;
}

// Because null means "keep", this function cannot reset a callback's data to null.
bool PLIV_UpdateScrolledListData(PLIV_ScrolledList *SL, void *default_data, void *select_data, void *close_data) {
  if (SL == nullptr) return false;
  if (default_data != nullptr) SL->OnDefaultData = default_data;
  if (select_data != nullptr) SL->OnSelectData = select_data;
  if (close_data != nullptr) SL->OnCloseData = close_data;
  return true;
}
