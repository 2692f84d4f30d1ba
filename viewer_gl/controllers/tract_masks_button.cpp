/*
 * Responds to the Masks button in one of two ways, chosen by whether a mask object is found in
 * PLIVg_DOv. Without one it makes the masks, enables the mask controls through the tract's
 * controller record and redraws; with one it shows that mask's controller and sets up its table.
 */
#include "viewer_gl/controllers/tract_masks_button.h"

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "viewer/colour_bar/mapping_modes.h"
#include "viewer/common_fields.h"
#include "viewer/masks/mask_list.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer_gl/controllers/controller_windows.h"

namespace {
constexpr const char *kModule = "PLIV_MaskCont";
}

void PLIV_cb_Mask(Widget w, XtPointer tract, XtPointer call_data) {
  static const char FuncName[] = "PLIV_cb_Mask";
  if (tract == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Bad call, no clients.");
    return;
  }
  if (PLIV_ADO_type(tract) != TRACT_type) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Expect tracts only here");
    return;
  }
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(tract);
  if (c == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "No surfcont? Work with me please!");
    return;
  }
  // The tests run left to right, so the window is opened by the last one, and just when the call
  // is not a button press and no shell exists.
  if ((w == nullptr || call_data == nullptr) && !PLIV_ADO_Cont_has_Shell(tract) &&
      !PLIV_OpenCloseSurfaceCont(w, tract, nullptr)) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Could not open tract cont");
    return;
  }
  int id = -1;
  // This lookup picks the branch, not a count of presses, so once no mask is left the next press
  // makes new ones.
  void *mask = PLIV_findanyMDOp_inDOv(PLIVg_DOv, PLIVg_N_DOv, &id);
  if (mask == nullptr) {
    PLIV_ShadowMaskDO(nullptr);
    const int i = PLIV_NewSymMaskDO(nullptr);
    // i is an index into PLIVg_DOv and is used below to get the new mask's id, so a negative value
    // must not get that far.
    if (i < 0) {
      PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to create SymMask");
      return;
    }
    PLIV_MENU_WIDGET *menu = c->PanelMenus[PLIV_CONT_MENU_TRACT_MASK];
    if (menu != nullptr && menu->mw != nullptr && menu->mw[0] != nullptr)
      XtSetSensitive(static_cast<Widget>(menu->mw[0]), True);
    PLIV_ARROW_TEXT_FIELD *gray = c->ArrowFields[PLIV_CONT_ARROW_TRACT_GRAY];
    if (gray != nullptr && gray->rc != nullptr) XtSetSensitive(static_cast<Widget>(gray->rc), True);
    PLIV_MaskChanged();
    PLIV_RedisplayAllShowing(PLIV_ADO_idcode(PLIVg_DOv[i].OP), nullptr, 0);
    return;
  }
  PLIV_X_SurfCont *mc = PLIV_ADO_Cont(mask);
  if (!PLIV_viewSurfaceCont(nullptr, mask, PLIV_BestViewerForADO(tract))) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to view surface cont");
    return;
  }
  // Read again because the mask may have had no controller record before it was viewed.
  if (mc == nullptr) mc = PLIV_ADO_Cont(mask);
  if (mc == nullptr || !PLIV_InitMasksTable(mc))
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "Failed to initialize table");
}
