// The one way the viewer library ends the application: where a user's
// action says so (the last viewer window closed, Quit).
#pragma once

// Flushes standard output and error and exits with status.
[[noreturn]] void PLIV_end_application(int status);

// Quit: closes the controllers' display (through the toolkit, which owns
// it: from inside a callback it is closed once the callback returns) and
// ends the application with status 0.
[[noreturn]] void PLIV_quit_application(void);
