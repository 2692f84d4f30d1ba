// Oskern's worker threads (-jobs).
#pragma once

#include <functional>

// Threads to use for jobs (the -jobs value; 0 when not given): jobs, or 1
// when 0, never more than cells or 256.
int trdm_worker_count(int jobs, int cells);

// Runs fn(cell) for cell = 0..ncell-1 on trdm_worker_count(jobs, ncell)
// threads (the calling thread is one of them).  Cells are taken in
// increasing order from a shared counter and each writes only its own
// results, so what is computed does not depend on jobs.  fn must not print
// or exit; callers report failures after the call, in cell order.
void trdm_for_cells(int jobs, int ncell, const std::function<void(int)> &fn);
