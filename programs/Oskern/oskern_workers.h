// Oskern's worker threads (-jobs).
#pragma once

#include <functional>
#include <mutex>

// Threads to use for jobs (the -jobs value; 0 when not given): jobs, or 1
// when 0, never more than cells or 256.
int trdm_worker_count(int jobs, int cells);

// The progress of one of Oskern's long stages, shown only when the clock
// says so (THD_progress_due_by_time: a minute after the start without a
// line, then every ten minutes), so that a run over a minute is never
// silent: "++ Oskern: <what> D/N complete (P%, about T left)".  Nothing
// for a null `what`.  done() may be called from any thread.
class trdm_clock_progress {
 public:
  trdm_clock_progress(const char *what, long long total);
  // `n` more units of the stage are complete.
  void done(long long n = 1);

 private:
  const char *what_;
  long long total_, count_ = 0;
  double start_, last_;
  bool shown_ = false;
  std::mutex lock_;
};

// Runs fn(cell) for cell = 0..ncell-1 on trdm_worker_count(jobs, ncell)
// threads (the calling thread is one of them).  Cells are taken in
// increasing order from a shared counter and each writes only its own
// results, so what is computed does not depend on jobs.  fn must not print
// or exit; callers report failures after the call, in cell order.  With
// `what`, the cells' progress is shown as trdm_clock_progress shows it.
void trdm_for_cells(int jobs, int ncell, const std::function<void(int)> &fn, const char *what = nullptr);
