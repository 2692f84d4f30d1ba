#include "programs/Oskern/oskern_workers.h"

#include <algorithm>

#include "runtime/worker_threads.h"

int trdm_worker_count(int jobs, int cells) {
  int n = jobs < 1 ? 1 : std::min(jobs, 256);
  return std::max(1, std::min(n, cells));
}

void trdm_for_cells(int jobs, int ncell, const std::function<void(int)> &fn) {
  ORNU_parallel_for(ncell, trdm_worker_count(jobs, ncell), [&](int cell, int) { fn(cell); });
}
