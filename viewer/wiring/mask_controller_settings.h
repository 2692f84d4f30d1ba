// The mask controller's settings that the tract drawing reads.
#pragma once

#include "runtime/upcall_scope.h"

// The mask controller's settings that the tract drawing reads.  Headless:
// no controller, the masks' "or" and no length window.
typedef struct {
  // The mask expression in use (null: every mask, "or").
  const char *(*tract_mask_expression)(void);
  // The tract-length window: true with *min and *max when its toggle is on.
  bool (*tract_length_window)(float *min, float *max);
} PLIV_TractMaskSettings;
// Installs the routines (copied); a null routine puts
// back the headless one.
void PLIV_install_tract_mask_settings(const PLIV_TractMaskSettings &settings);
const PLIV_TractMaskSettings &PLIV_tract_mask_settings(void);  // the record in force
using PLIV_TractMaskSettingsScope =
    ORNU_UpcallScope<PLIV_TractMaskSettings, PLIV_tract_mask_settings, PLIV_install_tract_mask_settings>;

// Installs PLIV_TractMaskExpression and PLIV_TractLengthWindow.
void PLIV_install_mask_controller_settings(void);

// The mask expression in use (PLIV_GetMaskEvalExpr), or null when the
// controller gives none (no controller, the expression switched off, or a
// text that does not parse): the masks then combine with "or".
const char *PLIV_TractMaskExpression(void);
// True with *min and *max (when given) the controller's tract-length
// limits while its length toggle is on; false without a mask controller
// or with the toggle off.
bool PLIV_TractLengthWindow(float *min, float *max);
