// The viewer's visual-state file (".zarl.vvs"): one markup element
// "Viewer_Visual_Setting" whose attributes hold the camera rotation and
// translation, field of view, background colour, window size and position,
// the object controller's position and the display switches.  Saving
// builds the element and writes it; loading reads the first element of a
// file and applies its attributes; applying takes any element's attributes.
//
//   PLIV_SaveVisualState("left", sv);   // writes left.zarl.vvs
//   PLIV_LoadVisualState("left", sv);
//
// Window positions and sizes reach the windows through the hooks below.
#pragma once

#include <string>

#include "runtime/upcall_scope.h"
#include "viewer/surface_viewer.h"

typedef struct {
  // The viewer's shell position and its screen's size; false without a window.
  bool (*shell_position)(PLIV_SurfaceViewer *sv, int *x, int *y, int *screen_w, int *screen_h);
  void (*move_shell)(PLIV_SurfaceViewer *sv, int x, int y);
  void (*resize_shell)(PLIV_SurfaceViewer *sv, int width, int height);
  // The position of the open object controller whose place is saved; false
  // when none is open.
  bool (*controller_position)(PLIV_SurfaceViewer *sv, int *x, int *y);
  // Opens (or raises) the focus object's controller and moves it; false
  // when it cannot be opened.
  bool (*move_controller)(PLIV_SurfaceViewer *sv, int x, int y);
} PLIV_VisualStateWindowHooks;
// Installs the hooks (copied; a null member: the headless
// routines, which find no window and move nothing).
void PLIV_install_visual_state_window_hooks(const PLIV_VisualStateWindowHooks &hooks);
const PLIV_VisualStateWindowHooks &PLIV_visual_state_window_hooks(void);  // the record in force
using PLIV_VisualStateWindowHooksScope = ORNU_UpcallScope<PLIV_VisualStateWindowHooks, PLIV_visual_state_window_hooks,
                                                          PLIV_install_visual_state_window_hooks>;

// The stream file name of fname: fname with ".zarl.vvs" appended unless it
// ends with it; "test.zarl.vvs" for null or empty.
std::string PLIV_visual_state_file_name(const char *fname);
// Writes sv's visual state to the file of fname.  Nothing is written for a
// null viewer or one without a current view state.  An existing file is
// replaced only under the overwrite rule.  True when the file was written;
// false after a message otherwise.
bool PLIV_SaveVisualState(const char *fname, PLIV_SurfaceViewer *sv);
// Reads the first element of the file of fname and applies it to sv; false
// after a message when the file cannot be opened or read or the apply
// fails.  A clipping-plane file it names is a plain file name in the
// directory of fname (PLIV_ApplyVisualState: in the current directory).
bool PLIV_LoadVisualState(const char *fname, PLIV_SurfaceViewer *sv);
// Applies the attributes of markup element nel to sv (see the file
// comment).  Values out of their range (window sizes from 1 to 10000,
// fields of view above 0 and below 180, polygon modes 0-4, culling modes
// 0-2) are not applied, with a warning.  False after "NULL input" for a
// null element or viewer.
bool PLIV_ApplyVisualState(void *nel, PLIV_SurfaceViewer *sv);

