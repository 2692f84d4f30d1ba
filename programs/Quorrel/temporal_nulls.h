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
#include "programs/Quorrel/run_record.h"
#include "programs/Quorrel/temporal_draws.h"

// Buffers of the worker that the caller allocates once for the run and
// reuses at every location.  Only those of the run's kind of null are used.
struct rsa_temporal_buffers {
  float *lag_table = nullptr;  // shift: P x T pair similarities by relative lag
  float *lag_work = nullptr;   // shift: n x T prepared series
  float *lag_ss = nullptr;     // shift: n sums of squares
  float *spectra = nullptr;    // phase: n x T complex values, interleaved
  float *cseries = nullptr;    // phase: T complex values, interleaved
  float *rseries = nullptr;    // phase: n x T randomised series
  float *mwork1 = nullptr;     // phase: T floats of neural-metric scratch
  float *mwork2 = nullptr;     // phase: T floats
  THD_rdm *null_rdm = nullptr;  // n items, rebuilt for every draw
};

// The whole temporal-null family of one location.  neural is the observed
// subject RDM built from series (n x T, subject-major) with neural_metric;
// models are M fixed RDMs, nuis Q nuisance RDMs; joint selects one joint
// regression of all models (else each model with the nuisances, or plain
// comparisons when Q is 0).  metric is the comparison metric (1 or 2 as the
// rank mode of a regression).  Exactly one of shift_set and phase_set is
// given; lag_needed (P x T) marks the relative lags some shift draw uses.
//
// Outputs, caller-owned: stat, second, p, z (M each), model_null (M x D,
// model-major, may be null) with the absolute null statistic of every draw;
// cdiff, cp, cz (K each) and contrast_null (K x D, may be null) for the
// contrasts, always differences of plain comparisons.  p is the share of
// the D draws (draw 0 included) whose absolute null reaches the absolute
// observed statistic; a statistic that is not finite gets p 1 and z 0.  On
// a failed allocation, lag table or forward transform every statistic is
// 0, every p 1, every z 0 and every null row zero.  Prints nothing.
void rsa_temporal_null_location(const THD_rdm *neural, int M, THD_rdm *const *models, int Q,
                                THD_rdm *const *nuis, int joint, int K, const rsa_contrast *contrasts,
                                const float *series, int neural_metric, int metric,
                                const THD_shift_set *shift_set, const THD_phase_set *phase_set,
                                const unsigned char *lag_needed, THD_rdm_work *work,
                                const rsa_temporal_buffers *buf, float *stat, float *second, float *p,
                                float *z, float *model_null, float *cdiff, float *cp, float *cz,
                                float *contrast_null);

// Stage 3 under -null timeshift or phase: draws into td the run's shift set (with
// its relative-lag index) or phase set from the run seed, prints its line
// unless quiet and returns the draw count D.  Fatal when a set cannot be
// built.
int rsa_temporal_prepare(const rsa_run &run, rsa_temporal_draws &td);

// The worker's buffers for the run's set and its per-location outputs.
class rsa_temporal_scratch {
 public:
  rsa_temporal_scratch(const rsa_run &run, const rsa_temporal_draws &td);
  ~rsa_temporal_scratch();
  rsa_temporal_scratch(const rsa_temporal_scratch &) = delete;
  rsa_temporal_scratch &operator=(const rsa_temporal_scratch &) = delete;

  rsa_temporal_buffers buf;
  std::vector<float> stat, second, p, z, model_null, cdiff, cp, cz, contrast_null;

 private:
  std::vector<float> store_;
};

// The temporal path of one location's primary model effects and model
// contrasts: runs the worker (neural may be null: no test at this
// location), writes the effect, second effect, p and z maps and raises each
// family's spatial maximum null, for every model and (unless the contrast
// hypothesis is superiority, whose null is a paired subject bootstrap) every
// contrast.
void rsa_temporal_location(rsa_run &run, const rsa_temporal_draws &td, int l, const THD_rdm *neural,
                           THD_rdm *const *models, THD_rdm_work *work, rsa_temporal_scratch &scr);

// Releases the run's shift or phase set.
void rsa_temporal_release(rsa_temporal_draws &td);
