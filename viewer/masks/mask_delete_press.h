// The two-press delete of a mask row: a press on a row's "x" arms the
// deletion (the title shows "X") for five seconds; a second press on the
// same row within that time deletes the mask; a press on another row, or
// the time-out, disarms.  The pending time-out is removed as soon as the
// deletion is confirmed or cancelled, so it never cuts a later arming.
//
//   PLIV_MaskDeletePress(mask->idcode_str);   // arms
//   PLIV_MaskDeletePress(mask->idcode_str);   // deletes
//   PLIV_MaskDeleteTimeout(row);              // what the time-out calls
#pragma once

// The time-out of an armed deletion comes from the mask window's hooks
// (viewer/masks/mask_window_hooks.h); without the window none is started
// (the deletion stays armed until the next press).

// Milliseconds an armed deletion waits for its confirmation.
#define PLIV_MASK_DELETE_WAIT_MS 5000

// A press on the title cell of the row that holds idcode.  False after a
// message when there is no mask controller or table ("Should not happen for
// mask interface"), no row ("No mask to delete", once until a deletion), or
// no row holds the code ("Failed to find object"); true otherwise.
bool PLIV_MaskDeletePress(const char *idcode);

// The time-out of an armed deletion of row: disarms it when it is still the
// armed row (its title shows "x" again).
void PLIV_MaskDeleteTimeout(int row);
