// Clock texts and elapsed time of the surface library: the time of day that
// stamps notices, the millisecond stamp of snapshot file names, a stopwatch
// over a caller-owned time value, and named clocks that report on standard
// error.
#pragma once

#include <sys/time.h>

// Local time as "HH:MM:SS" in a static buffer that every call overwrites
// (not to be freed).
const char *PLIV_time(void);

// Local date and time with milliseconds, "yymmdd_HHMMSS.mmm", in a static
// buffer that every call overwrites (not to be freed).  Seconds and
// milliseconds come from one reading of the clock.
const char *PLIV_time_stamp(void);

// Stopwatch.  report 0 stores the present time in *t and returns 0; any
// other value leaves *t alone and returns the seconds elapsed since *t.
float PLIV_etime(struct timeval *t, int report);

// One named clock.  A clock is known by the first PLIV_CLOCK_NAME_MAX
// characters of its name; an empty name marks a free entry.
#define PLIV_CLOCK_NAME_MAX 99
#define PLIV_MAX_NAMED_CLOCKS 50
typedef struct {
  char name[PLIV_CLOCK_NAME_MAX + 1];
  double last_total;     // seconds from start to the last report; -1: not reported since the restart
  struct timeval start;  // when the clock was (re)started
} PLIV_NamedClock;

// The table of named clocks: entries used from 0 upwards, never removed one
// by one; at most PLIV_MAX_NAMED_CLOCKS - 1 are ever in use.
typedef struct {
  PLIV_NamedClock NamedClocks[PLIV_MAX_NAMED_CLOCKS];
  int N_NamedClocks;
} PLIV_NamedClockTable;

// The table PLIV_etime2 works on: the one installed with
// PLIV_set_named_clocks (the viewer's common-fields record), else a table of
// this library.  Never null.
PLIV_NamedClockTable *PLIV_named_clocks(void);
// Installs the table to use (null goes back to the library's own); the
// caller keeps ownership and sets N_NamedClocks to 0 before use.
void PLIV_set_named_clocks(PLIV_NamedClockTable *table);

// Named clocks.  name null: clears the table, returns -1.  Otherwise finds
// or enters the clock and returns its index; message null restarts it
// silently; a message prints the time since the last report and since the
// restart, with place when given.  -1 with an error report when a new name
// does not fit.
int PLIV_etime2(const char *name, const char *message, const char *place);
