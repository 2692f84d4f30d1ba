// Reports of the surface-dataset routines on standard error: a head that
// names the reporting routine, then the text and a line end.  Nothing is
// recorded in the message log (the dataset routines print only).
//
//   "Error %s (%s:%d):\n"           PLIV_DSET_ERR(...)
//   "Error %s: "  (one line)        PLIV_DSET_ERR1(...)
//   "Critical error %s (%s:%d):\n"  PLIV_DSET_CRIT(...)
//   "Warning %s:\n "                PLIV_DSET_WARN(...)
//   "Notice %s:\n"                  PLIV_DSET_NOTE(...)
//
// The macros expect the routine to define `static const char FuncName[]`.
#pragma once

enum PLIV_DsetReportKind {
  PLIV_DREP_ERROR = 0,       // head with source file and line
  PLIV_DREP_ERROR_LINE = 1,  // one line: "Error <routine>: <text>"
  PLIV_DREP_CRITICAL = 2,
  PLIV_DREP_WARNING = 3,
  PLIV_DREP_NOTICE = 4,
};

// Prints the head of `kind` for routine, file and line, then the formatted
// text and a line end (no line end is added when the text ends with one).
__attribute__((format(printf, 5, 6))) void PLIV_DsetReport(int kind, const char *routine, const char *file, int line,
                                                           const char *fmt, ...);

#define PLIV_DSET_ERR(...) PLIV_DsetReport(PLIV_DREP_ERROR, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_DSET_ERR1(...) PLIV_DsetReport(PLIV_DREP_ERROR_LINE, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_DSET_CRIT(...) PLIV_DsetReport(PLIV_DREP_CRITICAL, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_DSET_WARN(...) PLIV_DsetReport(PLIV_DREP_WARNING, FuncName, __FILE__, __LINE__, __VA_ARGS__)
#define PLIV_DSET_NOTE(...) PLIV_DsetReport(PLIV_DREP_NOTICE, FuncName, __FILE__, __LINE__, __VA_ARGS__)
