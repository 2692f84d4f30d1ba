// Selection lists of the I, T and B column selectors.
// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/list_window.h"
#include "viewer_gl/controls/menu_builder.h"
// X after the viewer records.
#include <Xm/List.h>
#include <Xm/RowColumn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/upcall_defaults.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/log/report.h"
#include "viewer/colour_panel/column_lists.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/controller_parts.h"

namespace {

// Runs the scrolled lists from which a column can be picked for the I, T or B selector.
// PLIV_DsetColSelectList makes or refreshes a list and can bring it up; a click reaches
// select_column, which turns it into a row, and PLIV_SelectSwitchDsetCol turns the row into a
// column, switches through the installed hook and brings the panel's control into line. The list
// record hangs on the lw field of the selector's menu record, where the later calls find it again.
// Kind 0, 1 or 2 indexes the titles, callbacks and menu records alike, so their orders must agree.
const char *const kTitles[3] = {"Switch Intensity", "Switch Threshold", "Switch Brightness"};

void select_column(int kind, void *ado, void *call) {
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(PLIV_ADO_Cont(ado), false);
  if (P == nullptr || P->SwitchMenu[kind] == nullptr) return;
  auto *SL = static_cast<PLIV_ScrolledList *>(P->SwitchMenu[kind]->lw);
  bool close = false;
  const int row = PLIV_GetListIchoice(static_cast<XmListCallbackStruct *>(call), SL, &close);
  // A negative row means that the event made no choice, so neither the column nor the window
  // changes.
  if (row < 0) return;
  if (!PLIV_SelectSwitchDsetCol(ado, SL, kind, row)) {
    std::fprintf(stderr, "Failed to SelectSwitchDsetCol\n");
    return;
  }
  // The window closes only after the switch call has succeeded, and the label field is refreshed
  // whether it closes or stays.
  if (close) PLIV_cb_CloseSwitchLst(nullptr, SL, nullptr);
  PLIV_UpdateNodeLblField(ado);
}

}  // namespace

// Hides the window but keeps the list record, so the selector can bring the same list up again.
// The list arrives as the callback's data, set through OnCloseData.
void PLIV_cb_CloseSwitchLst(PLIV_TableWidget, void *list, void *) {
  if (list != nullptr) PLIV_HideScrolledList(static_cast<PLIV_ScrolledList *>(list));
}
void PLIV_cb_SelectSwitchInt(PLIV_TableWidget, void *ado, void *call) { select_column(0, ado, call); }
void PLIV_cb_SelectSwitchThr(PLIV_TableWidget, void *ado, void *call) { select_column(1, ado, call); }
void PLIV_cb_SelectSwitchBrt(PLIV_TableWidget, void *ado, void *call) { select_column(2, ado, call); }

namespace {

const PLIV_ListCallback kSelect[3] = {PLIV_cb_SelectSwitchInt, PLIV_cb_SelectSwitchThr, PLIV_cb_SelectSwitchBrt};

// Until the column switches are installed: the plane takes the column and
// the panel shows it.
bool switch_column(void *ado, int kind, int col) {
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  if (plane == nullptr || plane->OptScl == nullptr) return false;
  // The column lands in find for kind 0, tind for kind 1 and bind for kind 2.
  int *slot = kind == 0 ? &plane->OptScl->find : kind == 1 ? &plane->OptScl->tind : &plane->OptScl->bind;
  *slot = col;
  PLIV_InitRangeTable(ado, kind == 0 ? 0 : -1);
  return true;
}

constexpr PLIV_ColumnSwitchHooks kOwnSwitch = {switch_column};
// Holds a working switch from the start, so a choice made before any hooks are installed still
// takes effect.
PLIV_ColumnSwitchHooks g_switch = kOwnSwitch;

}  // namespace

void PLIV_install_column_switch_hooks(const PLIV_ColumnSwitchHooks &hooks) {
  g_switch = ORNU_with_defaults(hooks, kOwnSwitch);
}
// Refers to the live table: a caller that keeps the reference sees hooks installed later.
const PLIV_ColumnSwitchHooks &PLIV_column_switch_hooks(void) { return g_switch; }

// The caller's pointer is replaced by the result of the release, and a second call with a null
// pointer does nothing. With widgets_gone true the widgets have already been destroyed, so none
// may be destroyed again here.
void PLIV_ReleaseColumnSelector(PLIV_MENU_WIDGET **rec, bool widgets_gone) {
  if (rec == nullptr || *rec == nullptr) return;
  if (auto *SL = static_cast<PLIV_ScrolledList *>((*rec)->lw)) {
    // The window's callbacks hold the list record: the window goes first.
    if (SL->ListShell && !widgets_gone) XtDestroyWidget(static_cast<Widget>(SL->ListShell));
    PLIV_FreeScrolledList(SL);
    (*rec)->lw = nullptr;
  }
  // Slot 0 would still name a destroyed widget, so it is cleared before the menu record is
  // released.
  if (widgets_gone && (*rec)->mw && (*rec)->N_mw > 0) (*rec)->mw[0] = nullptr;
  *rec = PLIV_Free_MenuWidget(*rec);  // an option menu's pane with it
}

bool PLIV_DsetColSelectList(void *ado, int kind, int refresh, int bring_up) {
  static const char FuncName[] = "PLIV_DsetColSelectList";
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (ado == nullptr || c == nullptr) return false;
  if (kind < 0 || kind > 2) {
    PLIV_SL_Err("Unexpected type");
    return false;
  }
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
  PLIV_MENU_WIDGET *rec = P ? P->SwitchMenu[kind] : nullptr;
  if (rec == nullptr) return false;
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(ado);
  auto *SL = static_cast<PLIV_ScrolledList *>(rec->lw);
  bool reassemble = true;
  if (SL) {
    // The list may have been made for another object, so its callbacks are pointed at this one
    // before it is used.
    if (ado != SL->OnDefaultData || ado != SL->OnSelectData) PLIV_UpdateScrolledListData(SL, ado, ado, nullptr);
    const char *id = plane && plane->dset_link ? PLIV_sdset_id(plane->dset_link) : nullptr;
    // The rows are kept only when no refresh is asked for and they came from the dataset with the
    // same id. Missing entries or a missing id lead to reassembly.
    if (!refresh && SL->Entries && SL->Entries->Content_idcode && id && strcmp(SL->Entries->Content_idcode, id) == 0)
      reassemble = false;
  } else {
    SL = PLIV_AllocateScrolledList(kTitles[kind], 1, false, false, static_cast<PLIV_TableWidget>(c->TLS), 6, 150,
                                   kSelect[kind], ado, kSelect[kind], ado, PLIV_cb_CloseSwitchLst, nullptr);
    if (SL == nullptr) return false;
    // The close callback needs the list itself as its data, and that address is known only after
    // the allocation.
    SL->OnCloseData = SL;
    rec->lw = SL;
  }
  if (reassemble) {
    // The old rows are released before new ones are made. If assembly fails, the list stays on the
    // menu record without entries, and the next call tries again.
    SL->Entries = PLIV_FreeAssembleListStruct(SL->Entries);
    SL->Entries = PLIV_AssembleDsetColList(plane ? plane->dset_link : nullptr);
    if (SL->Entries == nullptr) {
      PLIV_SL_Err("Failed to assemble list");
      return false;
    }
  }
  if (bring_up) {
    Widget ref = P->opts_form;
    PLIV_CreateScrolledList(SL, ref ? XtDisplay(ref) : nullptr);
  }
  return true;
}

bool PLIV_SelectSwitchDsetCol(void *ado, PLIV_ScrolledList *SL, int kind, int row) {
  static const char FuncName[] = "PLIV_SelectSwitchDsetCol";
  if (kind < 0 || kind > 2 || SL == nullptr || ado == nullptr || row < 0) return false;
  // Rows need not follow column order, so the column comes from the list's contents and not from
  // the row number.
  const int col = PLIV_DsetColListColumn(SL->Entries, row);
  if (col < 0) return true;  // a row beyond the contents
  static const char *const kSwitch[3] = {"PLIV_SwitchColPlaneIntensity", "PLIV_SwitchColPlaneThreshold",
                                         "PLIV_SwitchColPlaneBrightness"};
  if (!g_switch.switch_column(ado, kind, col)) {
    PLIV_SL_Err("Failed in %s", kSwitch[kind]);
    return true;
  }
  PLIV_CmapPanel *P = PLIV_ContCmapPanel(PLIV_ADO_Cont(ado), false);
  // The arrow field holds the column index itself, while menu items count from 1: column 3 sets
  // the field to 3 or the menu to item 4.
  if (P && P->SwitchField[kind])
    PLIV_ArrowField_SetValue(P->SwitchField[kind], static_cast<float>(col));
  else if (P && P->SwitchMenu[kind])
    PLIV_Set_Menu_Widget(P->SwitchMenu[kind], col + 1);
  return true;
}
