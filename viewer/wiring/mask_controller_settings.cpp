/*
 * Holds the record of routines through which the tract mask settings are read, along with the
 * versions that ask the mask controller. The record starts out headless, so both entries can be
 * called before anything is installed.
 */
#include "viewer/wiring/mask_controller_settings.h"

#include "runtime/upcall_defaults.h"
#include "viewer/common_fields.h"
#include "viewer/masks/mask_expression.h"
#include "viewer/objects/object_controller.h"

namespace {

const char *no_expression(void) { return nullptr; }
bool no_length_window(float *, float *) { return false; }
constexpr PLIV_TractMaskSettings kHeadless = {.tract_mask_expression = no_expression,
                                              .tract_length_window = no_length_window};
PLIV_TractMaskSettings g_settings = kHeadless;

PLIV_X_SurfCont *mask_controller() {
  return PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? PLIVg_CF->X->AllMaskCont : nullptr;
}

}  // namespace

const char *PLIV_TractMaskExpression(void) {
  if (mask_controller() == nullptr) return nullptr;
  const char *expr = PLIV_GetMaskEvalExpr();
  // An empty expression becomes null, leaving callers a single test.
  return expr != nullptr && expr[0] != '\0' ? expr : nullptr;
}

bool PLIV_TractLengthWindow(float *min, float *max) {
  // On false, min and max are not written, so the caller must not rely on them.
  const PLIV_X_SurfCont *c = mask_controller();
  if (c == nullptr || !c->UseMaskLen) return false;
  if (min != nullptr) *min = c->MaskLenMin;
  if (max != nullptr) *max = c->MaskLenMax;
  return true;
}

void PLIV_install_tract_mask_settings(const PLIV_TractMaskSettings &settings) {
  // Null members are filled from kHeadless, so readers can call both without a test.
  g_settings = ORNU_with_defaults(settings, kHeadless);
}
const PLIV_TractMaskSettings &PLIV_tract_mask_settings(void) { return g_settings; }

void PLIV_install_mask_controller_settings(void) {
  const PLIV_TractMaskSettings settings = {PLIV_TractMaskExpression, PLIV_TractLengthWindow};
  PLIV_install_tract_mask_settings(settings);
}
