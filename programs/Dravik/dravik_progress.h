// Progress of the voxel loop: a bar redrawn on a terminal, or information
// lines at every tenth of the work (the shared display of the programs).
#pragma once

#include "analysis/progress_display.h"

struct isc_progress {
  THD_progress shown{};
  long long done = 0;
};

// mode: 0 auto, 1 bar, 2 line, 3 off.
void isc_progress_start(isc_progress &p, int mode, bool quiet, int total);
void isc_progress_step(isc_progress &p);
