// Values typed in the mask controller's tables: a mask row's letter, label,
// shape, centre, size, colour and one-digit alpha, transparency and
// dimming; the mask expression; the tract-length limits.  Every text comes
// from the user (or a mask file) and is parsed strictly: a text that is not
// a value of the cell is refused and the cell shows the value in force.
//
//   PLIV_SetMaskTableValueNew(2, 4, "10, 20, 30", 1, 1, PLIV_NO_UNITS);  // row 2's centre
#pragma once

// The masks table, row (1 .. rows - 1) and column (1 letter, 2 label, 3
// type, 4 centre, 5 size, 6 colour, 7 alpha, 8 transparency, 9 dimming).
// With write_back the cell shows the value applied.  False after a message
// for no controller, a percent unit, a row or column below 1, a row
// without a mask; true otherwise (also for a refused text, which changes
// nothing; the cell then shows the value in force).  Alpha, transparency
// and dimming take one integer, clamped to 0..9; anything else is refused.
bool PLIV_SetMaskTableValueNew(int row, int col, const char *text, int write_back, int redisplay, int units);

// The expression cell (row 0, column 1): a text that translates becomes the
// expression in force, in compact form; one that does not is refused (the
// cell shows the expression in force again) and the result is false.
bool PLIV_SetMaskEvalTableValueNew(int row, int col, const char *text, int write_back, int redisplay, int units);

// The tract-length limits (column 1 minimum, 2 maximum) within 0..2000,
// each kept at least 1 apart from the other; while no maximum is set (it
// is below the minimum) a typed minimum is taken as it is and the maximum
// lifted to 2000.  A value outside 0..2000 rings the bell, the cell shows
// the limit in force and the result is false.
bool PLIV_SetMaskLenTableValueNew(int row, int col, int write_back, int redisplay, int units, float v);
