// The shared colour-map chooser "Switch Cmap": one selection list of every
// map of the colour database, opened from any controller's "Cmp" title.
// The viewer records come before the X headers (their macros clash).
#include "viewer/colour_bar/colour_map_switching.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/common_fields.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer_gl/controllers/list_window.h"
// X after the viewer records.
#include <Xm/List.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "surface/colour/colour_database.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"

namespace {

constexpr const char *kModule = "PLIV_xColBar";

PLIV_ScrolledList *&chooser_slot() {
  static PLIV_ScrolledList *none = nullptr;
  if (PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) return none;
  return reinterpret_cast<PLIV_ScrolledList *&>(PLIVg_CF->X->CmapChooserList);
}

}  // namespace

void PLIV_cb_SelectSwitchCmap(PLIV_TableWidget, void *ado, void *call) {
  static const char FuncName[] = "PLIV_cb_SelectSwitchCmap";
  PLIV_ScrolledList *SL = PLIV_CmapChooser();
  bool close = false;
  const int row = PLIV_GetListIchoice(static_cast<XmListCallbackStruct *>(call), SL, &close);
  if (!PLIV_SelectSwitchCmap(ado, SL, row, close))
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "glitch");
}

// The chooser is made without close data: a null list is the chooser.
void PLIV_cb_CloseSwitchCmap(PLIV_TableWidget w, void *list, void *call) {
  PLIV_cb_CloseSwitchLst(w, list != nullptr ? list : PLIV_CmapChooser(), call);
}

// The rows: one per map, in the vector's order, each standing for the
// map's position in it (the chooser looks the map up in the database by
// that position when a row is chosen: a map of the same name loaded later
// takes the position, and a pointer to the old map would then dangle).
PLIV_ASSEMBLE_LIST_STRUCT *PLIV_AssembleCmapList(PLIV_COLOR_MAP *const *maps, int N) {
  PLIV_ASSEMBLE_LIST_STRUCT *L = PLIV_CreateAssembleListStruct();
  if (L == nullptr) return nullptr;
  if (maps == nullptr || N < 0) N = 0;
  L->N_Entries = N;
  if (N == 0) return L;
  L->Entries = static_cast<char **>(std::calloc(static_cast<size_t>(N), sizeof(char *)));
  L->Objects = static_cast<void **>(std::calloc(static_cast<size_t>(N), sizeof(void *)));
  if (L->Entries == nullptr || L->Objects == nullptr) return PLIV_FreeAssembleListStruct(L);
  for (int k = 0; k < N; ++k) {
    const PLIV_COLOR_MAP *CM = maps[k];
    L->Entries[k] = strdup(CM != nullptr && CM->Name != nullptr ? CM->Name : "");
    L->Objects[k] = reinterpret_cast<void *>(static_cast<intptr_t>(k));
  }
  return L;
}

namespace {

// The map row `row` of SL stands for, or null.
PLIV_COLOR_MAP *map_of_row(const PLIV_ScrolledList *SL, int row) {
  const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  if (db == nullptr || SL == nullptr || SL->Entries == nullptr || row < 0 || row >= SL->Entries->N_Entries)
    return nullptr;
  const intptr_t k = reinterpret_cast<intptr_t>(SL->Entries->Objects[row]);
  return k >= 0 && k < db->N_maps ? db->CMv[k] : nullptr;
}

}  // namespace

PLIV_ScrolledList *PLIV_CmapChooser(void) { return chooser_slot(); }

bool PLIV_CmapChooserShown(void) {
  const PLIV_ScrolledList *SL = PLIV_CmapChooser();
  return SL != nullptr && SL->ListShell != nullptr && !SL->Hidden;
}

void PLIV_CloseCmapChooser(void) { PLIV_cb_CloseSwitchCmap(nullptr, nullptr, nullptr); }

bool PLIV_CmapSelectList(void *ado, int refresh, int bring_up) {
  static const char FuncName[] = "PLIV_CmapSelectList";
  if (PLIV_ColorDb_Get() == nullptr) PLIV_ColorDb_Set(PLIV_Build_Color_maps());
  PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get();
  if (db == nullptr) {
    PLIV_SL_Err("Failed to build color maps.\n");
    return false;
  }
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  PLIV_ScrolledList *&slot = chooser_slot();
  if (slot != nullptr) {
    if (ado != nullptr && (ado != slot->OnDefaultData || ado != slot->OnSelectData))
      PLIV_UpdateScrolledListData(slot, ado, ado, nullptr);
  } else {
    if (c == nullptr || PLIVg_CF == nullptr || PLIVg_CF->X == nullptr) return false;
    slot = PLIV_AllocateScrolledList("Switch Cmap", 1, false, false, static_cast<PLIV_TableWidget>(c->TLS), 6, 125,
                                     PLIV_cb_SelectSwitchCmap, ado, PLIV_cb_SelectSwitchCmap, ado, PLIV_cb_CloseSwitchCmap,
                                     nullptr);
    if (slot == nullptr) return false;
  }
  PLIV_ScrolledList *SL = slot;
  if (refresh || SL->Entries == nullptr) {
    // The rows stand for the maps themselves: they are made again from the
    // database whenever it may have changed.
    SL->Entries = PLIV_FreeAssembleListStruct(SL->Entries);
    SL->Entries = PLIV_AssembleCmapList(db->CMv, db->N_maps);
    if (SL->Entries == nullptr) {
      PLIV_SL_Err("Failed to assemble list");
      return false;
    }
    if (SL->Entries->N_Entries <= 0) {
      PLIV_SLP_Note("No cmaps to choose from.");
      return false;
    }
  }
  if (bring_up) {
    Widget ref = c != nullptr ? static_cast<Widget>(c->TLS) : nullptr;
    PLIV_CreateScrolledList(SL, ref != nullptr ? XtDisplay(ref) : nullptr);
  }
  return true;
}

bool PLIV_SelectSwitchCmap_one(void *ado, PLIV_ScrolledList *SL, int row, bool close) {
  static const char FuncName[] = "PLIV_SelectSwitchCmap_one";
  if (ado == nullptr || SL == nullptr) return false;
  if (PLIV_COLOR_MAP *CM = map_of_row(SL, row)) {
    if (!PLIV_SetCmapMenuChoice(ado, SL->Entries->Entries[row])) PLIV_SL_Err("Failed in PLIV_SetCmapMenuChoice");
    if (!PLIV_SwitchColPlaneCmap(ado, CM)) PLIV_SL_Err("Failed in PLIV_SwitchColPlaneCmap");
  }
  if (close) PLIV_CloseCmapChooser();
  PLIV_UpdateNodeLblField(ado);
  return true;
}

bool PLIV_SelectSwitchCmap(void *ado, PLIV_ScrolledList *SL, int row, bool close) {
  if (ado == nullptr || SL == nullptr) return false;
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (!PLIV_SelectSwitchCmap_one(ado, SL, row, close)) return false;
  void *twin = nullptr;
  PLIV_OVERLAYS *twin_plane = PLIV_ColPlane_Contralateral(ado, plane, &twin);
  if (twin_plane == nullptr || twin == nullptr) return true;
  PLIV_COLOR_MAP *CM = map_of_row(SL, row);
  if (CM == nullptr) return true;
  // The twin's plane that shows the matching dataset takes the map, whether
  // or not it is the plane the twin's controller shows.
  bool ok;
  if (twin_plane == PLIV_ADO_CurColPlane(twin)) {
    ok = PLIV_SelectSwitchCmap_one(twin, SL, row, false);
  } else {
    ok = PLIV_SwitchPlaneCmap(twin, twin_plane, CM);
  }
  if (!ok) {
    static const char FuncName[] = "PLIV_SelectSwitchCmap";
    PLIV_report_printed(MLK_Warning, FuncName, kModule, __LINE__, "Failed in contralaterality");
    return false;
  }
  return true;
}
