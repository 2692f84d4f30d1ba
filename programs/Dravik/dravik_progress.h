// Progress of Dravik's voxel loop on standard error: a bar redrawn in place
// (at most once a second, always at the end) or information lines at every
// tenth of the work and when the clock says so (THD_progress_due_by_time),
// each with the time left.
#pragma once

struct isc_progress {
  bool enabled = false;  // mode not off, not -quiet, total > 0
  int mode = 2;          // 1 bar, 2 line (auto: bar on a terminal, else line)
  bool terminal = false;  // standard error is a terminal
  int total = 0;         // voxels (or ROIs) of the loop
  int done = 0;          // voxels completed
  int last_step = 0;     // last tenth printed
  double start = 0.0;    // seconds at the start
  double last_print = 0.0;  // seconds at the last print
  bool shown_since_start = false;  // a line came after the opening one
};

// Fills the record and shows the initial state.  mode: 0 auto, 1 bar,
// 2 line, 3 off.
void isc_progress_start(isc_progress &p, int mode, bool quiet, int total);
// Counts one completed voxel and prints when due.
void isc_progress_step(isc_progress &p);
