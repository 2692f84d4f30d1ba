/*
 * Checks the parallel loop and the choice of its thread count. The loop tests count calls per item
 * and check the worker numbers, then let one item throw to see the failure reach the caller. The
 * last test sets environment variables, which belong to the whole process, and removes them at the
 * end.
 */
#include "runtime/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <vector>

TEST(WorkerThreads, EveryItemRunsOnceOnAWorkerInRange) {
  for (int nt : {1, 3, 8, 50}) {
    const int n = 1000;
    std::vector<std::atomic<int>> seen(n);
    std::atomic<int> bad_worker{0};
    ORNU_parallel_for(n, nt, [&](int i, int w) {
      // Items run on different threads, so the counters are atomic. Worker numbers stay below the
      // smaller of the thread count and the item count.
      seen[size_t(i)]++;
      if (w < 0 || w >= std::min(nt, n)) bad_worker++;
    });
    for (int i = 0; i < n; i++) EXPECT_EQ(seen[size_t(i)].load(), 1) << "item " << i << " threads " << nt;
    EXPECT_EQ(bad_worker.load(), 0);
  }
  int calls = 0;
  ORNU_parallel_for(0, 8, [&](int, int) { calls++; });
  EXPECT_EQ(calls, 0);
}

TEST(WorkerThreads, AFailingItemStopsTheLoopAndIsRethrown) {
  // On several threads the failure reaches the caller (how many items the
  // other workers start meanwhile depends on scheduling).
  EXPECT_THROW(ORNU_parallel_for(100000, 4,
                                 [&](int i, int) {
                                   if (i == 10) throw std::runtime_error("item 10");
                                 }),
               std::runtime_error);
  // On one thread nothing after the failing item runs.
  int ran = 0;
  EXPECT_THROW(ORNU_parallel_for(100, 1,
                                 [&](int i, int) {
                                   ran++;
                                   if (i == 10) throw std::runtime_error("item 10");
                                 }),
               std::runtime_error);
  // Items 0 to 10 ran, the failing one included.
  EXPECT_EQ(ran, 11);
}

TEST(WorkerThreads, CountComesFromTheEnvironment) {
  struct Case {
    const char *ornu, *omp;
    int want;  // 0: the processor count
  } cases[] = {{"3", "7", 3}, {nullptr, "5", 5}, {"0", "2", 2}, {"x", nullptr, 0}, {"999", nullptr, 256},
               {nullptr, "-4", 0}};
  // ORNU_NUM_THREADS wins over OMP_NUM_THREADS. Zero, negative or non-numeric values are passed
  // over, so "0" with "2" gives 2, and 999 is capped at 256.
  for (const Case &c : cases) {
    if (c.ornu) setenv("ORNU_NUM_THREADS", c.ornu, 1); else unsetenv("ORNU_NUM_THREADS");
    if (c.omp) setenv("OMP_NUM_THREADS", c.omp, 1); else unsetenv("OMP_NUM_THREADS");
    const int got = ORNU_thread_count();
    if (c.want > 0) EXPECT_EQ(got, c.want) << (c.ornu ? c.ornu : "-") << " " << (c.omp ? c.omp : "-");
    else EXPECT_GE(got, 1);
  }
  unsetenv("ORNU_NUM_THREADS");
  unsetenv("OMP_NUM_THREADS");
}
