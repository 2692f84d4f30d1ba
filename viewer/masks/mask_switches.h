// The two switches of the mask controller: evaluate the mask expression,
// and mask tracts by their length.  Each has a "v" toggle in the window;
// the window installs what shows a new state in its toggle.
//
//   PLIV_Set_UseMaskEval(1, 1, 1);   // on, redraw, toggle follows
#pragma once

#include "runtime/upcall_scope.h"

// Sets the switch of the global mask controller (nothing without one).
// With update_toggle the toggle is set (without its callback) when it
// shows another state; with redisplay the mask state is counted as
// changed and the viewers are redrawn.
void PLIV_Set_UseMaskEval(int on, int redisplay, int update_toggle);
void PLIV_Set_UseMaskLen(int on, int redisplay, int update_toggle);

// What shows a state in a toggle (null: only the record changes).
typedef void (*PLIV_MaskToggleShowRoutine)(int on);
void PLIV_set_mask_toggle_show(PLIV_MaskToggleShowRoutine eval, PLIV_MaskToggleShowRoutine len);
// The routines in force.
void PLIV_mask_toggle_show(PLIV_MaskToggleShowRoutine *eval, PLIV_MaskToggleShowRoutine *len);
using PLIV_MaskToggleShowScope = ORNU_RoutinePairScope<PLIV_mask_toggle_show, PLIV_set_mask_toggle_show>;
