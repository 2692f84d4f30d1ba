#include "programs/Oskern/oskern_workers.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

int trdm_worker_count(int jobs, int cells) {
  int n = jobs < 1 ? 1 : std::min(jobs, 256);
  return std::max(1, std::min(n, cells));
}

void trdm_for_cells(int jobs, int ncell, const std::function<void(int)> &fn) {
  const int nthreads = trdm_worker_count(jobs, ncell);
  if (nthreads <= 1) {
    for (int c = 0; c < ncell; c++) fn(c);
    return;
  }
  std::atomic<int> next{0};
  auto body = [&]() {
    for (int c = next.fetch_add(1); c < ncell; c = next.fetch_add(1)) fn(c);
  };
  std::vector<std::thread> pool;
  pool.reserve((size_t)nthreads - 1);
  for (int w = 1; w < nthreads; w++) pool.emplace_back(body);
  body();
  for (std::thread &t : pool) t.join();
}
