// Subjects' datasets on several workers.
#include "programs/Quorrel/subject_workers.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "dataset/dataset.h"
#include "runtime/startup.h"
#include "runtime/worker_threads.h"

int rsa_loader_count(const std::vector<THD_3DIM_DATASET *> &dsets) {
  double most = 0.0;
  for (THD_3DIM_DATASET *d : dsets) {
    if (!ISVALID_DSET(d) || !DSET_IS_NIFTI(d) || (d->tcat_list != nullptr && d->tcat_list[0] != '\0')) return 1;
    most = std::max(most, (double)DSET_NVOX(d) * DSET_NVALS(d) * mri_kind_bytes(DSET_BRICK_TYPE(d, 0)));
  }
  int nw = std::max(1, std::min(ORNU_thread_count(), (int)dsets.size()));
  const double ram = (double)ORNU_get_memsize();
  if (ram > 0.0 && most > 0.0) nw = std::max(1, std::min(nw, (int)(0.8 * ram / most)));
  return nw;
}

void rsa_subjects_in_order(int n, int workers, const std::function<bool(int)> &work,
                           const std::function<void(int)> &done) {
  if (n < 1) return;
  if (workers <= 1 || n < 2) {
    for (int r = 0; r < n; r++) {
      (void)work(r);
      done(r);
    }
    return;
  }
  // Per subject: 0 not finished, 1 finished, 2 finished with a failure.
  std::unique_ptr<std::atomic<unsigned char>[]> state(new std::atomic<unsigned char>[(size_t)n]);
  for (int r = 0; r < n; r++) state[(size_t)r].store(0, std::memory_order_relaxed);
  std::atomic<bool> stop{false};
  int next = 0;  // the next subject for done(); read and written by the calling thread only
  auto finished_in_order = [&](bool failures) {
    for (; next < n; next++) {
      const unsigned char s = state[(size_t)next].load(std::memory_order_acquire);
      if (s == 0 || (s == 2 && !failures)) break;
      done(next);
    }
  };
  ORNU_parallel_for(n, workers, [&](int r, int worker) {
    if (stop.load(std::memory_order_relaxed)) return;  // after a failure: not started
    const bool good = work(r);
    state[(size_t)r].store(good ? 1 : 2, std::memory_order_release);
    if (!good) stop.store(true, std::memory_order_relaxed);
    if (worker == 0) finished_in_order(false);  // the calling thread; no worker waits on it
  });
  finished_in_order(true);
  // Subjects not started after a failure whose done() did not stop the run.
  for (; next < n; next++) {
    if (state[(size_t)next].load(std::memory_order_acquire) == 0) (void)work(next);
    done(next);
  }
}
