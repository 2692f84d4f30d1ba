/*
 * Spreads numbered cells over a bounded number of threads and reports progress by the clock. The
 * loop sizes its thread count, then each finished cell adds one to a shared count, whose lock also
 * guards the time of the last printed line.
 */
#include "programs/Oskern/oskern_workers.h"

#include <algorithm>

#include "analysis/progress_display.h"
#include "runtime/messages.h"
#include "runtime/ni_memory.h"
#include "runtime/worker_threads.h"

int trdm_worker_count(int jobs, int cells) {
  int n = jobs < 1 ? 1 : std::min(jobs, 256);
  // The outer max keeps one thread when cells is 0; jobs 8 with 3 cells gives 3.
  return std::max(1, std::min(n, cells));
}

namespace {
double now_s() { return double(NI_clock_time()) * 0.001; }
}  // namespace

trdm_clock_progress::trdm_clock_progress(const char *what, long long total)
    : what_(what), total_(total), start_(now_s()), last_(start_) {}

void trdm_clock_progress::done(long long n) {
  if (what_ == nullptr || total_ <= 0) return;
  std::lock_guard<std::mutex> hold(lock_);
  count_ += n;
  const double now = now_s();
  // The last unit prints nothing, since count_ has then reached total_.
  if (count_ >= total_ || !THD_progress_due_by_time(now - start_, now - last_, shown_)) return;
  INFO_message("Oskern: %s %lld/%lld complete (%.1f%%%s)", what_, count_, total_, 100.0 * double(count_) / double(total_),
               THD_progress_left_text(double(total_ - count_), THD_progress_rate(double(count_), now - start_)).c_str());
  last_ = now;
  shown_ = true;
}

void trdm_for_cells(int jobs, int ncell, const std::function<void(int)> &fn, const char *what) {
  trdm_clock_progress progress(what, ncell);
  ORNU_parallel_for(ncell, trdm_worker_count(jobs, ncell), [&](int cell, int) {
    fn(cell);
    progress.done();
  });
}
