// The mask controller's settings that the tract drawing reads.
#pragma once

// Installs the tract drawing's mask expression and tract-length window
// queries.
void PLIV_install_mask_controller_settings(void);

// The mask expression in use (PLIV_GetMaskEvalExpr), or null when the
// controller gives none (no controller, the expression switched off, or a
// text that does not parse): the masks then combine with "or".
const char *PLIV_TractMaskExpression(void);
// True with *min and *max (when given) the controller's tract-length
// limits while its length toggle is on; false without a mask controller
// or with the toggle off.
bool PLIV_TractLengthWindow(float *min, float *max);
