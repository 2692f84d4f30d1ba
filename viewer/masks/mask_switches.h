// The two switches of the mask controller: evaluate the mask expression,
// and mask tracts by their length.  Each has a "v" toggle in the window;
// the window installs what shows a new state in its toggle.
//
//   PLIV_Set_UseMaskEval(1, 1, 1);   // on, redraw, toggle follows
#pragma once

// Sets the switch of the global mask controller (nothing without one).
// With update_toggle the toggle is set (without its callback) when it
// shows another state; with redisplay the mask state is counted as
// changed and the viewers are redrawn.
void PLIV_Set_UseMaskEval(int on, int redisplay, int update_toggle);
void PLIV_Set_UseMaskLen(int on, int redisplay, int update_toggle);
