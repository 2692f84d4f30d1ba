// Commands from outside a running viewer: an "EngineCommand" markup group
// (what the viewer-driving program Pelvane sends over a stream) handed to
// the routine that runs it, one driver command line run here or handed to
// Pelvane, and the output plug on which answers to the driver are written.
//
// The group is run by the routine of PLIV_DriverCommandHooks, which the
// viewer's start-up installs (viewer/wiring/driver_engine_command.h); a
// program without it runs no group.  Pelvane is started with an argument
// vector, never through a shell.
#pragma once

#include <cstdio>

#include "markup/ni_element.h"
#include "runtime/upcall_scope.h"

typedef struct {
  // Runs one "EngineCommand" group on its target viewer and object.
  // Headless: "No engine commands from a driver are run in this program"
  // and nothing run.
  void (*engine_command)(NI_group *ngr);
} PLIV_DriverCommandHooks;
// Installs a copy of hooks (a null member: the headless routine).
void PLIV_install_driver_command_hooks(const PLIV_DriverCommandHooks &hooks);
const PLIV_DriverCommandHooks &PLIV_driver_command_hooks(void);  // the record in force
using PLIV_DriverCommandHooksScope =
    ORNU_UpcallScope<PLIV_DriverCommandHooks, PLIV_driver_command_hooks, PLIV_install_driver_command_hooks>;

// Runs one "EngineCommand" group through the record above.
void PLIV_zarlEngine2Engine(NI_group *ngr);

// Runs one driver command line: mode 1 starts "Pelvane" with the words of
// the line as its arguments (in the background, no shell); any other mode
// would run the actions here with the driver's command parser, which this
// system does not have: such a line is refused with a message.  True for a
// null line or a started program.
bool PLIV_MakeMeDo(const char *line, int mode);

// The stream for answers to the driver: PLIV_OUTPLUG (appended to), or
// standard output when unset, "stdout", unsafe or not openable.  Chosen
// once and kept open.
FILE *PLIV_GetOutplug(void);
