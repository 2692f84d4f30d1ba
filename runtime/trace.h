#pragma once
// Debug trace: the process-wide routine-name stack, the last status text,
// the history ring of recent trace lines, and their printers.
//
// Every traced routine starts with ENTRY("name"); and leaves with
// RETURN(value); or EXRETURN;.  STATUS("text"); records what it is doing.
// ENTRY declares a scope guard, so a routine that leaves some other way
// (an exception, a plain return) still pops its name.
//
// The state belongs to the main thread: on other threads the steps do
// nothing.  With DBG_trace below 2 nothing is printed; the steps only store the raw
// fields of each line in the history ring, and the lines are formatted when
// the ring is printed.

#include <cstdio>

#define DBG_MAX_DEPTH 1024
#define DBG_NHIST 32
#define DBG_LINE_SIZE 2048
#define DBG_STATUS_SIZE 1024

// routine-name stack; entry 0 is "Bottom of Debug Stack"
extern const char* DBG_rout[DBG_MAX_DEPTH];
extern int DBG_num;          // used entries of DBG_rout (never below 1 after a pop)
extern int DBG_trace;        // 0 off, 1 light, 2 full (only 2 prints)
extern int DBG_hist;         // non-zero: keep the history ring
extern FILE* DBG_fp;         // where level-2 trace lines go (stdout when null)
extern int DBG_stoff;        // non-zero: the steps do nothing
extern char last_status[DBG_STATUS_SIZE];  // text of the last STATUS step
extern int nhist_status;     // ring slot that the next line goes into
extern FILE* DBG_traceback_fp;  // where DBG_traceback prints (stderr when null)
extern char* DBG_command_line;  // owned copy of the run's command line, or null
extern int DBG_overflow;     // pushes refused because the stack was full

// Allocates the history ring if it does not exist yet.
void DBG_setup_hist_status(void);

// Prints the history ring, oldest line first, to fp (stderr when null);
// nothing before the ring exists.  Then the recorded command line.
void DBG_print_history(FILE* fp);

// Prints the last status text, the routine stack (innermost first, without
// the bottom marker) and the recorded command line to DBG_traceback_fp.
void DBG_traceback(void);

// Prints the routine-name stack alone to fp (stderr when null), innermost
// first, one "%*.*s%s\n" line per level indented by its depth, down to the
// bottom marker; "[No debug tracing stack: DBG_num=%d]\n" for a negative
// depth.
void DBG_print_stack(FILE* fp);

// Async-signal-safe forms of the two printers, writing with write(2) to a
// descriptor.  The crash handler uses these.
void DBG_print_history_fd(int fd);
void DBG_traceback_fd(int fd);

// Replaces the recorded command line (a copy is kept; null clears it).
void DBG_set_command_line(const char* cmd);

// Sets DBG_trace from ORNU_TRACE (y -> 1, Y -> 2) and opens ORNU_TRACE_FILE
// for writing as DBG_fp when it is set.  Program mains call this first.
void DBG_setup_from_environ(void);
// After the environment start-up, which loads the resource files
// (~/.ornurc, unless -skip_ornurc): ORNU_TRACE and ORNU_TRACE_FILE that
// only a resource file gives take effect now, so that the settings a user
// puts there count for tracing too.  Those the environment gave stay.
void DBG_setup_from_settings(void);

// The three steps, as plain calls (the macros below use them).
// DBG_entry_step returns 1 when it pushed the name.
int DBG_entry_step(const char* rout, const char* file, int line);
void DBG_exit_step(const char* file, int line);
void DBG_status_step(const char* text);

// Formats the ring slot i (0..31) into buf; returns its length (0 for an
// empty slot).  Exposed for tests and the crash handler.
int DBG_format_hist_slot(int i, char* buf, int size);

struct DBG_scope_guard {
  const char* file_;
  int line_;
  bool pushed_;
  DBG_scope_guard(const char* rout, const char* file, int line)
      : file_(file), line_(line), pushed_(DBG_entry_step(rout, file, line) != 0) {}
  ~DBG_scope_guard() {
    if (pushed_) DBG_exit_step(file_, line_);
  }
  DBG_scope_guard(const DBG_scope_guard&) = delete;
  DBG_scope_guard& operator=(const DBG_scope_guard&) = delete;
};

#if defined(__FILE_NAME__)
#define DBG_SOURCE_FILE __FILE_NAME__
#else
#define DBG_SOURCE_FILE __FILE__
#endif

// The guard's destructor runs the EXIT step after the return value has been
// computed, with the line of the return point that set line_.
#define ENTRY(rout) DBG_scope_guard DBG_guard_((rout), DBG_SOURCE_FILE, __LINE__)
#define RETURN(val)               \
  do {                            \
    DBG_guard_.line_ = __LINE__;  \
    return (val);                 \
  } while (0)
#define EXRETURN                  \
  do {                            \
    DBG_guard_.line_ = __LINE__;  \
    return;                       \
  } while (0)
#define STATUS(str) DBG_status_step(str)
