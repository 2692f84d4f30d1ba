// Subject model-series manifests (-model_series_subjects): one model matrix
// per subject and time point for classic RSA, in paired or leave-one-out
// template mode.
#pragma once

#include <string>
#include <vector>

#include "programs/Quorrel/options.h"

struct rsa_run;

struct rsa_subject_series {
  std::string name;               // manifest file name as given
  int mode = 1;                   // 1 paired, 2 loo
  int nsubj = 0, ntime = 0;
  std::vector<std::string> subj;  // subject labels in order of first appearance
  std::vector<std::string> time;  // time labels in order of first appearance
  std::vector<std::string> file;  // nsubj x ntime resolved paths, subject-major
};

// Checks the exclusions of -model_series_subjects, reads its manifest into
// o.mss, sets the run's time points and applies the mode rules (the LOO
// mode forces the condition-label null).  Fatal on every fault; nothing
// without -model_series_subjects.
void rsa_read_subject_series(rsa_opts &o);

// The manifest's subjects against the imaging subjects (in their order).
void rsa_check_subject_series(const rsa_opts &o, int nimg, const char *const *labels);

// The subject-indexed time-point models ("t%04d"), one per time point, each
// holding every subject's K x K RDM and its triangle.  The files hold
// dissimilarities; unless the neural RDMs are dissimilarities too (dissim
// set) they are turned into similarities 1 - v with a unit diagonal.
void rsa_build_subject_series_models(rsa_run &run, int K, bool dissim);
