#pragma once

#include <signal.h>

// Fatal-signal handlers.  A fatal signal prints the last status text, the
// routine-name stack and the command line on stderr and, unless the user
// interrupted or terminated the program, appends a crash report (with the
// recent trace history) to ~/.ornu.crashlog.  The temporary files of
// writes in progress (runtime/temporary_files.h) are removed first.  Both handlers use only
// async-signal-safe calls (write, open, close, nanosleep, _exit) and never
// return, except for a signal left to a held section (below).
//
// One handler ends the run: while it removes the temporaries and reports,
// the signals that may be held (below) are blocked in its thread, and a
// handler that another thread enters meanwhile waits for the process to
// end, so that a second interrupt, a termination or a burst of real-time
// signals never cuts the cleanup or its report.  A fault in the handler
// itself ends the process at once.

void DBG_crash_handler(int sig);
void PLIV_crash_handler(int sig);

// Installs DBG_crash_handler for SIGPIPE, SIGSEGV, SIGINT, SIGBUS, SIGTERM
// and SIGABRT, and records the home directory for the crash log.  Every
// other signal whose default ends the process gets the handler too: those
// from outside (SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR, SIGSTKFLT and the real-time
// signals) end the run as SIGINT and SIGTERM do, without a crash log; the
// faults (SIGILL, SIGFPE, SIGTRAP, SIGSYS) as a crash.  SIGPIPE (a reader
// that closed the output pipe) ends the run quietly, as a broken pipe ends
// a program.
void ORNU_install_crash_handlers(void);
// Installs PLIV_crash_handler for SIGINT, SIGBUS, SIGSEGV and SIGTERM, and
// for the other signals as above.
void PLIV_install_crash_handlers(void);

// The signals a section holds back: those from outside (SIGINT, SIGTERM
// and the others above) and SIGPIPE.
void ORNU_held_signal_set(sigset_t* set);
// A section that holds those signals back, in every thread of the process:
// a handler that takes one while a section is open leaves it to the last
// section to end, which raises it again; a section that begins while a
// handler is ending the run waits for the process to end.  The caller
// blocks them in its own thread as well (runtime/temporary_output.h).
void ORNU_hold_outside_signals(void);
void ORNU_release_outside_signals(void);
