// Temporal nulls of IS-RSA: circular time shifts or Fourier phase
// randomisation of every subject's location series in place of a
// relabelling of subjects.  One shift or phase set is drawn for the run and
// read at every location, so draw k is the same temporal realisation
// everywhere (draw 0 is the unchanged data) and the spatial maximum of the
// family-wise correction is valid.
#pragma once

#include <vector>

#include "analysis/mantel.h"
#include "analysis/rdm.h"
#include "analysis/resample_sets.h"
#include "analysis/temporal_null.h"
#include "programs/Quorrel/run_record.h"
#include "programs/Quorrel/temporal_draws.h"

// Stage 3 under -null timeshift or phase: draws into td the run's shift set (with
// its relative-lag index) or phase set from the run seed, prints its line
// unless quiet and returns the draw count D.  Fatal when a set cannot be
// built.
int rsa_temporal_prepare(const rsa_run &run, rsa_temporal_draws &td);

// The worker's buffers for the run's set and its per-location outputs, for
// locations of n subjects.
class rsa_temporal_scratch {
 public:
  rsa_temporal_scratch(const rsa_run &run, const rsa_temporal_draws &td, int n);
  ~rsa_temporal_scratch();
  rsa_temporal_scratch(const rsa_temporal_scratch &) = delete;
  rsa_temporal_scratch &operator=(const rsa_temporal_scratch &) = delete;

  THD_temporal_buffers buf{};
  std::vector<float> stat, second, p, z, model_null, cdiff, cp, cz, contrast_null, pivot, cpivot;
  std::vector<int> ca, cb;  // model indices of every contrast
  std::vector<unsigned char> negate;  // per model: enters the contrasts negated (the other sense)

 private:
  std::vector<float> store_;
};

struct rsa_loop;

// The temporal path of one location's primary model effects and model
// contrasts: runs the worker on the loop's current neural RDM (null: no
// test at this location) and model RDMs, writes the effect, second effect,
// p and z maps and raises each family's spatial maximum null (through
// rsa_loop_max_into, so locations may run on several workers, each with a
// scratch of its own), for every model and (unless the contrast hypothesis
// is superiority, whose null is a paired subject bootstrap) every contrast.
void rsa_temporal_location(rsa_run &run, rsa_loop &lp, int l, rsa_temporal_scratch &scr);

// Releases the run's shift or phase set.
void rsa_temporal_release(rsa_temporal_draws &td);
