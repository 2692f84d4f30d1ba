/*
 * Picks a thread count from the environment or the hardware, and runs a loop whose workers draw
 * item numbers from one shared atomic counter. The calling thread works beside the threads it
 * starts, then joins them before rethrowing the first stored exception.
 */
#include "runtime/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int ORNU_thread_count(void) {
  for (const char *name : {"ORNU_NUM_THREADS", "OMP_NUM_THREADS"}) {
    const char *e = getenv(name);
    if (e != nullptr && *e != '\0') {
      char *end = nullptr;
      const long v = strtol(e, &end, 10);
      // Text after the digits is ignored, so "8,4" gives 8, while "0" or "abc" moves on to the
      // next variable.
      if (end != e && v >= 1) return int(std::min(v, 256L));
    }
  }
  const unsigned hc = std::thread::hardware_concurrency();
  return hc >= 1 ? int(std::min(hc, 256u)) : 1;
}

void ORNU_parallel_for(int n, int nthreads, const std::function<void(int item, int worker)> &fn) {
  if (n <= 0) return;
  const int nt = std::max(1, std::min(nthreads, n));
  if (nt == 1) {
    for (int i = 0; i < n; i++) fn(i, 0);
    return;
  }
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto body = [&](int worker) {
    for (int i = next.fetch_add(1); i < n && !stop.load(); i = next.fetch_add(1)) {
      try {
        fn(i, worker);
      } catch (...) {
        std::lock_guard<std::mutex> hold(failure_lock);
        // Later exceptions are dropped; only the first is kept.
        if (!failure) failure = std::current_exception();
        stop = true;
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(size_t(nt - 1));
  for (int w = 1; w < nt; w++) pool.emplace_back(body, w);
  body(0);
  for (std::thread &t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}
