// Progress of the voxel loop: a bar redrawn on a terminal, or information
// lines at every tenth of the work.
#pragma once

struct isc_progress {
  bool enabled = false;
  int mode = 2;  // 1 bar, 2 line
  bool terminal = false;
  int total = 0;
  int done = 0;
  int last_step = 0;
  double start = 0.0, last = 0.0;
};

// mode: 0 auto, 1 bar, 2 line, 3 off.
void isc_progress_start(isc_progress &p, int mode, bool quiet, int total);
void isc_progress_step(isc_progress &p);
