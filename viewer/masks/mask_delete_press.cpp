#include "viewer/masks/mask_delete_press.h"

#include <cstring>
#include <string>

#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/table_field.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/masks/mask_list.h"
#include "viewer/masks/mask_window_hooks.h"
#include "viewer/objects/object_controller.h"

namespace {

int g_empty_presses = 0;

void set_title(PLIV_TABLE_FIELD *TF, int row, const char *text) {
  if (row >= 0 && row < TF->N_Rows) PLIV_MaskTable_SetCellText(TF, row, text);
}

// The pending time-out goes with the arming it belongs to: a time-out left
// to fire after a cancel or a confirmed deletion would disarm a later arming
// early, or leave the table armed with no row (its next press only cancels).
void cancel_timer(PLIV_X_SurfCont *sc) {
  if (sc->DeleteMask_timer != 0) PLIV_mask_window_hooks().remove_timeout(sc->DeleteMask_timer);
  sc->DeleteMask_timer = 0;
}

void disarm(PLIV_X_SurfCont *sc) {
  cancel_timer(sc);
  sc->DeleteMask_first = 1;
  sc->DeleteMask_row = -1;
}

}  // namespace

void PLIV_MaskDeleteTimeout(int row) {
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  PLIV_TABLE_FIELD *TF = PLIV_MaskContTable("MaskTable");
  if (sc == nullptr || TF == nullptr) return;
  sc->DeleteMask_timer = 0;  // this one has fired
  if (sc->DeleteMask_row == row) {
    set_title(TF, row, "x");
    sc->DeleteMask_first = 1;
  }
  sc->DeleteMask_row = -1;
}

bool PLIV_MaskDeletePress(const char *idcode) {
  static const char FuncName[] = {"PLIV_cb_Mask_Delete"};
  PLIV_X_SurfCont *sc = PLIV_MaskCont();
  PLIV_TABLE_FIELD *TF = PLIV_MaskContTable("MaskTable");
  if (sc == nullptr || TF == nullptr) {
    PLIV_S_Err("Should not happen for mask interface");
    return false;
  }
  if (TF->N_Rows < 1) {
    if (g_empty_presses++ == 0) PLIV_SLP_Note("No mask to delete");
    return false;
  }
  if (idcode == nullptr) PLIV_S_Err("Should not be without ado_id at this stage");
  const int row = PLIV_ObjectID_Row(TF, idcode);
  if (sc->DeleteMask_first) {
    if (sc->DeleteMask_row != -1) PLIV_S_Warn("DeleteMask_row not initialized?");
    if (row < 1) {  // the title row is no mask
      PLIV_S_Err("Failed to find object");
      return false;
    }
    set_title(TF, row, "X");
    sc->DeleteMask_first = 0;
    sc->DeleteMask_row = row;
    cancel_timer(sc);
    sc->DeleteMask_timer = PLIV_mask_window_hooks().add_timeout(PLIV_MASK_DELETE_WAIT_MS, row);
    return true;
  }
  if (row < 1) {
    PLIV_S_Err("Failed to find object");
    return false;
  }
  if (row != sc->DeleteMask_row) {
    for (int r = 1; r < TF->N_Rows; ++r) set_title(TF, r, "x");
    disarm(sc);
    return true;
  }
  g_empty_presses = 0;
  const std::string code = idcode;
  if (!PLIV_DeleteMask(code.c_str())) return false;  // still armed
  disarm(sc);
  if (!PLIV_MaskRedisplayAll()) PLIV_SLP_Err("Failed to redisplay.");
  return true;
}
