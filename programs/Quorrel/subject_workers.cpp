// Subjects' datasets on several workers.
#include "programs/Quorrel/subject_workers.h"

#include <algorithm>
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

void rsa_subjects_in_order(int n, int workers, const std::function<void(int)> &work,
                           const std::function<void(int)> &done) {
  if (n < 1) return;
  work(0);
  done(0);
  const int group = workers > 1 ? 2 * workers : 1;
  for (int r0 = 1; r0 < n; r0 += group) {
    const int r1 = std::min(n, r0 + group);
    ORNU_parallel_for(r1 - r0, workers, [&](int i, int) { work(r0 + i); });
    for (int r = r0; r < r1; r++) done(r);
  }
}
