// The one way the viewer library ends the application: where a user's
// action says so (the last viewer window closed, Quit).
#pragma once

// Flushes standard output and error and exits with status.
[[noreturn]] void PLIV_end_application(int status);
