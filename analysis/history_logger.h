// The per-user command-history log and three small process utilities of
// the analysis programs.
//
// Every analysis program appends the command line it was started with to
// $HOME/.ornu.log, one line "[<ctime date>] <command line>" per run, so a
// user can later see which commands made which results.  Logging never
// stops a program: every failure only gives -1.
#pragma once

// Appends "[date] command line" to $HOME/.ornu.log under an exclusive lock
// (one retry after a short wait) and records the command line for the crash
// reports.  Nothing is written when the program name is empty, HOME is
// unset or ORNU_DONT_LOGFILE is yes.  Returns 0 when a line was appended,
// -1 otherwise.
int ORNU_logger(const char *pname, int argc, char **argv);

// Size in bytes of the history file; 0 when HOME is unset or there is no file.
long ORNU_logger_size(void);

// For a positive count, ends the process with status 0 (at once, without
// exit handlers) once that many milliseconds of real time have passed.
void ORNU_exit_alarm(int msec);

// Start-up hook of the programs; does nothing.
void program_start_hook(const char *pname);

// Number of dataset writes that the dataset writer has refused in this
// process so far (each "** cannot write '%s', dset is ..." counts one).
int THD_write_refusal_count(void);

