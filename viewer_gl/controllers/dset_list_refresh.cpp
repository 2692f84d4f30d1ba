// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/controllers/dset_list_refresh.h"

#include "runtime/trace.h"
#include "surface/log/report.h"
#include "viewer/colour/colour_plane_lists.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
// X after the viewer records.
#include "viewer_gl/controllers/list_window.h"

void PLIV_RefreshDsetList(void *ado) {
  static const char FuncName[] = {"PLIV_RefreshDsetList"};
  ENTRY(FuncName);
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  auto *SL = c != nullptr ? static_cast<PLIV_ScrolledList *>(c->ChooserList) : nullptr;
  if (SL == nullptr) EXRETURN;
  SL->Entries = PLIV_FreeAssembleListStruct(SL->Entries);
  SL->Entries = PLIV_AssembleColorPlaneList(ado);
  if (SL->Entries == nullptr) {
    PLIV_SLP_Err("Error assembling list.");
  } else if (SL->Entries->N_Entries < 0) {
    PLIV_SL_Err("Failed in PLIV_AssembleColorPlaneList");
  } else if (SL->Entries->N_Entries == 0) {
    PLIV_SLP_Note("No Color planes to choose from.");
  } else {
    // The row of the dataset shown is the one selected: the last choice
    // from the list may have been replaced since, by a load or a choice
    // made elsewhere, and the rows move as planes are added.
    for (int k = 0; k < SL->Entries->N_Entries; ++k)
      if (SL->Entries->Objects[k] == c->curColPlane) SL->LastPosition = PLIV_ScrolledListRowOf(SL, k);
    Display *dpy = c->TLS != nullptr ? XtDisplay(static_cast<Widget>(c->TLS)) : nullptr;
    PLIV_CreateScrolledList(SL, dpy);
  }
  EXRETURN;
}
