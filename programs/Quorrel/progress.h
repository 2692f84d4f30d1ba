// The progress display of Quorrel's long tasks, on standard error: a bar
// redrawn in place or information lines every tenth of the work and when
// the clock says so (THD_progress_due_by_time), each with its ETA.
//
//   rsa_progress prog;
//   rsa_progress_start(&prog, o.progress, o.quiet, 3, "Data validation", n, "scans");
//   ... rsa_progress_step(&prog); ...
#pragma once

// One display, owned by the caller (one per loop, reusable).
struct rsa_progress {
  int active = 0;            // 1 when this display prints anything
  int style = 2;             // 1 bar, 2 milestone lines
  int is_tty = 0;            // standard error is a terminal
  int stage = 0;             // stage number shown as "[%d/5]"
  int total = 0;             // steps expected
  int done = 0;              // steps counted so far
  int last_tenth = 0;        // milestone (tenths of the total) last printed
  double start_time = 0.0;   // seconds when the display started
  double last_time = 0.0;    // seconds of the last print
  int shown_since_start = 0;  // a line came after the opening one
  char label[64] = "";       // what is being done, e.g. "Data validation"
  char unit[32] = "";        // what a step counts, e.g. "scans"
};

// Fills the record for total steps and prints the opening state.  mode is
// the -progress mode (auto, bar, line, off); quiet suppresses every display.
void rsa_progress_start(rsa_progress *p, int mode, int quiet, int stage, const char *label, int total,
                        const char *unit);
// Counts one step and prints when due (always at the last step).
void rsa_progress_step(rsa_progress *p);

// A time in seconds as "%lds", "%ldm%02lds" or "%ldh%02ldm%02lds".
void rsa_time_text(double t, char *buf, int size);
