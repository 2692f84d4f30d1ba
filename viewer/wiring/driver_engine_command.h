// The run of an "EngineCommand" markup group from a driver (what the
// viewer-driving program Pelvane sends over a stream): the group is turned
// into an engine command list on its target viewer and object and run.
// Its environment settings ("ENV.%d") and "kill_pliv" are honoured only
// when PLIV_AllowEngineCommand allows peers' engine commands.  Every
// failure is reported and ends the run with nothing run; a failed engine
// run is also logged (with a pop-up).
#pragma once

// Installs the run as the routine of PLIV_zarlEngine2Engine
// (viewer/engine/driver_commands.h).
void PLIV_install_driver_engine_command(void);
