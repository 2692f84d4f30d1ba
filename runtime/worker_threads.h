// Worker threads for the analysis programs: how many to run, and a
// parallel loop that hands out items one at a time.
#pragma once

#include <functional>

// Threads a run may use: ORNU_NUM_THREADS, else OMP_NUM_THREADS (a positive
// whole number, at most 256), else the number of processors (at least 1).
int ORNU_thread_count(void);

// Calls fn(item, worker) for every item 0..n-1 on min(nthreads, n) threads
// (the calling thread is worker 0, the others 1..).  Items are handed out in
// increasing order as workers become free, so fn must not depend on which
// worker runs an item; per-worker scratch is indexed by worker.  With
// nthreads <= 1 the items run in order on the calling thread.  An exception
// thrown by fn stops the hand-out and is rethrown here after every worker
// has finished.
void ORNU_parallel_for(int n, int nthreads, const std::function<void(int item, int worker)> &fn);
