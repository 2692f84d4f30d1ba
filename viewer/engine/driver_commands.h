// Commands from outside a running viewer: an "EngineCommand" markup group
// (what the viewer-driving program Pelvane sends over a stream) turned into
// an engine command list and run, one driver command line run here or
// handed to Pelvane, and the output plug on which answers to the driver are
// written.
//
// A group's environment settings ("ENV.%d") and "kill_pliv" are honoured
// only when PLIV_AllowEngineCommand allows peers' engine commands; Pelvane
// is started with an argument vector, never through a shell.
#pragma once

#include <cstdio>

#include "markup/ni_element.h"

// What needs the window code or the driver's parser; null members: the
// step reports that it is not available (headless) and does nothing.
typedef struct {
  bool (*load_visual_state)(const char *fname, void *sv);
  bool (*load_seg_do)(const char *fname, void *sv);
  bool (*apply_visual_state)(NI_group *ngr, void *sv);
  void (*set_fore_smoothing)(void *sv, int n);
  void (*set_final_smoothing)(void *sv, int n);
  // Labels at the object's selection (new text, caller frees), or null.
  char *(*labels_at_selection)(void *ado);
  // True when the object's controller window exists on the screen.
  bool (*controller_window)(void *ado);
  // Parses a driver command line and runs its actions: 1 all ran, 0 one
  // failed, -1 one asked the program to end.
  int (*run_driver_line)(const char *line);
  // Closes the display connection before "kill_pliv" ends the process.
  void (*close_display)(void);
} PLIV_DriverServices;
extern PLIV_DriverServices PLIV_driver_services;

// Runs one "EngineCommand" group on its target viewer and object (see the
// header comment); every failure is reported and ends the routine with
// nothing run.  A failed engine run is also logged (with a pop-up).
void PLIV_zarlEngine2Engine(NI_group *ngr);

// Runs one driver command line: mode 1 starts "Pelvane" with the words of
// the line as its arguments (in the background, no shell); any other mode
// runs the actions here.  True for a null line, a started program or when
// every action ran.
bool PLIV_MakeMeDo(const char *line, int mode);

// The stream for answers to the driver: PLIV_OUTPLUG (appended to), or
// standard output when unset, "stdout", unsafe or not openable.  Chosen
// once and kept open.
FILE *PLIV_GetOutplug(void);
