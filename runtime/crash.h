#pragma once
// Fatal-signal handlers.  A fatal signal prints the last status text, the
// routine-name stack and the command line on stderr and, unless the user
// interrupted or terminated the program, appends a crash report (with the
// recent trace history) to ~/.ornu.crashlog.  The temporary files of
// writes in progress (runtime/temporary_files.h) are removed first.  Both handlers use only
// async-signal-safe calls (write, open, close, _exit) and never return.

void DBG_crash_handler(int sig);
void PLIV_crash_handler(int sig);

// Installs DBG_crash_handler for SIGPIPE, SIGSEGV, SIGINT, SIGBUS, SIGTERM
// and SIGABRT, and records the home directory for the crash log.
void ORNU_install_crash_handlers(void);
// Installs PLIV_crash_handler for SIGINT, SIGBUS, SIGSEGV and SIGTERM.
void PLIV_install_crash_handlers(void);
