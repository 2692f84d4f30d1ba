#include "programs/Dravik/dravik_progress.h"

void isc_progress_start(isc_progress &p, int mode, bool quiet, int total) {
  p.done = 0;
  THD_progress_start(&p.shown, "Dravik: inference", "Dravik", "voxels", total, mode, quiet ? 1 : 0);
}

void isc_progress_step(isc_progress &p) { THD_progress_set(&p.shown, ++p.done); }
