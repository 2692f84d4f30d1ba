// The viewer driver's "viewer_cont" command: the background colour, the
// I/O notices, the auto-record name, and key presses replayed on a viewer
// exactly as typed, with repetition counts, redraws and pauses.  The
// options come from the driving program as markup attributes (outside
// input): each is checked, and no option runs anything but the viewer's own
// key routines.
//
//   PLIV_ViewerContOptions(sv, ngr);   // "bkg_col", "N_Key", "Key_0", ...
#pragma once

#include "markup/ni_element.h"
#include "runtime/upcall_scope.h"
#include "viewer/surface_viewer.h"

// What the window gives the replay: a redraw of the viewer now in place of
// its pending one (between key presses), a pause for the user (false when
// the user stops), the I/O notice switch, and a "Redisplay" run at the head
// of a list of its own (after a new background colour).  The record starts
// with headless routines that do nothing (a pause then does not wait); a
// null member installed puts its headless routine back.
typedef struct {
  void (*redisplay_now)(PLIV_SurfaceViewer *sv);
  bool (*pause_for_user)(PLIV_SurfaceViewer *sv, const char *text);
  void (*set_io_notify)(int on);
  void (*redisplay)(PLIV_SurfaceViewer *sv);
} PLIV_DriverKeyHooks;
void PLIV_install_driver_key_hooks(const PLIV_DriverKeyHooks &hooks);
const PLIV_DriverKeyHooks &PLIV_driver_key_hooks(void);  // the record in force
using PLIV_DriverKeyHooksScope =
    ORNU_UpcallScope<PLIV_DriverKeyHooks, PLIV_driver_key_hooks, PLIV_install_driver_key_hooks>;

// Presses key (a key text such as "ctrl+r", "Shift+a", "Left", "F3") on sv
// with value for the keys that take a text (J, L, F11).  False after "No
// good key for %s", "Don't know how to deal with %s in drive mode" or
// "Failed in Key function.".
bool PLIV_DriveKey(PLIV_SurfaceViewer *sv, const char *key, const char *value);

// Applies the options of a "viewer_cont" group to sv, in the order
// inout_notify, bkg_col, autorecord, N_Key.  Keys: for k below "N_Key",
// "Key_%d" ("~" or absent: none) pressed "Key_rep_%d" times (absent: 0),
// redrawn after each press when "Key_redis_%d" is non-zero or a pause is
// set, with "Key_pause_%d" seconds between presses (negative: wait for the
// user); "Key_strval_%d" is the text of the keys that take one.  A count,
// repetition or pause that is not a finite number of sensible size is
// refused with a message.  False after a refused option (the others still
// apply).
bool PLIV_ViewerContOptions(PLIV_SurfaceViewer *sv, const NI_group *ngr);
