// Quorrel's subjects' datasets read and checked on several workers, with
// the messages of a loop over the subjects one at a time.
#pragma once

#include <functional>
#include <vector>

struct THD_3DIM_DATASET;

// Workers for reading the datasets at once: ORNU_thread_count(), at most
// their count, and no more of them than fit in 80% of the memory (at least
// 1); 1 unless every one is a single NIfTI file (the readers of the other
// formats keep shared state).
int rsa_loader_count(const std::vector<THD_3DIM_DATASET *> &dsets);

// Calls work(r) for every subject r < n on `workers` threads (the calling
// thread among them), each worker taking the next subject in order as it
// becomes free.  The dataset loader's one process-wide choice (the host
// byte order it caches) must be settled by a load before (Quorrel loads
// its mask first); its other switches are read from the environment anew
// by every load.  done(r) runs on the calling
// thread in subject order, for each subject once it and every subject
// before it are finished: there a failure found by work(r) is reported
// (fatal, so the first failing subject is named, as by the one-at-a-time
// loop) and the progress shown.  work(r) returns false when it found a
// failure; then no further subject is started, the running ones finish and
// done() runs for the finished subjects in order (a done(r) that reports a
// failure may exit only for a subject whose work(r) returned false, so that
// it never exits while other workers run).  work(r) must touch only
// subject r's data.
void rsa_subjects_in_order(int n, int workers, const std::function<bool(int)> &work,
                           const std::function<void(int)> &done);
