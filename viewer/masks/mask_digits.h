// The one-digit scales of the masks table's "A", "T" and "D" columns.
// Alpha and dimming (0..1) show as trunc(x * 9); transparency modes 1..17
// show in pairs as the digits 1..9 (1, 1, 2, 2, ..., 8, 8, 9), any other
// mode as 0.  A digit read back gives d / 9 and the mode 2d - 1.
//
//   PLIV_UnitToDigit(0.5f) == 4;   PLIV_DigitToTransMode(5) == 9
#pragma once

int PLIV_UnitToDigit(float x);
float PLIV_DigitToUnit(int d);
int PLIV_TransModeToDigit(int mode);
int PLIV_DigitToTransMode(int d);
