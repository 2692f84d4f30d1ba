#include "viewer/wiring/mask_controller_settings.h"

#include "viewer/common_fields.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/controllers/object_controller.h"
#include "viewer/upcalls.h"

namespace {

PLIV_X_SurfCont *mask_controller() {
  return PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? PLIVg_CF->X->AllMaskCont : nullptr;
}

}  // namespace

const char *PLIV_TractMaskExpression(void) {
  if (mask_controller() == nullptr) return nullptr;
  const char *expr = PLIV_GetMaskEvalExpr();
  return expr != nullptr && expr[0] != '\0' ? expr : nullptr;
}

bool PLIV_TractLengthWindow(float *min, float *max) {
  const PLIV_X_SurfCont *c = mask_controller();
  if (c == nullptr || !c->UseMaskLen) return false;
  if (min != nullptr) *min = c->MaskLenMin;
  if (max != nullptr) *max = c->MaskLenMax;
  return true;
}

void PLIV_install_mask_controller_settings(void) {
  PLIV_ViewerUpcalls vu = PLIV_viewer_upcalls();
  vu.tract_mask_expression = PLIV_TractMaskExpression;
  vu.tract_length_window = PLIV_TractLengthWindow;
  PLIV_install_viewer_upcalls(vu);
}
