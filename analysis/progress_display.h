// Progress of a long loop on standard error: on a terminal a bar redrawn in
// place; otherwise (a log file, a pipe) one information line at the start
// and at every tenth of the work, so that logs never collect carriage
// returns.  A long run is never silent for long: a line also comes once a
// minute has passed without one since the start, and whenever ten minutes
// pass without one (the bar is redrawn every few seconds once the first
// minute has passed), each with the time left at the rate so far.
//
//   THD_progress p;
//   THD_progress_start(&p, "Pammick: permuting", "permuting", "relabelings", total, mode, quiet);
//   ... THD_progress_set(&p, done); ...
//
// Line form: "++ <label> D/N <unit> complete (P%, R <unit>/s, about T left)".
// Bar form:  "++ <bar_label> [####----] D/N (P%), R <unit>/s, about T left".
#pragma once

#include <string>

// Display modes of THD_progress_start.
enum { THD_PROGRESS_AUTO = 0, THD_PROGRESS_BAR = 1, THD_PROGRESS_LINE = 2, THD_PROGRESS_OFF = 3 };

typedef struct THD_progress {
  int enabled;         // 0: nothing is shown
  int bar;             // 1: the redrawn bar, 0: milestone lines
  int terminal;        // standard error is a terminal
  long long total;     // units of work
  long long done;      // units completed
  int last_tenth;      // last milestone line shown (0..10)
  int last_cells;      // bar cells drawn at the last redraw
  double start;        // seconds at the start
  double last_shown;   // seconds at the last line or redraw
  int shown_since_start;  // a line or redraw came after the opening one
  char label[160];     // line-form label
  char bar_label[64];  // bar-form label
  char unit[32];       // unit word (plural)
} THD_progress;

// Starts the display (AUTO: a bar on a terminal, else lines).  Nothing is
// shown when quiet, in OFF mode or when total < 1.
void THD_progress_start(THD_progress *p, const char *label, const char *bar_label, const char *unit,
                        long long total, int mode, int quiet);
// Units per second after `elapsed` seconds of the millisecond clock.  Below
// its resolution the elapsed time counts as one millisecond: a rate of 0
// for work already done would read as a stall.
double THD_progress_rate(double done, double elapsed);

// Records that `done` units are complete (a count, not an increment) and
// shows what the mode asks for.  The lines the clock makes due come at the
// first call after their time.
void THD_progress_set(THD_progress *p, long long done);

// When a loop that shows its progress only at milestones also shows it for
// the clock: a minute after the start (`since_start` seconds) without a
// line since, or ten minutes after the last one (`since_last`), with
// `shown_since_start` saying whether a line came after the opening one.
bool THD_progress_due_by_time(double since_start, double since_last, bool shown_since_start);
// ", about T left" for `remaining` units at `rate` units per second (T as
// "1h 2m 3s", whole seconds), ", under 1s left" below a second, or "" when
// nothing is left or the rate is not known.
std::string THD_progress_left_text(double remaining, double rate);
// A duration of `secs` seconds as "1h 2m 3s" (whole seconds; "2m 5s",
// "45s", "3d 4h 0m 0s").
std::string THD_progress_duration_text(double secs);

// The least count at or past step t of m equal steps of total units.
long long THD_progress_mark(long long total, long long t, long long m);
// The least count at which THD_progress_set gives its next line (line
// mode); LLONG_MAX when none is left to give.
long long THD_progress_next_line(const THD_progress *p);
