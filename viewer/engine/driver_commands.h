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

// Runs one "EngineCommand" group on its target viewer and object (see the
// header comment); every failure is reported and ends the routine with
// nothing run.  A failed engine run is also logged (with a pop-up).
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
