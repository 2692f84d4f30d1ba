#pragma once

#include <signal.h>

// Fatal-signal handlers.  A fatal signal prints the last status text, the
// routine-name stack and the command line on stderr and, unless the user
// interrupted or terminated the program, appends a crash report (with the
// recent trace history) to ~/.ornu.crashlog.  The temporary files of
// writes in progress (runtime/temporary_files.h) are removed first.  Both handlers use only
// async-signal-safe calls (write, open, close, _exit) and never return.

void DBG_crash_handler(int sig);
void PLIV_crash_handler(int sig);

// Installs DBG_crash_handler for SIGPIPE, SIGSEGV, SIGINT, SIGBUS, SIGTERM
// and SIGABRT, and records the home directory for the crash log.  Every
// other signal whose default ends the process gets the handler too: those
// from outside (SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT and the real-time
// signals) end the run as SIGINT and SIGTERM do, without a crash log; the
// faults (SIGILL, SIGFPE, SIGTRAP, SIGSYS) as a crash.
void ORNU_install_crash_handlers(void);
// Installs PLIV_crash_handler for SIGINT, SIGBUS, SIGSEGV and SIGTERM, and
// for the other signals as above.
void PLIV_install_crash_handlers(void);

// The signals from outside (SIGINT, SIGTERM and the others above).
void ORNU_outside_signal_set(sigset_t* set);
// A section that holds the signals from outside back, in every thread of
// the process: a handler that takes one while a section is open leaves it
// to the last section to end, which raises it again.  The caller blocks
// them in its own thread as well (runtime/temporary_output.h).
void ORNU_hold_outside_signals(void);
void ORNU_release_outside_signals(void);
