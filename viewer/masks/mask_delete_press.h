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

#include "runtime/upcall_scope.h"

// Time-out services of the toolkit, installed by the mask controller window:
// add starts a one-shot time-out of ms milliseconds that calls
// PLIV_MaskDeleteTimeout(row) and returns its id (nonzero); remove cancels
// one.  Without them no time-out is started (the deletion stays armed until
// the next press).
typedef unsigned long (*PLIV_MaskTimeoutAdd)(unsigned long ms, int row);
typedef void (*PLIV_MaskTimeoutRemove)(unsigned long id);
void PLIV_set_mask_timeouts(PLIV_MaskTimeoutAdd add, PLIV_MaskTimeoutRemove remove);
// The routines in force.
void PLIV_mask_timeouts(PLIV_MaskTimeoutAdd *add, PLIV_MaskTimeoutRemove *remove);
using PLIV_MaskTimeoutsScope = ORNU_RoutinePairScope<PLIV_mask_timeouts, PLIV_set_mask_timeouts>;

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
